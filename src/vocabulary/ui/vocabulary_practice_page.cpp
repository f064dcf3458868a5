/*
 * Runs the pronunciation drill page as a function of the session's state. Each stateChanged signal
 * reaches render, which compares the state with what is on screen and, if it differs, has one of
 * the make methods build a whole new body that showBody swaps in. The DrillPageModel functions
 * work out texts, pills and colours from plain values, without touching widgets. User actions flow
 * the other way: a finished word or a retry goes to the session, whose next state drives the next
 * render, while closing goes to the router. Colours are fixed when widgets are built, so a theme
 * change needs a rebuild.
 */
#include "vocabulary/ui/vocabulary_practice_page.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/router/app_router.h"
#include "ui/glass_container.h"
#include "ui/style/app_fonts.h"
#include "ui/style/theme.h"
#include "ui/stylish_spinner.h"
#include "ui/tween.h"
#include "ui/vamu_button.h"
#include "ui/wrap_layout.h"
#include "vocabulary/pronunciation_drill_cubit.h"
#include "vocabulary/ui/flashcard_style.h"

using namespace Qt::StringLiterals;
namespace M = DrillPageModel;

namespace {

// The LL suffix makes the whole product 64-bit; 86,400,000,000 does not fit in a 32-bit int.
constexpr std::int64_t kMicrosPerDay = 24LL * 60 * 60 * 1000 * 1000;
// Pixels of top margin a rising view starts with; fadeIn shrinks it to zero.
constexpr qreal kEntranceRise = 16;

using StudyStyle::ink;
using StudyStyle::muted;

// One line unless told otherwise.
QLabel *makeLabelVocabularyPracticePage(const QString &text, int pixelSize, int weight,
                                        const QColor &colour, bool italic = false) {
    QLabel *label = StudyStyle::label(text, pixelSize, weight, colour, italic);
    // Callers whose text may run over several lines, such as makeMessage, switch wrapping back on
    // afterwards.
    label->setWordWrap(false);
    return label;
}

constexpr auto makeIconVocabularyPracticePage = StudyStyle::icon;

// A rounded box in a colour's faint tint with an optional outline.
class TintBox final : public QWidget {
public:
    TintBox(QColor fill, std::optional<QColor> outline, qreal radius)
        : _fill(std::move(fill)), _outline(std::move(outline)), _radius(radius) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside
        // the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Capping the radius at half the height lets callers pass 999 to mean fully round ends: a
        // box 24 pixels high is inset to 23 and gets a radius of 11.5.
        const qreal radius = std::min(_radius, box.height() / 2);
        shape.addRoundedRect(box, radius, radius);
        painter.fillPath(shape, _fill);
        if (_outline) {
            painter.setPen(QPen(*_outline, 1));
            painter.drawPath(shape);
        }
    }

private:
    QColor _fill;
    std::optional<QColor> _outline;
    qreal _radius;
};

// A pill with a tone takes its fill, outline, text and icon from that one colour. Without a tone
// the fill is transparent, the outline is faint ink and the text is muted.
QWidget *makePill(const M::Pill &pill, bool dark) {
    const QColor label = pill.tone.value_or(muted(dark));
    auto *box = new TintBox(
        pill.tone ? withOpacity(*pill.tone, 0.12) : Qt::transparent,
        pill.tone ? withOpacity(*pill.tone, 0.5) : withOpacity(ink(dark), dark ? 0.2 : 0.14), 999);
    box->setObjectName(u"drillPill"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 4, 12, 4);
    row->setSpacing(6);
    // The icon looks for its colour in the order tone, iconColour, label colour, so iconColour has
    // no effect on a pill that has a tone.
    row->addWidget(makeIconVocabularyPracticePage(
        pill.icon, pill.tone.value_or(pill.iconColour.value_or(label)), 14));
    auto *text = makeLabelVocabularyPracticePage(pill.label, 12, 700, label);
    text->setObjectName(u"drillPillText"_s);
    row->addWidget(text);
    return box;
}

// Fades a view in (and lets it rise and grow a little) when it appears.
void fadeIn(QWidget *view, std::chrono::milliseconds duration, bool rise) {
    // The view owns the effect once it is installed, and the tween is a child of the view, so a
    // body replaced in mid-fade takes both with it.
    auto *effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(0);
    view->setGraphicsEffect(effect);
    auto *tween = new Tween(0, QEasingCurve::OutCubic, view);
    // The tween's value serves as the opacity and drives the rise: at 0.25 the top margin is 0.75
    // * 16 = 12 pixels. Removing the effect at the end also deletes it, so the opacity has to be
    // set before that step and the captured pointer must not be used after it.
    QObject::connect(tween, &Tween::valueChanged, view, [view, effect, rise](qreal value) {
        effect->setOpacity(value);
        if (rise) view->setContentsMargins(0, qRound((1 - value) * kEntranceRise), 0, 0);
        // A whole view leaves its effect once it stands, so its children paint as usual.
        if (value >= 1) view->setGraphicsEffect(nullptr);
    });
    tween->animateTo(1, duration);
}

}  // namespace

// --- the model --------------------------------------------------------------------------------

bool M::isDueNow(const VocabularyWord &word, const DateTime &now) {
    if (!word.nextReview) return true;
    // Integer division drops the part of a day: 23 hours left gives 0 and counts as due, 25 hours
    // gives 1 and does not. A review time already past gives zero or a negative number, so it is
    // due as well.
    const std::int64_t days =
        (word.nextReview->microsecondsSinceEpoch() - now.microsecondsSinceEpoch()) / kMicrosPerDay;
    return days <= 0;
}

QString M::dueLabel(const VocabularyWord &word, const DateTime &now) {
    // This check must come first. It guarantees that nextReview has a value below and that the day
    // count is at least 1, so the label never reads "Due in 0d". With 49 hours left it reads "Due
    // in 2d".
    if (isDueNow(word, now)) return u"Due now"_s;
    const std::int64_t days =
        (word.nextReview->microsecondsSinceEpoch() - now.microsecondsSinceEpoch()) / kMicrosPerDay;
    return u"Due in "_s + QString::number(days) + u"d"_s;
}

// The order here is the order on screen. A word seen 3 times with an interval of 7, due in 50
// hours and not hard, gives "Seen 3×", "Every 7d" and "Due in 2d".
QList<M::Pill> M::pills(const VocabularyWord &word, const DateTime &now) {
    QList<Pill> pills;
    pills.append({Icon::repeat, u"Seen "_s + QString::number(word.repetitions) + u"\u00D7"_s});
    // An interval of zero or less means no repeat schedule to show, so the pill says "New" with a
    // green icon instead.
    if (word.interval > 0)
        pills.append({Icon::event, u"Every "_s + QString::number(word.interval) + u"d"_s});
    else
        pills.append({Icon::event, u"New"_s, std::nullopt, kGreen});
    const bool due = isDueNow(word, now);
    // Being due colours the icon alone, through the fourth field; the third, the tone, stays empty
    // so that the pill is not filled.
    pills.append({Icon::schedule, dueLabel(word, now), std::nullopt,
                  due ? std::optional<QColor>(kAmber) : std::nullopt});
    // The hard pill is the only one given a tone, so it alone gets a tinted fill and outline.
    if (word.isHardWord) pills.append({Icon::whatshot, u"Hard"_s, kAmber});
    return pills;
}

QString M::title(const VocabularyPracticeSessionState &state) {
    // currentIndex counts from zero: index 1 of 5 words reads "Practice 2/5".
    return u"Practice "_s + QString::number(state.currentIndex + 1) + u"/"_s +
           QString::number(state.words.size());
}

// The sentence takes the word's id, and the word itself is marked as the highlighted one with its
// translation. Text and translation switch together: both come from the example or both from the
// word, so they always belong to each other.
Sentence M::practiceSentence(const VocabularyWord &word) {
    const std::optional<VocabularyExample> example = VocabularyExample::firstComplete(word);
    Sentence sentence;
    sentence.id = word.id;
    sentence.target.text = example ? example->sentence : word.word;
    sentence.target.highlightedWords = {HighlightedWord{word.word, word.translation, {}}};
    sentence.source.text = example ? example->translation : word.translation;
    return sentence;
}

QString M::practicedText(qsizetype results) {
    // Only exactly one takes the singular; zero reads "You practiced 0 words".
    if (results == 1) return u"You practiced 1 word"_s;
    return u"You practiced "_s + QString::number(results) + u" words"_s;
}

QColor M::averageColour(int averageScore) {
    if (averageScore < 75) return kAmber;
    if (averageScore < 90) return kCyan;
    return kGreen;
}

// Gives a value for the empty and error states and nothing for the others. render dereferences the
// result for those two without a check, so the two places must stay in step.
std::optional<M::Message> M::message(const VocabularyPracticeSessionState &state) {
    if (state.status == SessionStatus::empty)
        return Message{Icon::menuBook, u"No words ready to practice yet"_s,
                       u"Learn a few more words first, then come back to practice the ones worth "
                       u"reviewing."_s};
    if (state.status == SessionStatus::error)
        return Message{Icon::errorOutline, u"Could not start practice"_s,
                       state.errorMessage.value_or(u"Something went wrong. Please try again."_s)};
    return std::nullopt;
}

// --- the page ---------------------------------------------------------------------------------

VocabularyPracticePage::VocabularyPracticePage(VocabularyPracticePageServices services,
                                               QWidget *parent)
    : QWidget(parent), _services(std::move(services)), _dark(Theme::isDark()) {
    setObjectName(u"vocabularyPracticePage"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The signal reports later states only; the state the session already has is drawn by the
    // direct render call at the end of the constructor.
    connect(&_services.session, &VocabularyPracticeSessionCubit::stateChanged, this,
            [this](const VocabularyPracticeSessionState &state) {
                guardSlot(u"VocabularyPractice", [&] { render(state); });
            });
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        guardSlot(u"VocabularyPractice", [this] {
            // A theme signal that leaves dark mode as it was must not rebuild the body, since that
            // would replace the running practice view.
            if (_dark == Theme::isDark()) return;
            _dark = Theme::isDark();
            // Clearing this flag gets past render's comparison, which would otherwise see an
            // unchanged state and keep widgets in the old colours. The update call then repaints
            // the gradient behind them.
            _shownAny = false;
            render(_services.session.state());
            update();
        });
    });
    render(_services.session.state());
}

// Only the active view has a title label; in the other states the pointer is null and the text is
// empty.
QString VocabularyPracticePage::titleText() const { return _title ? _title->text() : QString(); }

void VocabularyPracticePage::close() {
    // With no page underneath to return to, popping is impossible, so the dashboard becomes the
    // way out.
    if (_services.router.canPop())
        _services.router.pop();
    else
        _services.router.go(locationOf(RoutePaths::kDashboard));
}

void VocabularyPracticePage::showBody(QWidget *body) {
    if (_body) {
        layout()->removeWidget(_body);
        _body->hide();
        // The old body may hold the very button whose click led here, so it is hidden at once but
        // deleted only when control is back in the event loop.
        _body->deleteLater();
    }
    _body = body;
    layout()->addWidget(body);
    body->show();
}

void VocabularyPracticePage::render(const VocabularyPracticeSessionState &state) {
    const std::optional<VocabularyWord> word = state.currentWord();
    const QString wordId = word ? word->id : QString();
    // A state that differs only in other fields, such as the results, keeps the current body and
    // with it the practice view in progress. The word id is compared besides the index because a
    // new list of words can hold another word at the same position.
    if (_shownAny && _shownStatus == state.status && _shownIndex == state.currentIndex &&
        _shownWordId == wordId)
        return;
    _shownAny = true;
    _shownStatus = state.status;
    _shownIndex = state.currentIndex;
    _shownWordId = wordId;
    // Both pointers refer to widgets inside the body about to be replaced. They are cleared before
    // the switch, and makeAppBar and makeActive set them again only where the new body has such a
    // widget.
    _title = nullptr;
    _practice = nullptr;
    switch (state.status) {
        case SessionStatus::loading: {
            auto *view = new QWidget;
            view->setObjectName(u"drillLoading"_s);
            auto *column = new QVBoxLayout(view);
            column->addStretch(1);
            column->addWidget(new StylishSpinner, 0, Qt::AlignCenter);
            column->addStretch(1);
            showBody(view);
            return;
        }
        case SessionStatus::active:
            showBody(makeActive(state));
            return;
        case SessionStatus::summary:
            showBody(makeSummary(state));
            return;
        case SessionStatus::empty:
        case SessionStatus::error:
            // The dereference relies on message giving a value for exactly these two states.
            showBody(makeMessage(*M::message(state)));
            return;
    }
}

// An empty title puts a stretch in the label's place, which keeps the close button at the left,
// and leaves _title null.
QWidget *VocabularyPracticePage::makeAppBar(const QString &title) {
    auto *bar = new QWidget;
    bar->setObjectName(u"drillAppBar"_s);
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 16, 4);
    row->setSpacing(8);
    auto *close = new VamuButton({}, VamuButton::Variant::Text);
    close->setObjectName(u"drillClose"_s);
    close->setIcon(Icon::close);
    close->setAccent(ink(_dark));
    close->setAccessibleName(u"Close"_s);
    close->setToolTip(u"Close"_s);
    // The local button hides the method of the same name, so the call has to be written as
    // this->close().
    connect(close, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"VocabularyPractice", [this] { this->close(); }); });
    row->addWidget(close);
    if (!title.isEmpty()) {
        _title = makeLabelVocabularyPracticePage(title, 18, 800, ink(_dark));
        _title->setObjectName(u"drillTitle"_s);
        row->addWidget(_title, 1);
    } else {
        row->addStretch(1);
    }
    return bar;
}

// Needs a state with a current word, as the optional is dereferenced unchecked. The app bar stays
// outside wordView, so only the header and the practice fade in when the word changes.
QWidget *VocabularyPracticePage::makeActive(const VocabularyPracticeSessionState &state) {
    const VocabularyWord word = *state.currentWord();
    auto *view = new QWidget;
    view->setObjectName(u"drillActive"_s);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(makeAppBar(M::title(state)));

    auto *wordView = new QWidget;
    wordView->setObjectName(u"header-"_s + word.id);
    auto *wordColumn = new QVBoxLayout(wordView);
    wordColumn->setContentsMargins(0, 0, 0, 0);
    wordColumn->setSpacing(8);
    auto *headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(16, 0, 16, 0);
    QWidget *header = makeHeader(word);
    header->setMaximumWidth(kHeaderMaxWidth);
    headerRow->addWidget(header, 1);
    wordColumn->addLayout(headerRow);

    VocabularyPracticeSessionCubit *session = &_services.session;
    // The callback holds the session and not the page, so it needs only the session to be alive
    // when the practice finishes. Recording the result is the only step taken here; moving on
    // happens when the session reports its next state.
    auto onComplete = [session](std::optional<SpeechAssessment> assessment) {
        session->recordResult(assessment);
    };
    // Without a factory an empty widget fills the space, so the layout and practiceView work the
    // same way.
    QWidget *practice = _services.makePractice
                            ? _services.makePractice(M::practiceSentence(word),
                                                     _services.targetLanguage, onComplete)
                            : new QWidget;
    practice->setObjectName(u"practice-cubit-"_s + word.id);
    _practice = practice;
    wordColumn->addWidget(practice, 1);
    column->addWidget(wordView, 1);
    fadeIn(wordView, kCrossFade, false);
    return view;
}

QWidget *VocabularyPracticePage::makeHeader(const VocabularyWord &word) {
    GlassLook look;
    look.padding = QMargins(20, 16, 20, 16);
    look.color = _dark ? withOpacity(Tokens::kWhite, 0.08) : withOpacity(Tokens::kWhite, 0.82);
    auto *inside = new QWidget;
    auto *column = new QVBoxLayout(inside);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *first = new QHBoxLayout;
    first->setSpacing(10);
    auto *text = makeLabelVocabularyPracticePage(word.word, 26, 800, ink(_dark));
    text->setObjectName(u"drillWord"_s);
    text->setMinimumWidth(0);
    // An ignored width hint lets a long word be cut off instead of forcing the card, and with it
    // the page, to grow wider.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    first->addWidget(text, 1);
    const QString pos = word.partOfSpeech.value_or(QString()).trimmed();
    // The text was trimmed first, so a part of speech of nothing but spaces yields no chip, just
    // like a missing one.
    if (!pos.isEmpty()) {
        auto *chip = new TintBox(withOpacity(DrillPageModel::kCyan, 0.14), std::nullopt, 8);
        chip->setObjectName(u"drillPosChip"_s);
        auto *chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(8, 2, 8, 2);
        chipRow->addWidget(makeLabelVocabularyPracticePage(pos, 12, 700, DrillPageModel::kCyan));
        first->addWidget(chip, 0, Qt::AlignVCenter);
    }
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(6);
    const QString ipa = word.ipa.value_or(QString()).trimmed();
    // The separating dot is added together with the pronunciation, so a word without one starts
    // directly with its meaning.
    if (!ipa.isEmpty()) {
        auto *ipaLabel =
            makeLabelVocabularyPracticePage(u"/"_s + ipa + u"/"_s, 15, 500, muted(_dark), true);
        ipaLabel->setObjectName(u"drillIpa"_s);
        second->addWidget(ipaLabel);
        second->addWidget(makeLabelVocabularyPracticePage(u"\u00B7"_s, 15, 700, muted(_dark)));
    }
    auto *meaning = makeLabelVocabularyPracticePage(word.translation, 15, 600, muted(_dark));
    meaning->setObjectName(u"drillMeaning"_s);
    meaning->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    second->addWidget(meaning, 1);
    column->addLayout(second);

    auto *pillBox = new QWidget;
    pillBox->setObjectName(u"drillPills"_s);
    auto *wrap = new WrapLayout(pillBox, 8);
    // The time is read once, when the header is built; the due label does not count down while the
    // word stays on screen.
    for (const M::Pill &pill : M::pills(word, _services.clock.now()))
        wrap->addWidget(makePill(pill, _dark));
    column->addWidget(pillBox);

    auto *card = new GlassContainer(inside, look);
    card->setObjectName(u"drillHeader"_s);
    return card;
}

// Lays out a card with the trophy, the count, two figures and, if there are any, the hard words
// with a retry button. The stretches above and below centre the card when there is room, and the
// scroll area takes over when there is not.
QWidget *VocabularyPracticePage::makeSummary(const VocabularyPracticeSessionState &state) {
    auto *view = new QWidget;
    view->setObjectName(u"drillSummary"_s);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeAppBar({}));

    auto *inside = new QWidget;
    auto *content = new QVBoxLayout(inside);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    // A square of 72 pixels with a capped radius comes out as a circle.
    auto *trophy = new TintBox(withOpacity(M::kAmber, 0.16), std::nullopt, 999);
    trophy->setFixedSize(72, 72);
    auto *trophyRow = new QHBoxLayout(trophy);
    trophyRow->addWidget(makeIconVocabularyPracticePage(Icon::emojiEvents, M::kAmber, 36), 0,
                         Qt::AlignCenter);
    content->addWidget(trophy, 0, Qt::AlignHCenter);
    auto *title = makeLabelVocabularyPracticePage(u"Nice work!"_s, 24, 800, ink(_dark));
    title->setAlignment(Qt::AlignCenter);
    content->addWidget(title);
    auto *practiced = makeLabelVocabularyPracticePage(M::practicedText(state.results.size()), 15,
                                                      500, muted(_dark));
    practiced->setObjectName(u"drillPracticed"_s);
    practiced->setAlignment(Qt::AlignCenter);
    content->addWidget(practiced);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(12);
    const int average = state.averageScore();
    struct Stat {
        Icon icon;
        QString value;
        QString label;
        QColor colour;
        QString name;
    };
    // Both chips are built by the loop below from this table, so another figure needs only another
    // row. The score chip takes its colour from the average: 82 gives cyan.
    const Stat stats[] = {
        {Icon::style, QString::number(state.results.size()), u"Words"_s, M::kCyan,
         u"drillWordsChip"_s},
        {Icon::showChart, QString::number(average) + u"%"_s, u"Avg score"_s,
         M::averageColour(average), u"drillScoreChip"_s},
    };
    for (const Stat &stat : stats) {
        auto *chip =
            new TintBox(withOpacity(stat.colour, 0.12), withOpacity(stat.colour, 0.35), 16);
        chip->setObjectName(stat.name);
        // Keeps the colour readable from outside, as TintBox has no getter for it.
        chip->setProperty("tone", stat.colour);
        auto *chipColumn = new QVBoxLayout(chip);
        chipColumn->setContentsMargins(12, 12, 12, 12);
        chipColumn->setSpacing(4);
        auto *top = new QHBoxLayout;
        top->addStretch(1);
        top->addWidget(makeIconVocabularyPracticePage(stat.icon, stat.colour, 20));
        auto *value = makeLabelVocabularyPracticePage(stat.value, 22, 800, stat.colour);
        value->setObjectName(stat.name + u"Value"_s);
        top->addWidget(value);
        top->addStretch(1);
        chipColumn->addLayout(top);
        auto *label = makeLabelVocabularyPracticePage(stat.label, 12, 600, muted(_dark));
        label->setAlignment(Qt::AlignCenter);
        chipColumn->addWidget(label);
        chips->addWidget(chip, 1);
    }
    content->addLayout(chips);

    const QList<WordResult> hard = state.hardResults();
    // Without hard words the heading, the chips and the retry button are all left out, so a retry
    // can only be asked for when there is something to repeat.
    if (!hard.isEmpty()) {
        auto *worth = makeLabelVocabularyPracticePage(u"WORTH REPEATING"_s, 12, 800, muted(_dark));
        worth->setObjectName(u"drillWorthRepeating"_s);
        content->addWidget(worth);
        auto *words = new QWidget;
        words->setObjectName(u"drillHardWords"_s);
        auto *wrap = new WrapLayout(words, 8);
        for (const WordResult &result : hard) {
            auto *chip =
                new TintBox(withOpacity(M::kAmber, 0.12), withOpacity(M::kAmber, 0.5), 999);
            chip->setObjectName(u"drillHardWord"_s);
            auto *row = new QHBoxLayout(chip);
            row->setContentsMargins(12, 4, 12, 4);
            row->addWidget(makeLabelVocabularyPracticePage(result.word.word, 13, 700, M::kAmber));
            wrap->addWidget(chip);
        }
        content->addWidget(words);
        auto *retry = new VamuButton(u"Practice the hard ones"_s, VamuButton::Variant::Filled);
        retry->setObjectName(u"drillRetryHard"_s);
        retry->setIcon(Icon::refresh);
        retry->setFullWidth(true);
        VocabularyPracticeSessionCubit *session = &_services.session;
        // Nothing on the page changes in this handler; the summary is replaced when the session's
        // new state reaches render.
        connect(retry, &QAbstractButton::clicked, this, [session] {
            guardSlot(u"VocabularyPractice", [session] { session->retryHardWords(); });
        });
        content->addWidget(retry);
    }
    auto *back = new VamuButton(u"Back to Vocabulary"_s, VamuButton::Variant::Text);
    back->setObjectName(u"drillBack"_s);
    back->setFullWidth(true);
    connect(back, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"VocabularyPractice", [this] { this->close(); }); });
    content->addWidget(back);

    GlassContainer *card = StudyStyle::frostedCard(inside, QMargins(24, 24, 24, 20), _dark, 0.78);
    card->setObjectName(u"drillSummaryCard"_s);
    card->setMaximumWidth(kSummaryMaxWidth);

    auto *scrolled = new QWidget;
    auto *centre = new QVBoxLayout(scrolled);
    centre->setContentsMargins(16, 8, 16, 24);
    centre->addStretch(1);
    centre->addWidget(card, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow to the height of the viewport; without it the two stretches would have
    // no spare room to share and the card would not be centred.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    scrolled->setAutoFillBackground(false);
    scroll->setWidget(scrolled);
    column->addWidget(scroll, 1);
    // Only the card fades and rises; the app bar stands still and can be used from the start.
    fadeIn(card, kEntrance, true);
    return view;
}

QWidget *VocabularyPracticePage::makeMessage(const M::Message &message) {
    auto *view = new QWidget;
    view->setObjectName(u"drillMessage"_s);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(makeAppBar({}));
    auto *inside = new QVBoxLayout;
    inside->setContentsMargins(32, 0, 32, 32);
    inside->setSpacing(12);
    // This stretch and the one after the text are equal, which keeps the icon and both texts
    // centred below the app bar.
    inside->addStretch(1);
    inside->addWidget(makeIconVocabularyPracticePage(message.icon, muted(_dark), 56), 0,
                      Qt::AlignHCenter);
    auto *heading = makeLabelVocabularyPracticePage(message.title, 22, 800, ink(_dark));
    heading->setObjectName(u"drillMessageTitle"_s);
    heading->setAlignment(Qt::AlignCenter);
    // Error texts come from the state and can be of any length, so the heading and the body turn
    // on the wrapping that the label helper turned off.
    heading->setWordWrap(true);
    inside->addWidget(heading);
    auto *body = makeLabelVocabularyPracticePage(message.text, 15, 500, muted(_dark));
    body->setObjectName(u"drillMessageText"_s);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    inside->addWidget(body);
    inside->addStretch(1);
    column->addLayout(inside, 1);
    return view;
}

void VocabularyPracticePage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The gradient runs from corner to corner of the current size, so it is built anew for each
    // paint. It follows _dark and not the theme directly, so the background always matches the
    // colours the body was built with.
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    if (_dark) {
        gradient.setColorAt(0, QColor(0x0B, 0x12, 0x2B));
        gradient.setColorAt(1, QColor(0x0E, 0x2A, 0x47));
    } else {
        gradient.setColorAt(0, QColor(0xEE, 0xF2, 0xFF));
        gradient.setColorAt(1, QColor(0xF5, 0xF3, 0xFF));
    }
    painter.fillRect(rect(), gradient);
}

#include "moc_vocabulary_practice_page.cpp"
