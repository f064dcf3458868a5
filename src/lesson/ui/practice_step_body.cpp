/*
 * Builds the practice screen for one sentence and keeps it in step with a PracticeCubit. A new
 * cubit state first goes through render, which redraws the widgets from it, and then through
 * react, which starts the flying icons or the automatic advance. Button presses go the other way:
 * they call the cubit, the speech service or a callback from the inputs, and what the cubit
 * changes comes back as a new state. _shown keeps the last state drawn, and render compares
 * against it. One factory wires the screen to a running lesson, the other wraps it with a cubit of
 * its own. The cubit must outlive the view, whose destructor still calls it.
 */
#include "lesson/ui/practice_step_body.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/coach/coach_marks.h"
#include "frame/i18n/transloco.h"
#include "lesson/lesson_flow_cubit.h"
#include "lesson/lesson_sentence_voice_resolver.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "practice/practice_cubit.h"
#include "practice/practice_speech.h"
#include "practice/practice_step_model.h"
#include "practice/ui/flying_animation_overlay.h"
#include "practice/ui/mic_check_sheet.h"
#include "practice/ui/practice_controls.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/ui/roadmap_painted.h"
#include "speech/tts_service.h"
#include "ui/cross_fade_area.h"
#include "ui/cross_fade_label.h"
#include "ui/motion.h"
#include "ui/vamu_button.h"
#include "ui/wrap_layout.h"

using namespace Qt::StringLiterals;
namespace C = PracticeColors;
namespace L = LessonStyle;
namespace M = PracticeStepModel;

namespace {

constexpr int kPracticeStepBodyCardMaxWidth = 960;
constexpr int kSentenceAreaMinHeight = 220;
// Together with the floor of the sentence area, this keeps the card from shrinking when a short
// sentence or an empty control line is shown.
constexpr int kCardMinHeight = 350;
// The number of bolts that fly to the XP chip. It is fixed and does not follow the amount of XP
// awarded.
constexpr int kXpIcons = 5;

// A 60 by 60 gauge of a score out of 100 with the number in its middle.
class PracticeStepBodyScoreRing final : public QWidget {
public:
    PracticeStepBodyScoreRing(qint64 score, QColor colour, bool dark)
        : _score(score), _colour(std::move(colour)), _dark(dark) {
        setFixedSize(60, 60);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is 6 wide and drawn centred on the outline, so 3 pixels fall outside the
        // ellipse. The inset of 4 leaves a 52 by 52 box in the 60 by 60 widget and keeps the
        // stroke from being cut at the edge.
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        painter.setPen(QPen(withOpacity(_colour, 0.2), 6));
        painter.drawEllipse(box);
        QPen arc(_colour, 6);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        // Only the arc is clamped: a score of 120 draws a full circle, and a negative one draws no
        // sweep, while the number in the middle still shows the score as given.
        const qreal share = std::clamp(qreal(_score) / 100.0, 0.0, 1.0);
        // Qt counts arc angles in sixteenths of a degree, from three o'clock and anticlockwise.
        // The start of 90 * 16 is therefore twelve o'clock, and the minus sign makes the arc run
        // clockwise. A score of 75 gives 0.75 * 360 * 16 = 4320, which is 270 degrees.
        painter.drawArc(box, 90 * 16, -int(share * 360 * 16));
        QFont font = painter.font();
        font.setPixelSize(16);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(C::text(_dark));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(_score));
    }

private:
    qint64 _score;
    QColor _colour;
    bool _dark;
};

// Keeps what follows the first dot, so a text such as "MasteryPhase.mastery" gives "mastery".
// Without a dot indexOf returns -1, mid starts at 0 and the whole text is kept. The result becomes
// part of the face name in renderSentenceArea.
QString phaseName(MasteryPhase phase) {
    const QString text = toString(phase);
    return text.mid(text.indexOf(u'.') + 1);
}

}  // namespace

// Base classes are initialised before members, so the mixin reads services.coachMarks before
// services is moved into _services. That pointer is dereferenced here and must not be null,
// whereas tts and progress may be.
PracticeStepBody::PracticeStepBody(PracticeStepInputs inputs, PracticeStepServices services,
                                   bool dark, QWidget *parent)
    : QWidget(parent),
      CoachTourMixin(*this, *services.coachMarks),
      _inputs(std::move(inputs)),
      _services(std::move(services)),
      _dark(dark),
      _autoAdvance(new Motion::Timer(this)) {
    setObjectName(u"practiceStepBody"_s);
    PracticeCubit &practice = _services.practice;
    // Set before stateChanged is connected below, so this change does not reach render while the
    // widgets do not exist yet. The first drawing is the explicit render call near the end of the
    // constructor.
    practice.setSentence(_inputs.sentence.target.text);
    if (_services.progress) {
        if (const auto progress = _services.progress->currentProgress()) _xp = progress->totalXp;
        connect(_services.progress, &ILearningProgressService::progressChanged, this,
                [this](const LearningProgress &progress) {
                    guardSlot(u"PracticeCubit", [&] {
                        // Only the XP total is new here, so the last state is drawn again and
                        // react is left out: a progress update starts no animation and no timer.
                        // Since render then compares _shown with itself, the sentence area stays
                        // as it is.
                        _xp = progress.totalXp;
                        render(_shown);
                    });
                });
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(L::kSideSpace, 8, L::kSideSpace, L::kSideSpace);
    column->setSpacing(12);

    // The drill of a vocabulary word: the card centred in the height, the controls under it.
    const bool vocabulary = _inputs.vocabularyMode;
    if (vocabulary) column->addStretch(1);
    // A lesson shows its position above the card. The vocabulary layout has no text label and gets
    // its bar under the card instead, so _progressLabel and _progress can both stay null and
    // render checks each of them.
    if (_inputs.totalSentences > 1 && !vocabulary) {
        _progressLabel = makePracticeLabel({}, 13, 700, L::textBody(dark));
        _progressLabel->setObjectName(u"practiceProgressLabel"_s);
        column->addWidget(_progressLabel);
        _progress = new DrillProgressBar(dark, _inputs.onJumpToSentence);
        column->addWidget(_progress);
    }

    RoundedFrame *card = makeLessonCard(dark);
    card->setObjectName(u"practiceCard"_s);
    card->setMinimumHeight(kCardMinHeight);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(24, 20, 24, 20);
    inside->setSpacing(14);
    _header = new PracticePhaseHeader(dark);
    inside->addWidget(_header);
    auto *belowCard = new QWidget;
    belowCard->setObjectName(u"practiceBelowCard"_s);
    // The controls go through this one pointer in both layouts. In a lesson it is the card's own
    // layout, so they end up inside the card; in vocabulary mode it belongs to belowCard, which is
    // placed under the card later.
    auto *below = vocabulary ? new QVBoxLayout(belowCard) : inside;
    if (vocabulary) {
        below->setContentsMargins(0, 0, 0, 0);
        below->setSpacing(14);
    }

    _sentenceArea = new CrossFadeArea(kFaceCrossFade, kSentenceResize, kSentenceAreaMinHeight);
    _sentenceArea->setObjectName(u"practiceSentenceArea"_s);
    inside->addWidget(_sentenceArea);

    _errorBox = new QWidget;
    auto *errorLayout = new QVBoxLayout(_errorBox);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    _error = new DrillErrorMessage({});
    errorLayout->addWidget(_error);
    inside->addWidget(_errorBox);

    auto *listen = VamuButton::make(u"practiceListenPill"_s, Transloco::tr("reading.listen_button"),
                                    VamuButton::Variant::Outlined, Icon::volumeUp, L::accent(dark));
    connect(listen, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"PracticeCubit", [this] { startListen(); }); });
    _listen = listen;
    inside->addWidget(_listen, 0, Qt::AlignHCenter);

    _controls = new QWidget;
    auto *controls = new QVBoxLayout(_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(4);
    _controlLabel = makeRecordLabelLine(u"practiceControlLabel"_s);
    controls->addWidget(_controlLabel);
    _record = new PulseRippleButton;
    _record->setObjectName(u"practiceRecordButton"_s);
    connect(_record, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"PracticeCubit", [this] { pressRecord(); }); });
    controls->addWidget(_record, 0, Qt::AlignHCenter);
    below->addWidget(_controls);

    _unfinished = new QWidget;
    _unfinished->setObjectName(u"practiceUnfinishedPanel"_s);
    // The selector names the panel's object name, so the background and border apply to the panel
    // alone and are not inherited by the labels and buttons inside it. Changing the object name
    // without this text would drop the styling.
    _unfinished->setStyleSheet(
        u"#practiceUnfinishedPanel { background: %1; border: 1px solid %2; "
        u"border-radius: 16px; }"_s.arg(
            withOpacity(C::kAmber, dark ? 0.16 : 0.1).name(QColor::HexArgb),
            withOpacity(C::kAmber, 0.5).name(QColor::HexArgb)));
    auto *panel = new QVBoxLayout(_unfinished);
    panel->setContentsMargins(16, 14, 16, 14);
    panel->setSpacing(12);
    auto *warning = new QHBoxLayout;
    auto *warningIcon = new QLabel;
    warningIcon->setPixmap(Icons::make(Icon::warning, C::kAmber, 22).pixmap(22, 22));
    warning->addWidget(warningIcon, 0, Qt::AlignTop);
    _unfinishedText = makePracticeLabel({}, 15, 600, C::text(dark));
    _unfinishedText->setObjectName(u"practiceUnfinishedText"_s);
    warning->addWidget(_unfinishedText, 1);
    panel->addLayout(warning);
    auto *choices = new QHBoxLayout;
    _finishRemaining = VamuButton::make(u"practiceFinishRemaining"_s,
                                        Transloco::tr("practice.incomplete.finish_remaining"),
                                        VamuButton::Variant::Filled, Icon::arrowBack, C::kViolet);
    connect(_finishRemaining, &QAbstractButton::clicked, this, [this] {
        guardSlot(u"PracticeCubit", [this] {
            // The callbacks in the inputs may be empty, as they are for a single sentence, and
            // calling an empty std::function throws.
            if (_inputs.onGoToFirstSkipped) _inputs.onGoToFirstSkipped();
        });
    });
    auto *endAnyway =
        VamuButton::make(u"practiceEndAnyway"_s, Transloco::tr("practice.incomplete.end_anyway"),
                         VamuButton::Variant::Outlined, Icon::close, C::text(dark));
    connect(endAnyway, &QAbstractButton::clicked, this, [this] {
        guardSlot(u"PracticeCubit", [this] {
            if (_inputs.onEndIncomplete) _inputs.onEndIncomplete();
        });
    });
    for (VamuButton *button : {_finishRemaining, endAnyway}) {
        button->setFullWidth(true);
        choices->addWidget(button, 1);
    }
    panel->addLayout(choices);
    below->addWidget(_unfinished);

    _ai = new VamuButton({}, VamuButton::Variant::Outlined);
    _ai->setObjectName(u"practiceAiPill"_s);
    _ai->setIcon(Icon::autoAwesome);
    connect(_ai, &QAbstractButton::clicked, this, [this] {
        guardSlot(u"PracticeCubit", [this] {
            // Flips the value held by the cubit and leaves the pill alone. Its text and colour are
            // set by render from the state, so the two cannot drift apart.
            _services.practice.setAiEvaluation(!_services.practice.state().isAiEvaluationEnabled);
        });
    });
    below->addWidget(_ai, 0, Qt::AlignHCenter);

    auto *arrows = new QHBoxLayout;
    _previous =
        new DrillNavIcon(Icon::chevronLeft, _inputs.onPrevious, Transloco::tr("common.back"), dark);
    _previous->setObjectName(u"practicePrevious"_s);
    _next = new DrillNavIcon(Icon::chevronRight, _inputs.onNext,
                             Transloco::tr("practice.coach.next.title"), dark);
    _next->setObjectName(u"practiceNext"_s);
    _micHelp = new MicHelpButton(_services.audioInput, dark);
    arrows->addWidget(_previous);
    arrows->addStretch(1);
    arrows->addWidget(_micHelp);
    arrows->addStretch(1);
    arrows->addWidget(_next);
    below->addLayout(arrows);

    auto *cardRow = new QHBoxLayout;
    // The stretches of 1, 100 and 1 give the card nearly the whole row until it reaches its
    // maximum width. After that the outer two share the rest equally and centre it: in a row of
    // 1200 the card takes 960 and about 120 stays free on each side.
    cardRow->addStretch(1);
    card->setMaximumWidth(kPracticeStepBodyCardMaxWidth);
    cardRow->addWidget(card, 100);
    cardRow->addStretch(1);
    column->addLayout(cardRow);
    if (vocabulary) {
        if (_inputs.totalSentences > 1) {
            _progress = new DrillProgressBar(dark, _inputs.onJumpToSentence);
            column->addWidget(_progress);
        }
        // Same stretches and same maximum width as the card row, so that the controls line up with
        // the card above them.
        auto *belowRow = new QHBoxLayout;
        belowRow->addStretch(1);
        belowCard->setMaximumWidth(kPracticeStepBodyCardMaxWidth);
        belowRow->addWidget(belowCard, 100);
        belowRow->addStretch(1);
        column->addLayout(belowRow);
    } else {
        // In a lesson nothing was put into belowCard and no layout has taken it over. Without a
        // parent it would never be freed, so it is deleted here.
        delete belowCard;
    }
    column->addStretch(1);
    outer->addWidget(makeLessonScrollArea(content));

    _autoAdvance->setSingleShot(true);
    _autoAdvance->setInterval(kAutoAdvanceDelay);
    connect(_autoAdvance, &Motion::Timer::timeout, this, [this] {
        guardSlot(u"PracticeCubit", [this] {
            const PracticeState &now = _services.practice.state();
            // The state is read again when the timer fires, because it may have moved on during
            // the delay: the learner may have chosen to retry, or stars may be on their way. The
            // sentence is completed only if an assessment is still there, the phase is mastery and
            // no stars are being awarded.
            if (now.assessment && now.masteryPhase == MasteryPhase::mastery && !now.isAwardingStars)
                complete();
        });
    });

    connect(&practice, &PracticeCubit::stateChanged, this, [this](const PracticeState &state) {
        guardSlot(u"PracticeCubit", [&] {
            // Copied before render, which overwrites _shown; react needs the old state to tell
            // whether the assessment is new. Drawing comes first so that react sees the visibility
            // that belongs to the new state when it picks where the stars start from.
            const PracticeState previous = _shown;
            render(state);
            react(previous, state);
        });
    });
    render(practice.state());

    // Runs from the event loop, once the constructor has returned and the caller has been able to
    // place the widget, because the coach targets depend on what is visible. With this as the
    // context object, the call is dropped if the body is destroyed first.
    QTimer::singleShot(0, this, [this] {
        guardSlot(u"PracticeCubit", [this] {
            if (_services.tts)
                _services.tts->preload(_inputs.sentence.target.text, _inputs.targetLanguage,
                                       _inputs.voiceName);
            triggerCoachTour(CoachTours::kPractice.toString());
        });
    });
}

// The timer is stopped first so that no advance can follow. The session is ended only on a cubit
// that is still open, since the owner of the cubit may have closed it before the view goes.
PracticeStepBody::~PracticeStepBody() {
    _autoAdvance->stop();
    disposeCoachTour();
    if (!_services.practice.isClosed()) _services.practice.endSession();
}

// Used when the lesson's history grows while this view stays in place. An equal set returns early
// and spares a redraw. Otherwise the last state is drawn again, which updates the progress bar and
// the count of remaining sentences without rebuilding the sentence area.
void PracticeStepBody::setCompletedSentenceIds(QSet<QString> ids) {
    if (ids == _inputs.completedSentenceIds) return;
    _inputs.completedSentenceIds = std::move(ids);
    render(_shown);
}

// Counts the sentence on screen as done even before its id is in the set, and never counts it
// twice. With a and b completed, the result is 3 while c is shown and 2 while b is shown.
int PracticeStepBody::doneCount() const {
    return int(_inputs.completedSentenceIds.size()) +
           (_inputs.completedSentenceIds.contains(_inputs.sentence.id) ? 0 : 1);
}

QString PracticeStepBody::errorText() const {
    // isHidden looks at the box's own flag, which render sets. isVisible would also be false while
    // a parent is not shown, and the text would then be lost although there is an error.
    return _errorBox->isHidden() ? QString() : _error->text();
}

bool PracticeStepBody::isAutoAdvancePending() const { return _autoAdvance->isActive(); }

void PracticeStepBody::render(const PracticeState &state) {
    // Must be worked out before _shown is overwritten below. The sentence area depends only on
    // these three parts of the state, so a change of recording state, stars or error leaves it
    // alone and does not disturb a running fade.
    const bool sentenceChanged = !_sentenceContent || state.assessment != _shown.assessment ||
                                 state.masteryPhase != _shown.masteryPhase ||
                                 state.wordStates != _shown.wordStates;
    _shown = state;
    _header->setValues(state.masteryPhase, state.phaseStars, PracticeState::kMaxStars, _xp,
                       state.lastAwardedStarIndex);
    // The index counts from 0 and the label from 1: index 0 of 5 sentences is shown as current 1,
    // total 5.
    if (_progressLabel)
        _progressLabel->setText(Transloco::tr(
            "focus_drill.progress", {{u"current"_s, QString::number(_inputs.currentIndex + 1)},
                                     {u"total"_s, QString::number(_inputs.totalSentences)}}));
    if (_progress) {
        // Turns ids into positions for the bar. With sentence ids a, b, c and completed ids a and
        // c, the set is 0 and 2. A completed id that is not in the list is ignored.
        QSet<int> completed;
        for (int i = 0; i < _inputs.sentenceIds.size(); ++i)
            if (_inputs.completedSentenceIds.contains(_inputs.sentenceIds[i])) completed.insert(i);
        _progress->setValues(_inputs.totalSentences, _inputs.currentIndex, completed);
    }
    if (sentenceChanged) renderSentenceArea(state);
    _error->setText(state.error.value_or(QString()));
    _errorBox->setVisible(state.error.has_value());
    // Listening is offered only in the imprint phase and only until there is an assessment.
    // buildCoachTargets reads this same visibility to decide whether the tour has a step for the
    // pill.
    _listen->setVisible(!state.assessment && state.masteryPhase == MasteryPhase::imprint);
    renderControls(state);
    const QColor dot = state.isAiEvaluationEnabled ? C::kIndigo : C::kAmber;
    _ai->setText(u"AI Evaluation "_s + (state.isAiEvaluationEnabled ? u"ON"_s : u"OFF"_s));
    _ai->setAccent(dot);
}

// Names the wanted face, "result" or "prompt-" plus the phase, and compares it with the one on
// screen. The same prompt is updated in place if possible; anything else is built anew. A second
// result in a row is also rebuilt, but without a fade because its name has not changed.
void PracticeStepBody::renderSentenceArea(const PracticeState &state) {
    const QString face =
        state.assessment ? u"result"_s : u"prompt-"_s + phaseName(state.masteryPhase);
    if (face == _face && _sentenceContent && updatePromptInPlace(state)) return;
    // Only a new face fades; the first one is simply there, and the same face is redrawn.
    const bool fades = _sentenceContent != nullptr && face != _face;
    _face = face;
    // Both refer to widgets inside the view about to be replaced, so they are cleared before the
    // next one is built. makePrompt fills them again, while makeResults leaves them empty.
    _wordViews.clear();
    _translateInstruction = nullptr;
    QWidget *next = state.assessment ? makeResults(state) : makePrompt(state);
    next->setObjectName(_face);
    _sentenceContent = next;
    _sentenceArea->setView(next, fades);
}

// Tries to carry a new state over to the words already on screen and returns false if the prompt
// has to be rebuilt. All checks come before the first setState, so a false result leaves the old
// view untouched. The texts are not compared, because the sentence of a body never changes.
bool PracticeStepBody::updatePromptInPlace(const PracticeState &state) {
    if (state.assessment) return false;
    const QList<M::Word> words = M::words(_inputs.sentence.target.text, state);
    if (words.size() != _wordViews.size()) return false;
    for (qsizetype i = 0; i < words.size(); ++i)
        if (words[i].hidden != _wordViews[i]->isHidden()) return false;
    for (qsizetype i = 0; i < words.size(); ++i) _wordViews[i]->setState(words[i].state);
    // Null in every phase but mastery, because makePrompt creates the instruction only there.
    if (_translateInstruction)
        _translateInstruction->setVisible(M::showsTranslateInstruction(state));
    return true;
}

// Builds the prompt face for the phase in the state. As a side effect it fills _wordViews, and in
// the mastery phase _translateInstruction, which updatePromptInPlace relies on later; the caller
// must have cleared both.
QWidget *PracticeStepBody::makePrompt(const PracticeState &state) {
    auto *prompt = new QWidget;
    auto *column = new QVBoxLayout(prompt);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(12);
    const Qt::Alignment alignment = _inputs.vocabularyMode ? Qt::AlignHCenter : Qt::AlignLeading;
    QLabel *quote = makePracticeLabel(u"\u201C"_s, 40, 800, withOpacity(L::accent(_dark), 0.5));
    quote->setAlignment(alignment);
    column->addWidget(quote);
    if (state.masteryPhase == MasteryPhase::mastery) {
        auto *instruction = new QWidget;
        auto *line = new QHBoxLayout(instruction);
        line->setContentsMargins(0, 0, 0, 0);
        auto *mic = new QLabel;
        mic->setPixmap(Icons::make(Icon::mic, L::accent(_dark), 18).pixmap(18, 18));
        line->addWidget(mic);
        auto *text = makePracticeLabel(Transloco::tr("practice.instructions.translate_speak"), 14,
                                       600, L::accent(_dark));
        text->setObjectName(u"practiceTranslateInstruction"_s);
        line->addWidget(text, 1);
        // Created for the whole mastery phase and merely hidden when not wanted, so a later state
        // can show or hide it without a rebuild.
        instruction->setVisible(M::showsTranslateInstruction(state));
        _translateInstruction = instruction;
        column->addWidget(instruction);
    }
    auto *words = new QWidget;
    words->setObjectName(u"practiceWords"_s);
    auto *wrap = new WrapLayout(words, 8, _inputs.vocabularyMode);
    for (const M::Word &word : M::words(_inputs.sentence.target.text, state)) {
        auto *view = new PracticeWordDisplay(word.text, word.state, word.hidden, _dark);
        // Appended in the order of M::words, since updatePromptInPlace matches words and views by
        // index.
        _wordViews.append(view);
        wrap->addWidget(view);
    }
    column->addWidget(words);
    auto *source =
        makePracticeLabel(_inputs.sentence.source.text, 15, 400, L::textBody(_dark), true);
    source->setObjectName(u"practiceSourceText"_s);
    source->setAlignment(alignment);
    column->addWidget(source);
    column->addStretch(1);
    return prompt;
}

// Needs a state with an assessment, which is dereferenced without a check; renderSentenceArea
// calls it only in that case. A local assessment gets a verdict, one percentage and the original
// sentence, and returns early. Any other gets two score rings, the feedback and the suggestions.
QWidget *PracticeStepBody::makeResults(const PracticeState &state) {
    const SpeechAssessment &assessment = *state.assessment;
    const bool passed = state.hasPassed();
    const QColor verdict = passed ? C::kGreen : C::kRed;
    auto *results = new QWidget;
    auto *column = new QVBoxLayout(results);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(10);
    if (state.isLastAssessmentLocal) {
        auto *top = new QHBoxLayout;
        auto *icon = new QLabel;
        icon->setPixmap(
            Icons::make(passed ? Icon::checkCircle : Icon::error, verdict, 24).pixmap(24, 24));
        top->addWidget(icon);
        top->addWidget(makePracticeLabel(Transloco::tr(passed ? "practice.results.great_job"
                                                              : "practice.results.not_quite"),
                                         18, 700, verdict),
                       1);
        auto *badge = new QVBoxLayout;
        auto *score = makePracticeLabel(QString::number(assessment.score) + u'%', 20, 800, verdict);
        score->setObjectName(u"practiceScoreBadge"_s);
        score->setAlignment(Qt::AlignRight);
        badge->addWidget(score);
        badge->addWidget(makePracticeLabel(Transloco::tr("practice.results.match"), 11, 600,
                                           L::textMuted(_dark)));
        top->addLayout(badge);
        column->addLayout(top);
        column->addWidget(makePracticeLabel(Transloco::tr("practice.results.original"), 12, 700,
                                            L::textMuted(_dark)));
        column->addWidget(makePracticeLabel(_inputs.sentence.target.text, 16, 500, C::text(_dark)));
        column->addWidget(makePracticeLabel(Transloco::tr("practice.results.you_said"), 12, 700,
                                            L::textMuted(_dark)));
        column->addWidget(makePracticeLabel(u"..."_s, 16, 500, verdict, true));
        column->addStretch(1);
        return results;
    }
    auto *title =
        makePracticeLabel(Transloco::tr("practice.results.your_results"), 18, 700, C::text(_dark));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *rings = new QHBoxLayout;
    rings->addStretch(1);
    const std::pair<const char *, std::pair<qint64, QColor>> scores[] = {
        {"practice.pronunciation", {assessment.score, C::kAmber}},
        {"practice.fluency", {assessment.fluencyScore, C::kCyan}},
    };
    // Each entry gives the translation key of the name under the ring, the score and the colour,
    // so a further score needs only another line in the table.
    for (const auto &[key, value] : scores) {
        auto *ring = new QVBoxLayout;
        ring->addWidget(new PracticeStepBodyScoreRing(value.first, value.second, _dark), 0,
                        Qt::AlignHCenter);
        auto *name = makePracticeLabel(Transloco::tr(key), 12, 600, L::textBody(_dark));
        name->setAlignment(Qt::AlignCenter);
        ring->addWidget(name);
        rings->addLayout(ring);
        rings->addSpacing(24);
    }
    rings->addStretch(1);
    column->addLayout(rings);
    auto *feedback = makePracticeLabel(u"\u201C"_s + assessment.feedback + u"\u201D"_s, 15, 400,
                                       L::textBody(_dark), true);
    feedback->setObjectName(u"practiceFeedback"_s);
    feedback->setAlignment(Qt::AlignCenter);
    column->addWidget(feedback);
    if (!assessment.suggestions.isEmpty()) {
        auto *box = new QWidget;
        box->setObjectName(u"practiceSuggestions"_s);
        box->setStyleSheet(u"#practiceSuggestions { background: %1; border-radius: 12px; }"_s.arg(
            withOpacity(QColor(0x38, 0xBD, 0xF8), 0.12).name(QColor::HexArgb)));
        auto *lines = new QVBoxLayout(box);
        lines->setContentsMargins(12, 10, 12, 10);
        lines->addWidget(
            makePracticeLabel(u"\U0001F4A1 "_s + Transloco::tr("practice.results.suggestions"), 13,
                              700, C::text(_dark)));
        for (const QString &suggestion : assessment.suggestions)
            lines->addWidget(
                makePracticeLabel(u"\u2022 "_s + suggestion, 13, 400, L::textBody(_dark)));
        column->addWidget(box);
    }
    column->addStretch(1);
    return results;
}

// M::controls decides what the button means, and this method only translates the decision into
// colour, label, result mark and accessible name. pressRecord asks the same function with the same
// inputs, so what the button shows and what it does agree as long as both calls are kept alike.
void PracticeStepBody::renderControls(const PracticeState &state) {
    const M::Controls controls =
        M::controls(state, {_inputs.totalSentences, doneCount(), _inputs.nextSentence.has_value()});
    _unfinished->setVisible(controls.unfinishedPanel);
    _controls->setVisible(!controls.unfinishedPanel);
    if (controls.unfinishedPanel) {
        _unfinishedText->setText(QString::number(controls.remaining) + u' ' +
                                 Transloco::tr("practice.incomplete.sentences_not_tried"));
        // The record button is hidden with its box now, so it keeps its last look until a state
        // without the panel sets it again.
        return;
    }
    const QString label =
        controls.labelKey.isEmpty() ? QString() : Transloco::tr(controls.labelKey);
    // These are the values for recording, which the record case leaves unchanged. The other cases
    // replace only what differs: retry, for instance, turns the colour red, sets the retry mark
    // and uses the label as the name, while stop changes the name alone.
    QColor colour = C::kGreen;
    std::optional<PulseButtonResult> result;
    QString name = Transloco::tr("focus_drill.start_recording");
    switch (controls.button) {
        case M::Button::processing:
            colour = C::kViolet;
            name = Transloco::tr("practice.controls.evaluating");
            break;
        case M::Button::complete:
        case M::Button::advance:
            result = PulseButtonResult::success;
            name = label;
            break;
        case M::Button::retry:
            colour = C::kRed;
            result = PulseButtonResult::retry;
            name = label;
            break;
        case M::Button::stop:
            name = Transloco::tr("focus_drill.stop_recording");
            break;
        case M::Button::record:
            break;
    }
    // An empty line keeps its colour: only words that change fade.
    _controlLabel->showText(label, label.isEmpty() ? _controlLabel->colour() : colour);
    _record->setLook(state.recordingState == RecordingState::recording,
                     controls.button == M::Button::processing, result);
    // While an attempt is being processed the button takes no clicks. pressRecord also returns for
    // that case, so a press cannot start a second action.
    _record->setEnabled(controls.button != M::Button::processing);
    _record->setAccessibleName(name);
}

// Decides from the cubit's current state at the time of the press, not from _shown. The switch
// covers the same cases as renderControls, so a new kind of button has to be added in both.
void PracticeStepBody::pressRecord() {
    PracticeCubit &practice = _services.practice;
    const PracticeState &state = practice.state();
    const M::Controls controls =
        M::controls(state, {_inputs.totalSentences, doneCount(), _inputs.nextSentence.has_value()});
    switch (controls.button) {
        case M::Button::processing:
            return;
        case M::Button::complete:
            complete();
            return;
        case M::Button::advance:
            practice.advancePhase();
            return;
        case M::Button::retry:
            // A retry keeps the same sentence: the body's inputs are not touched and only the
            // cubit is reset.
            practice.resetForNewSentence();
            return;
        case M::Button::stop:
            practice.stopRecording(_inputs.targetLanguage, _inputs.sentence.target.text);
            return;
        case M::Button::record:
            practice.startRecordingWithDelay(_inputs.targetLanguage);
            return;
    }
}

void PracticeStepBody::complete() {
    // The learner's own press (or the automatic one) is the one advance of this sentence.
    _autoAdvance->stop();
    // onComplete is handed to the cubit instead of being called here, unlike the plain advance
    // between phases in pressRecord, which passes no callback.
    _services.practice.advancePhase(_inputs.onComplete);
}

void PracticeStepBody::startListen() {
    if (!_services.tts) return;
    // The next sentence is requested ahead of time, with the voice of its own speaker, which may
    // differ from the current one. At the last sentence there is nothing to preload. Without a
    // speech service the press does nothing.
    if (_inputs.nextSentence)
        _services.tts->preload(_inputs.nextSentence->target.text, _inputs.targetLanguage,
                               _inputs.nextVoiceName);
    speakPracticeSentence(*_services.tts, _inputs.sentence.target.text, _inputs.targetLanguage,
                          _inputs.voiceName);
}

void PracticeStepBody::react(const PracticeState &previous, const PracticeState &state) {
    // A screen on its way out (the lesson has moved to another sentence) takes no part.
    if (!isVisible()) return;
    // Stars are handled before XP and XP before the automatic advance, and each of the first two
    // ends the method. A state that carries stars or XP therefore never starts the timer itself.
    if (state.flyStarsCount) {
        QWidget *source =
            _unfinished->isVisible() ? static_cast<QWidget *>(_finishRemaining) : _record;
        FlyingAnimationOverlay::show(this, *state.flyStarsCount, source, _header->starRow(),
                                     Icon::star, {});
        return;
    }
    if (state.flyXpAmount) {
        FlyingAnimationOverlay::show(this, kXpIcons, _header->starRow(), _header->xpChip(),
                                     Icon::bolt, {});
        return;
    }
    // Later states with the same assessment stop here. Otherwise a mere change of the error or the
    // recording state would start the timer again and push the advance back.
    if (previous.assessment == state.assessment) return;
    if (M::advancesByItself(state, _inputs.nextSentence.has_value())) _autoAdvance->start();
}

QList<CoachTarget> PracticeStepBody::buildCoachTargets() {
    const auto tr = [](const char *key) { return Transloco::tr(key); };
    QList<CoachTarget> targets{
        coachTarget(CoachAlign::Bottom, tr("practice.coach.method.body"), u"sentenceArea"_s,
                    _sentenceArea, CoachShape::RoundedRect, tr("practice.coach.method.title"),
                    false, 24),
        coachTarget(CoachAlign::Top, tr("practice.coach.listen.body"), u"listenPill"_s,
                    _listen->isVisible() ? _listen : nullptr, CoachShape::RoundedRect,
                    tr("practice.coach.listen.title"), false, 20),
        coachTarget(CoachAlign::Top, tr("practice.coach.mic.body"), u"micButton"_s, _record,
                    CoachShape::Circle, tr("practice.coach.mic.title")),
        coachTarget(CoachAlign::Top, tr("practice.coach.ai.body"), u"aiToggle"_s, _ai,
                    CoachShape::RoundedRect, tr("practice.coach.ai.title"), false, 999),
        coachTarget(CoachAlign::Top, tr("practice.coach.next.body"), u"nextButton"_s, _next,
                    CoachShape::Circle, tr("practice.coach.next.title"), true),
    };
    // The listen pill is there only before the first attempt of the first phase.
    targets.removeIf([](const CoachTarget &target) { return !target.key; });
    return targets;
}

// Turns the lesson state into the inputs of one practice view. They are a snapshot: a move to
// another sentence needs a new view, and only the completed ids can be brought up to date, through
// refreshLessonPracticeStep. The widget is returned without a parent, so the caller has to place
// it or delete it.
PracticeStepBody *makeLessonPracticeStep(const LessonFlowState::Active &state,
                                         LessonFlowCubit &lesson, PracticeStepServices services,
                                         bool dark) {
    const Scenario &scenario = state.scenario;
    const int count = state.sentenceCount();
    // With 5 sentences an index of 7 becomes 4. The inner max matters for an empty lesson, where
    // count - 1 is -1: it keeps the upper bound at 0, since std::clamp requires it not to be below
    // the lower one.
    const int index = std::clamp(state.currentSentenceIndex, 0, std::max(count - 1, 0));
    const LessonSentenceVoiceResolver voices = LessonSentenceVoiceResolver::fromScenario(scenario);
    // The callbacks are stored in the view and may be called after the lesson cubit is gone. A
    // QPointer becomes null when its object is destroyed, so such a call does nothing, where a
    // plain reference would dangle.
    QPointer<LessonFlowCubit> guarded(&lesson);
    PracticeStepInputs inputs;
    if (const Sentence *sentence = state.sentenceAt(index)) {
        inputs.sentence = *sentence;
        inputs.voiceName = voices.voiceFor(*sentence);
    }
    // If there is no sentence after this one, nextSentence stays empty. renderControls,
    // pressRecord and react read that as being at the end of the lesson.
    if (const Sentence *next = state.sentenceAt(index + 1)) {
        inputs.nextSentence = *next;
        inputs.nextVoiceName = voices.voiceFor(*next);
    }
    inputs.targetLanguage = scenario.targetLanguage;
    inputs.onComplete = [guarded](std::optional<SpeechAssessment> assessment) {
        if (guarded && !guarded->isClosed()) guarded->goToNextSentence(std::move(assessment));
    };
    inputs.onPrevious = [guarded] {
        if (guarded) guarded->goToPreviousSentence();
    };
    inputs.onNext = [guarded] {
        if (guarded && !guarded->isClosed()) guarded->goToNextSentence();
    };
    inputs.totalSentences = count;
    inputs.currentIndex = index;
    for (const Sentence &sentence : scenario.sentences) inputs.sentenceIds.append(sentence.id);
    // The keys of the history are sentence ids. An entry counts as completed whatever its score,
    // because only the key is looked at.
    for (auto it = state.assessmentHistory.begin(); it != state.assessmentHistory.end(); ++it)
        inputs.completedSentenceIds.insert(it.key());
    inputs.onGoToFirstSkipped = [guarded] {
        if (guarded) guarded->goToFirstSkipped();
    };
    inputs.onEndIncomplete = [guarded] {
        if (guarded) guarded->endIncompleteSession();
    };
    inputs.onJumpToSentence = [guarded](int target) {
        if (guarded) guarded->goToSentence(target);
    };
    return new PracticeStepBody(std::move(inputs), std::move(services), dark);
}

bool refreshLessonPracticeStep(QWidget *content, const LessonFlowState::Active &state) {
    // qobject_cast gives null for a null pointer as well as for another kind of widget. False
    // tells the caller that no practice view was there to update.
    auto *body = qobject_cast<PracticeStepBody *>(content);
    if (!body) return false;
    QSet<QString> ids;
    for (auto it = state.assessmentHistory.begin(); it != state.assessmentHistory.end(); ++it)
        ids.insert(it.key());
    body->setCompletedSentenceIds(std::move(ids));
    return true;
}

namespace {

// Holds a practice view and the holder it drives; the view goes first, then the holder closes.
class OwnedPractice final : public QWidget {
public:
    explicit OwnedPractice(std::unique_ptr<PracticeCubit> practice)
        : _practice(std::move(practice)) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // The order matters. Members are destroyed before the QWidget base deletes its children, so
    // without the explicit delete the cubit would be gone when the body's destructor asks it to
    // end the session. If the body has already been destroyed, the QPointer is null and the delete
    // does nothing.
    ~OwnedPractice() override {
        delete _body;
        _practice->close();
    }
    [[nodiscard]] PracticeCubit &practice() const { return *_practice; }
    void setBody(QWidget *body) {
        _body = body;
        // The layout makes the body a child of this widget, while _body only tracks it for the
        // destructor. Meant to be called once, since a second call would leave the first body
        // untracked.
        layout()->addWidget(body);
    }

private:
    std::unique_ptr<PracticeCubit> _practice;
    QPointer<QWidget> _body;
};

}  // namespace

// Builds the vocabulary drill around a cubit that the returned widget owns, so the caller manages
// one object. practice must not be null. With no next sentence and no navigation callbacks set,
// the only way out that the inputs offer is onComplete, which the body passes to the cubit.
QWidget *makeSingleSentencePractice(Sentence sentence, QString targetLanguage,
                                    std::unique_ptr<PracticeCubit> practice,
                                    SingleSentencePracticeServices services,
                                    std::function<void(std::optional<SpeechAssessment>)> onComplete,
                                    bool dark) {
    // The cubit moves into its owner first, because the services below refer to it through
    // owner->practice() and the argument itself is null from here on.
    auto *owner = new OwnedPractice(std::move(practice));
    PracticeStepInputs inputs;
    inputs.sentence = std::move(sentence);
    inputs.targetLanguage = std::move(targetLanguage);
    inputs.onComplete = std::move(onComplete);
    inputs.vocabularyMode = true;
    PracticeStepServices stepServices{owner->practice(), services.tts, services.coachMarks,
                                      services.progress, std::move(services.audioInput)};
    owner->setBody(new PracticeStepBody(std::move(inputs), std::move(stepServices), dark));
    return owner;
}

#include "moc_practice_step_body.cpp"
