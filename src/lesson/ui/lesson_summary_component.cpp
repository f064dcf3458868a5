/*
 * Turns one set of values into a scrollable summary and rebuilds it from nothing when different
 * values arrive. The constructor lays a lasting frame around _body, then rebuild() computes
 * _scores and fills _body with cards whose contents follow the lists in _values. setValues() goes
 * through the same rebuild(), so whatever the screen shows comes from a single pass over _values.
 * The outcome sound hangs on the constructor alone, and the two buttons only forward clicks to the
 * callbacks handed in.
 */
#include "lesson/ui/lesson_summary_component.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "roadmap/ui/roadmap_painted.h"
#include "speech/sound_service.h"
#include "ui/frame_button.h"
#include "ui/motion.h"
#include "ui/rule_line.h"
#include "ui/vamu_button.h"
#include "ui/wrap_layout.h"

using namespace Qt::StringLiterals;
namespace L = LessonStyle;

namespace {

// Red leaves the switch by break, so the final return serves both red and a value outside the
// three enumerators, and each path returns a colour.
QColor colorOf(ScoreBand band) {
    switch (band) {
        case ScoreBand::green:
            return L::kDone;
        case ScoreBand::amber:
            return L::kAmber;
        case ScoreBand::red:
            break;
    }
    return L::kRed;
}

// A ring filled to score / 100 of its circle, with the number in its middle.
class LessonSummaryComponentScoreRing final : public QWidget {
public:
    LessonSummaryComponentScoreRing(int score, bool dark) : _score(score), _dark(dark) {
        setFixedSize(L::kScoreRing, L::kScoreRing);
        setObjectName(u"scoreRing"_s);
        setProperty("score", score);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = colorOf(scoreBandOf(_score));
        // A pen is centred on the outline it draws, so half the stroke falls outside box. Without
        // this inset the ring would be cut off at the widget's edges.
        const qreal inset = L::kScoreRingStroke / 2 + 1;
        const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        painter.setPen(QPen(L::track(_dark), L::kScoreRingStroke));
        painter.drawEllipse(box);
        // Qt measures arcs in sixteenths of a degree and a negative span runs clockwise. A score
        // of 75 gives 5760 * 75 / 100 = 4320, so the span is -4320, three quarters of the circle.
        // The clamp limits only the arc; the number in the middle is the score as it was given.
        const int span = -qRound(360.0 * 16 * std::clamp(_score, 0, 100) / 100.0);
        painter.setPen(QPen(color, L::kScoreRingStroke, Qt::SolidLine, Qt::RoundCap));
        // The arc starts at twelve o'clock, 90 degrees in Qt's terms. The round caps would make
        // even a tiny arc visible as a dot, so an empty span is not drawn.
        if (span != 0) painter.drawArc(box, 90 * 16, span);
        painter.setFont(display(30, 800));
        painter.setPen(color);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(_score));
    }

private:
    int _score;
    bool _dark;
};

// The card comes back without a parent; the layout it is added to gives it one, and with that an
// owner.
QWidget *scoreCard(const QString &labelKey, int score, bool dark, const QString &name) {
    auto *card = makeLessonCard(dark);
    card->setObjectName(name);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 22);
    column->setSpacing(14);
    auto *label = makeText(Transloco::tr(labelKey), sans(15, 700), L::textStrong(dark), false);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addWidget(new LessonSummaryComponentScoreRing(score, dark), 0, Qt::AlignHCenter);
    return card;
}

}  // namespace

// The address of sounds is kept for the delayed sound, so the service has to live until that timer
// has fired or this component is gone. Either callback may be empty, since the click handlers test
// them first.
LessonSummaryComponent::LessonSummaryComponent(Values values, bool dark, SoundService &sounds,
                                               std::function<void()> onBackToDashboard,
                                               std::function<void()> onReviewWords, QWidget *parent)
    : QWidget(parent),
      _values(std::move(values)),
      _dark(dark),
      _onBack(std::move(onBackToDashboard)),
      _onReview(std::move(onReviewWords)) {
    setObjectName(u"lessonSummary"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *holder = new QWidget;
    holder->setObjectName(u"summaryHolder"_s);
    auto *centring = new QHBoxLayout(holder);
    centring->setContentsMargins(0, 0, 0, 0);
    // This widget stays for the component's whole life; rebuild() swaps only its layout and its
    // content.
    _body = new QWidget;
    _body->setMaximumWidth(L::kSummaryMaxWidth);
    centring->addWidget(_body);
    outer->addWidget(makeLessonScrollArea(holder));
    rebuild();

    // Read after rebuild(), which is what fills _scores. The result is copied into the handler, so
    // a setValues() during the delay changes the screen but not the sound.
    const bool success = _scores.isSuccess();
    SoundService *player = &sounds;
    // The timer is a child of the component, so leaving the summary before it fires destroys it
    // and no sound follows.
    auto *delay = new Motion::Timer(this);
    delay->setSingleShot(true);
    connect(delay, &Motion::Timer::timeout, this,
            [player, success] { guardSlot(u"LessonFlow", [&] { player->playOutcome(success); }); });
    delay->start(L::kSummarySoundDelay);
}

void LessonSummaryComponent::setValues(Values values) {
    // Equal values leave the widgets alone, which keeps the keyboard focus and the button pointers
    // as they are.
    if (values == _values) return;
    _values = std::move(values);
    rebuild();
}

void LessonSummaryComponent::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitMargins();
}

void LessonSummaryComponent::fitMargins() {
    // Until the first rebuild() there is no layout to adjust.
    if (!_bodyLayout) return;
    // The choice follows the top-level window's width, not this widget's. While the component has
    // no parent it is its own window, so margins set during construction are provisional and
    // resizeEvent() sets them again.
    const int side =
        window()->width() > L::kCompactWidth ? Tokens::Space::kXxl : Tokens::Space::kXl;
    _bodyLayout->setContentsMargins(side, 8, side, 32);
}

// Recomputes the scores and replaces everything inside _body. The buttons are replaced too, so a
// pointer from backButton() or reviewButton() holds only until the next call.
void LessonSummaryComponent::rebuild() {
    _scores = lessonSummaryScores(_values.sentences, _values.assessments);
    if (QLayout *old = _body->layout()) {
        // The old content is looked up before the new one is made, because both carry the same
        // object name.
        QWidget *previous =
            _body->findChild<QWidget *>(u"summaryContent"_s, Qt::FindDirectChildrenOnly);
        // A widget accepts a new layout only after its old one is gone. Deleting the layout does
        // not delete the widgets it arranged, since those belong to _body, so the content is
        // deleted separately.
        delete old;
        delete previous;
    }
    auto *layout = new QVBoxLayout(_body);
    // Set before fitMargins(), which would otherwise reach for the layout just deleted.
    _bodyLayout = layout;
    fitMargins();
    auto *content = new QWidget(_body);
    content->setObjectName(u"summaryContent"_s);
    layout->addWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    auto *title = makeText(Transloco::tr("progress_bar.summary"), display(30, 800),
                           L::textStrong(_dark), false);
    title->setObjectName(u"summaryTitle"_s);
    column->addWidget(title);

    auto *scores = new QHBoxLayout;
    scores->setSpacing(16);
    // Both cards get stretch 1, so they share the spare width evenly.
    scores->addWidget(scoreCard(u"summary.pronunciation_score"_s, _scores.pronunciation, _dark,
                                u"pronunciationCard"_s),
                      1);
    scores->addWidget(
        scoreCard(u"summary.fluency_score"_s, _scores.fluency, _dark, u"fluencyCard"_s), 1);
    column->addLayout(scores);

    auto *feedback = makeLessonCard(_dark);
    feedback->setObjectName(u"feedbackCard"_s);
    auto *items = new QVBoxLayout(feedback);
    items->setContentsMargins(22, 20, 22, 20);
    items->setSpacing(12);
    items->addWidget(makeText(Transloco::tr("summary.detailed_feedback"), sans(17, 800),
                              L::textStrong(_dark), false));
    if (_values.sentences.isEmpty()) {
        auto *none =
            makeText(Transloco::tr("summary.no_attempts"), sans(14, 500), L::textBody(_dark));
        none->setObjectName(u"noAttempts"_s);
        items->addWidget(none);
    }
    for (qsizetype i = 0; i < _values.sentences.size(); ++i) {
        const Sentence &sentence = _values.sentences.at(i);
        // The rule goes before each sentence but the first, so three sentences get two rules and
        // none trails at the end.
        if (i > 0) items->addWidget(makeRuleLine(LessonStyle::track(_dark)));
        auto *item = new QWidget;
        item->setObjectName(u"feedbackItem"_s);
        auto *lines = new QVBoxLayout(item);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        QFont quote = sans(15, 600);
        quote.setItalic(true);
        lines->addWidget(
            makeText(u"\""_s + sentence.target.text + u"\""_s, quote, L::textStrong(_dark)));
        // Assessments are matched by sentence id, and a sentence may have none; it then shows its
        // quote with the no-feedback line. Looking it up with constFind adds no empty entry to the
        // map.
        const auto found = _values.assessments.constFind(sentence.id);
        if (found == _values.assessments.cend()) {
            lines->addWidget(
                makeText(Transloco::tr("summary.no_feedback"), sans(13, 500), L::textMuted(_dark)));
        } else {
            lines->addWidget(makeText(found->feedback, sans(14, 500), L::textBody(_dark)));
            for (const QString &suggestion : found->suggestions)
                lines->addWidget(
                    makeText(u"\u2022 "_s + suggestion, sans(13, 500), L::textBody(_dark)));
        }
        items->addWidget(item);
    }
    column->addWidget(feedback);

    // The previous button went with the old content. With an empty vocabulary no new one is made,
    // and reviewButton() must then return null, not the deleted button.
    _review = nullptr;
    if (!_values.vocabulary.isEmpty()) {
        auto *words = makeLessonCard(_dark);
        words->setObjectName(u"wordsYouMet"_s);
        auto *wordsColumn = new QVBoxLayout(words);
        wordsColumn->setContentsMargins(22, 20, 22, 16);
        wordsColumn->setSpacing(12);
        wordsColumn->addWidget(makeText(Transloco::tr("summary.words_you_met"), sans(17, 800),
                                        L::textStrong(_dark), false));
        auto *chips = new QWidget;
        auto *wrap = new WrapLayout(chips, 8);
        for (const VocabularyWord &word : _values.vocabulary) {
            auto *chip = makePill(std::nullopt, word.word, L::accent(_dark),
                                  withOpacity(L::accent(_dark), _dark ? 0.18 : 0.10),
                                  withOpacity(L::accent(_dark), 0.25));
            chip->setObjectName(u"wordChip"_s);
            wrap->addWidget(chip);
        }
        wordsColumn->addWidget(chips);
        _review = new VamuButton(Transloco::tr("summary.review_as_flashcards"),
                                 VamuButton::Variant::Text);
        _review->setObjectName(u"reviewAsFlashcardsButton"_s);
        _review->setIcon(Icon::replay);
        _review->setAccent(L::accent(_dark));
        connect(_review, &QAbstractButton::clicked, this, [this] {
            guardSlot(u"LessonFlow", [this] {
                // Calling an empty std::function throws, hence the test.
                if (_onReview) _onReview();
            });
        });
        wordsColumn->addWidget(_review, 0, Qt::AlignLeft);
        column->addWidget(words);
    }

    _back = new VamuButton(Transloco::tr("summary.back_to_dashboard"), VamuButton::Variant::Filled);
    _back->setObjectName(u"backToDashboardButton"_s);
    // Asks for the light accent in both themes, unlike the review button, whose accent follows
    // _dark.
    _back->setAccent(L::accent(false));
    _back->setFullWidth(true);
    // Each rebuild connects its own new button; the earlier connection ended when the old button
    // was deleted.
    connect(_back, &QAbstractButton::clicked, this, [this] {
        guardSlot(u"LessonFlow", [this] {
            if (_onBack) _onBack();
        });
    });
    column->addSpacing(4);
    column->addWidget(_back);
}

#include "moc_lesson_summary_component.cpp"
