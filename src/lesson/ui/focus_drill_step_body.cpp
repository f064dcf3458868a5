/*
 * Shows one lesson sentence as a drill that can be spoken or rebuilt from scrambled words. The
 * widgets are created once, and render() then copies the drill state and the practice state into
 * them. Clicks go the other way: they call the drill or practice cubit, whose stateChanged signal
 * brings control back to render(). The faces for the original sentence and the assessment are
 * swapped inside cross-fade areas, so pointers into them change over time. Two free functions
 * connect the body to the lesson, one creating it at the lesson's current sentence and one passing
 * later progress to an existing body.
 */
#include "lesson/ui/focus_drill_step_body.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/slot_guard.h"
#include "domain/text/practice_tokenizer.h"
#include "frame/coach/coach_marks.h"
#include "frame/i18n/transloco.h"
#include "lesson/lesson_flow_cubit.h"
#include "lesson/lesson_flow_cubit_factory.h"
#include "lesson/lesson_sentence_voice_resolver.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "practice/practice_cubit.h"
#include "practice/ui/mic_check_sheet.h"
#include "practice/ui/practice_controls.h"
#include "roadmap/ui/roadmap_painted.h"
#include "speech/tts_service.h"
#include "ui/cross_fade_area.h"
#include "ui/cross_fade_label.h"
#include "ui/vamu_button.h"
#include "ui/wrap_layout.h"
#include "vocabulary/ui/scramble_board.h"
#include "vocabulary/ui/tts_sound_button.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
namespace C = PracticeColors;
namespace L = LessonStyle;
using Mode = FocusDrillState::Mode;

namespace {

constexpr int kFocusDrillStepBodyMaxWidth = 960;
constexpr auto kOriginalFade = 180ms;
constexpr auto kResultResize = 220ms;
const QColor kGrey{0x85, 0x90, 0xAB};
const QColor kCyan{0x06, 0xB6, 0xD4};

// A rounded box tinted with its accent: a small label in the accent above its content, and an
// optional control at its side.
QWidget *sentencePanel(const QString &name, const QString &label, const QColor &accent,
                       QWidget *content, QWidget *side, bool dark) {
    auto *panel = new QWidget;
    panel->setObjectName(name);
    panel->setAttribute(Qt::WA_StyledBackground, true);
    // The #name selector keeps the border and background on this panel alone; a bare rule would
    // also reach the labels and buttons inside it. HexArgb is needed because the default
    // QColor::name() drops the alpha, which would turn the tint into a solid colour.
    panel->setStyleSheet(
        u"#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }"_s.arg(
            name, withOpacity(accent, dark ? 0.16 : 0.08).name(QColor::HexArgb),
            withOpacity(accent, 0.35).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 12, 16, 12);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(makePracticeLabel(label, 12, 700, accent));
    column->addWidget(content);
    row->addLayout(column, 1);
    // The side control may be null, as it is for the source panel. Otherwise it sits at the top,
    // so it stays beside the label when the content wraps over several lines.
    if (side) row->addWidget(side, 0, Qt::AlignTop);
    return panel;
}

VamuButton *actionButton(const QString &name, const QString &text, Icon icon, const QColor &colour,
                         bool filled) {
    return VamuButton::make(name, text,
                            filled ? VamuButton::Variant::Filled : VamuButton::Variant::Outlined,
                            icon, colour);
}

}  // namespace

// services.coachMarks must be set, since it is dereferenced for the base class before any member
// exists. services.practice may be null, and its uses in this class test for that. The body owns
// the drill. Without a sentence only the empty card is built, and neither render() nor open() is
// reached from here.
FocusDrillStepBody::FocusDrillStepBody(std::unique_ptr<FocusDrillCubit> drill,
                                       FocusDrillBodyServices services,
                                       QSet<QString> completedSentenceIds, bool dark,
                                       std::function<void()> onFinished, QWidget *parent)
    : QWidget(parent),
      CoachTourMixin(*this, *services.coachMarks),
      _drill(std::move(drill)),
      _services(std::move(services)),
      _completed(std::move(completedSentenceIds)),
      _dark(dark),
      _onFinished(std::move(onFinished)) {
    setObjectName(u"focusDrillStepBody"_s);
    // Connected ahead of the empty check, so a finished signal reaches the callback whichever face
    // is built.
    connect(_drill.get(), &FocusDrillCubit::finished, this, [this] {
        guardSlot(u"FocusDrill", [this] {
            if (_onFinished) _onFinished();
        });
    });
    if (!_drill->sentence()) {
        buildEmpty();
        return;
    }
    build();
    connect(_drill.get(), &FocusDrillCubit::stateChanged, this,
            [this] { guardSlot(u"FocusDrill", [this] { render(); }); });
    // Recording, assessment and errors live in the practice cubit, not in the drill, so both
    // signals have to lead to render(). With only the drill connected, the record button and the
    // result would go stale.
    if (_services.practice)
        connect(_services.practice, &PracticeCubit::stateChanged, this,
                [this] { guardSlot(u"FocusDrill", [this] { render(); }); });
    render();
    // Opening waits for the next turn of the event loop, when the caller has had the chance to
    // place the body in its page. The tour points at widgets, so it needs them laid out. Passing
    // this as the context drops the call if the body is destroyed first.
    QTimer::singleShot(0, this, [this] {
        guardSlot(u"FocusDrill", [this] {
            _drill->open();
            triggerCoachTour(CoachTours::kFocusDrill.toString());
        });
    });
}

// The tour and the drill are shut down in the destructor body, while the members and child widgets
// still exist. The unique_ptr deletes the drill only afterwards, so close() still works on a live
// cubit.
FocusDrillStepBody::~FocusDrillStepBody() {
    disposeCoachTour();
    _drill->close();
}

// The face for a drill with no sentence. It leaves the widgets of build() unset, which is why
// setCompletedSentenceIds() and errorText() test their pointers. Its button calls the finish
// callback directly instead of going through the drill.
void FocusDrillStepBody::buildEmpty() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(L::kSideSpace, 8, L::kSideSpace, L::kSideSpace);
    RoundedFrame *card = makeLessonCard(_dark);
    card->setObjectName(u"focusDrillEmpty"_s);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(24, 32, 24, 32);
    inside->setSpacing(16);
    auto *text = makePracticeLabel(Transloco::tr("exercises.all_questions_completed"), 17, 700,
                                   C::text(_dark));
    text->setAlignment(Qt::AlignCenter);
    inside->addWidget(text);
    auto *next = actionButton(u"focusDrillEmptyContinue"_s, Transloco::tr("common.continue"),
                              Icon::arrowForward, C::kGreen, true);
    connect(next, &QAbstractButton::clicked, this, [this] {
        guardSlot(u"FocusDrill", [this] {
            if (_onFinished) _onFinished();
        });
    });
    inside->addWidget(next, 0, Qt::AlignHCenter);
    outer->addWidget(card);
    outer->addStretch(1);
    _empty = card;
}

// Needs a sentence, because sentence() is dereferenced at once; the constructor takes the other
// branch when there is none. The source text, the position text and the back handler are set here
// and not touched by render(), so showing another sentence takes a new body. Parts that depend on
// state are left blank here and filled by the first render().
void FocusDrillStepBody::build() {
    FocusDrillCubit &drill = *_drill;
    const Sentence &sentence = *drill.sentence();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(L::kSideSpace, 8, L::kSideSpace, L::kSideSpace);
    outer->setSpacing(10);
    auto *centre = new QWidget;
    centre->setMaximumWidth(kFocusDrillStepBodyMaxWidth);
    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Top bar: where the learner is, and the mode switch.
    _topBar = new QWidget;
    _topBar->setObjectName(u"focusDrillTopBar"_s);
    auto *top = new QHBoxLayout(_topBar);
    top->setContentsMargins(0, 0, 0, 0);
    // The index counts from zero and the text from one: index 0 of 5 sentences reads "Sentence 1
    // of 5".
    _progressText = makePracticeLabel(
        u"Sentence %1 of %2"_s.arg(drill.currentIndex() + 1).arg(drill.sentenceCount()), 14, 700,
        L::textBody(_dark));
    _progressText->setObjectName(u"focusDrillProgressText"_s);
    top->addWidget(_progressText, 1);
    _modeSwitch = new QWidget;
    _modeSwitch->setObjectName(u"focusDrillModeSwitch"_s);
    auto *segments = new QHBoxLayout(_modeSwitch);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(4);
    _speakSegment = actionButton(u"focusDrillSpeakMode"_s, Transloco::tr("focus_drill.speak"),
                                 Icon::mic, L::accent(_dark), true);
    _scrambleSegment =
        actionButton(u"focusDrillScrambleMode"_s, Transloco::tr("focus_drill.scramble"),
                     Icon::repeat, L::accent(_dark), false);
    // The outer lambda copies mode because the loop variable is gone by the time of a click. The
    // inner one can capture by reference, as it runs within that same call.
    for (auto [button, mode] :
         {std::pair{_speakSegment, Mode::speak}, std::pair{_scrambleSegment, Mode::scramble}}) {
        connect(button, &QAbstractButton::clicked, this,
                [this, mode] { guardSlot(u"FocusDrill", [&] { _drill->setMode(mode); }); });
        segments->addWidget(button);
    }
    top->addWidget(_modeSwitch);
    column->addWidget(_topBar);
    _progress = new DrillProgressBar(_dark, {});
    column->addWidget(_progress);

    // The card.
    RoundedFrame *card = makeLessonCard(_dark);
    card->setObjectName(u"focusDrillCard"_s);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(20, 18, 20, 18);
    inside->setSpacing(14);

    auto *source = makePracticeLabel(sentence.source.text, 17, 500, C::text(_dark), true);
    source->setObjectName(u"focusDrillSourceText"_s);
    _sourcePanel =
        sentencePanel(u"focusDrillSourcePanel"_s, Transloco::tr("focus_drill.source_label"),
                      C::kIndigo, source, nullptr, _dark);
    inside->addWidget(_sourcePanel);

    _originalArea = new CrossFadeArea(kOriginalFade, kOriginalFade, 0);
    _originalArea->setObjectName(u"focusDrillOriginalArea"_s);
    inside->addWidget(_originalArea);

    _error = new DrillErrorMessage({});
    inside->addWidget(_error);

    // Speak mode.
    _speakSection = new QWidget;
    _speakSection->setObjectName(u"focusDrillSpeak"_s);
    auto *speak = new QVBoxLayout(_speakSection);
    speak->setContentsMargins(0, 0, 0, 0);
    speak->setSpacing(8);
    _resultArea = new CrossFadeArea(0ms, kResultResize, 0);
    _resultArea->setObjectName(u"focusDrillResultArea"_s);
    speak->addWidget(_resultArea);
    _speakLabel = makeRecordLabelLine(u"focusDrillSpeakLabel"_s);
    speak->addWidget(_speakLabel);
    _record = new PulseRippleButton;
    _record->setObjectName(u"focusDrillRecordButton"_s);
    connect(_record, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"FocusDrill", [this] { _drill->pressRecord(); }); });
    speak->addWidget(_record, 0, Qt::AlignHCenter);
    _ai = new VamuButton({}, VamuButton::Variant::Outlined);
    _ai->setObjectName(u"focusDrillAiPill"_s);
    _ai->setIcon(Icon::autoAwesome);
    // The click only flips the setting in the practice cubit. The pill's text and colour follow
    // when the resulting state change runs renderSpeak(), so they show what the cubit holds and
    // not what was pressed. Without a practice cubit the click does nothing.
    connect(_ai, &QAbstractButton::clicked, this, [this] {
        guardSlot(u"FocusDrill", [this] {
            if (PracticeCubit *practice = _services.practice)
                practice->setAiEvaluation(!practice->state().isAiEvaluationEnabled);
        });
    });
    speak->addWidget(_ai, 0, Qt::AlignHCenter);
    inside->addWidget(_speakSection);

    // Scramble mode.
    _scrambleSection = new QWidget;
    _scrambleSection->setObjectName(u"focusDrillScramble"_s);
    auto *scramble = new QVBoxLayout(_scrambleSection);
    scramble->setContentsMargins(0, 0, 0, 0);
    scramble->setSpacing(12);
    // Moves on the board are sent to the drill, and the bank and answer come back through
    // setValues() in render(). The drill's state is thus the one source for the word order;
    // changing the board directly would be overwritten by the next render().
    _board = new ScrambleBoard({
        [this](const ScrambledToken &word) { _drill->addWord(word); },
        [this](const ScrambledToken &word) { _drill->removeWord(word); },
        [this](int from, int to) { _drill->reorder(from, to); },
    });
    scramble->addWidget(_board);
    _actionRow = new QWidget;
    _actionRow->setObjectName(u"focusDrillActionRow"_s);
    auto *actions = new QHBoxLayout(_actionRow);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->addStretch(1);
    _retry = actionButton(u"focusDrillRetry"_s, Transloco::tr("practice.controls.try_again"),
                          Icon::refresh, kGrey, false);
    connect(_retry, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"FocusDrill", [this] { _drill->retry(); }); });
    actions->addWidget(_retry);
    _check = actionButton(u"focusDrillCheck"_s, {}, Icon::check, C::kIndigo, true);
    // One button serves two steps: the first press checks the answer, and a press after the check
    // reports completion. The fixed 100 relies on render(), which enables the button after a check
    // only if the answer was right. Loosening that condition would let a wrong answer be reported
    // with the same value.
    connect(_check, &QAbstractButton::clicked, this, [this] {
        guardSlot(u"FocusDrill", [this] {
            if (!_drill->state().scrambleChecked)
                _drill->check();
            else
                _drill->markComplete(FocusDrillCubit::kScramble, 100);
        });
    });
    actions->addWidget(_check);
    actions->addStretch(1);
    scramble->addWidget(_actionRow);
    inside->addWidget(_scrambleSection);

    // The inline navigation.
    auto *arrows = new QHBoxLayout;
    // Stays empty on the first sentence, where there is nothing to go back to. At index 0 the icon
    // gets no handler, while at index 1 it gets one that calls goBack().
    std::function<void()> back;
    if (drill.currentIndex() > 0)
        back = [this] { guardSlot(u"FocusDrill", [this] { _drill->goBack(); }); };
    _previous = new DrillNavIcon(Icon::chevronLeft, back, Transloco::tr("common.back"), _dark);
    _previous->setObjectName(u"focusDrillPrevious"_s);
    _next = new DrillNavIcon(
        Icon::chevronRight, [this] { guardSlot(u"FocusDrill", [this] { _drill->goForward(); }); },
        Transloco::tr("common.continue"), _dark);
    _next->setObjectName(u"focusDrillNext"_s);
    _micHelp = new MicHelpButton(_services.audioInput, _dark);
    arrows->addWidget(_previous);
    arrows->addStretch(1);
    arrows->addWidget(_micHelp);
    arrows->addStretch(1);
    arrows->addWidget(_next);
    inside->addLayout(arrows);

    column->addWidget(card);
    column->addStretch(1);
    // The stretches of 1, 100 and 1 give the column nearly the whole width until it reaches its
    // maximum of 960, after which the sides share the rest. A holder 1160 wide leaves about 100 on
    // each side, which keeps the column centred.
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(centre, 100);
    row->addStretch(1);
    _scroll = makeLessonScrollArea(holder);
    _scroll->setObjectName(u"focusDrillScroll"_s);
    outer->addWidget(_scroll);
}

// An equal set returns early, so repeated lesson updates with no new progress don't rebuild
// anything. The new set is stored even when the empty face is showing, but then there is nothing
// to render.
void FocusDrillStepBody::setCompletedSentenceIds(QSet<QString> ids) {
    if (ids == _completed) return;
    _completed = std::move(ids);
    if (_progress) render();
}

QString FocusDrillStepBody::errorText() const {
    // isHidden() is true only if the message itself was hidden, as render() does when there is no
    // error. isVisible() would also be false while a parent is not shown yet, and the text would
    // then be lost.
    return _error && !_error->isHidden() ? _error->text() : QString();
}

// Brings the widgets in line with the current drill and practice states. It can run on any change
// of either, so it has to be repeatable; the costly faces are kept by renderOriginal() and
// renderResult() until their input changes.
void FocusDrillStepBody::render() {
    const FocusDrillState &state = _drill->state();
    const FocusDrillCubit &drill = *_drill;
    const bool speak = state.mode == Mode::speak;
    // A copy, so the helpers work on one steady snapshot. With no practice cubit a default state
    // stands in, and the speak controls are still drawn from it.
    const PracticeState practice =
        _services.practice ? _services.practice->state() : PracticeState{};

    // Progress is stored by sentence id, but the bar wants positions. If the first and third of
    // three sentences are completed, this gives {0, 2}; ids that belong to no sentence of the
    // scenario are ignored.
    QSet<int> done;
    for (int i = 0; i < drill.sentenceCount(); ++i)
        if (_completed.contains(drill.scenario().sentences[i].id)) done.insert(i);
    _progress->setValues(drill.sentenceCount(), drill.currentIndex(), done);
    _speakSegment->setAccent(speak ? L::accent(_dark) : L::textBody(_dark));
    _scrambleSegment->setAccent(!speak ? L::accent(_dark) : L::textBody(_dark));
    _speakSegment->setChecked(speak);
    _scrambleSegment->setChecked(!speak);
    // Tells assistive tools which mode is active, since the accent colour alone says nothing to a
    // screen reader.
    _speakSegment->setAccessibleDescription(speak ? u"selected"_s : QString());
    _scrambleSegment->setAccessibleDescription(!speak ? u"selected"_s : QString());

    renderOriginal(state.showOriginal, practice);

    _error->setText(practice.error.value_or(QString()));
    _error->setVisible(practice.error.has_value());

    _speakSection->setVisible(speak);
    _micHelp->setVisible(speak);
    _scrambleSection->setVisible(!speak);
    // The speak controls are skipped while hidden. Switching back changes the drill state, so
    // render() runs again and catches up on what the practice cubit did meanwhile.
    if (speak) renderSpeak(practice);

    ScrambleBoardValues board;
    board.bankWords = state.wordBank;
    board.answerWords = state.answer;
    board.showFeedback = state.scrambleChecked;
    board.isCorrect = state.scrambleCorrect;
    board.correctSentence = drill.correctSentence();
    board.isDark = _dark;
    board.accentColor = kCyan;
    _board->setValues(board);
    // Retry and continue exclude each other after a check: a wrong answer shows retry and disables
    // the main button, a right one hides retry and enables it. Before a check, the main button
    // needs at least one word in the answer.
    _retry->setVisible(state.scrambleChecked && !state.scrambleCorrect);
    if (!state.scrambleChecked) {
        _check->setText(Transloco::tr("exercises.check_answer"));
        _check->setIcon(Icon::check);
        _check->setAccent(C::kIndigo);
        _check->setEnabled(!state.answer.isEmpty());
    } else {
        _check->setText(Transloco::tr("common.continue"));
        _check->setIcon(Icon::arrowForward);
        _check->setAccent(C::kGreen);
        // The reporting flag disables the button while completion is being reported, so a second
        // press can't report the same sentence again.
        _check->setEnabled(state.scrambleCorrect && !state.reporting);
    }
    // Scrolls to the buttons only at the moment the last word leaves the bank. Going from 1 word
    // to 0 scrolls; going from 3 to 2 doesn't, nor does a later render that finds 0 again. The
    // size is stored in both modes, after the comparison, or the change could not be seen.
    const int bank = int(state.wordBank.size());
    if (_bankSize > 0 && bank == 0 && !speak) revealSoon(_scroll, _actionRow);
    _bankSize = bank;
}

// Swaps between the toggle and the panel only when shown differs from the last call, but refills
// the words on each call while the panel is up, so they take on the latest word states.
void FocusDrillStepBody::renderOriginal(bool shown, const PracticeState &practice) {
    if (_originalShown != shown) {
        _originalShown = shown;
        // The first face of a sentence is where it starts; a change cross-fades.
        const bool fade = _originalArea->view() != nullptr;
        // These point into the view being replaced, so they are cleared before the builder runs
        // and sets those of the new face. Clearing them after setView() would wipe the new
        // pointers. A null _originalWords then means the toggle is showing.
        _showOriginal = nullptr;
        _hideOriginal = nullptr;
        _originalPanel = nullptr;
        _originalWords = nullptr;
        _originalArea->setView(shown ? buildOriginalPanel() : buildOriginalToggle(), fade);
    }
    if (!_originalWords) return;
    auto *wrap = static_cast<WrapLayout *>(_originalWords->layout());
    // takeAt() hands over the item but not its widget, so both are deleted, the widget first
    // because it is reached through the item. The cast above holds because buildOriginalPanel()
    // gives this widget a WrapLayout.
    while (QLayoutItem *item = wrap->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const PracticeToken &token : tokenizePractice(_drill->sentence()->target.text)) {
        PracticeWordState wordState = PracticeWordState::initial;
        // Tokens without an index have no word state and stay initial, as do words the practice
        // state has no entry for. A token with index 2 takes the state stored under 2, if there is
        // one.
        if (token.index) wordState = practice.wordStates.value(int(*token.index), wordState);
        wrap->addWidget(new PracticeWordDisplay(token.raw, wordState, false, _dark));
    }
}

QWidget *FocusDrillStepBody::buildOriginalToggle() {
    auto *face = new QWidget;
    auto *row = new QHBoxLayout(face);
    row->setContentsMargins(0, 0, 0, 0);
    _showOriginal =
        actionButton(u"focusDrillShowOriginal"_s, Transloco::tr("focus_drill.show_original"),
                     Icon::visibility, L::accent(_dark), false);
    connect(_showOriginal, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"FocusDrill", [this] { _drill->setShowOriginal(true); }); });
    row->addStretch(1);
    row->addWidget(_showOriginal);
    return face;
}

// Returns the panel with its word area still empty; renderOriginal() fills it right after setting
// the view. The listen button gets the whole target sentence, the scenario's target language and
// the drill's voice, fixed when the panel is built.
QWidget *FocusDrillStepBody::buildOriginalPanel() {
    const FocusDrillCubit &drill = *_drill;
    _originalWords = new QWidget;
    _originalWords->setObjectName(u"focusDrillOriginalWords"_s);
    new WrapLayout(_originalWords, 8);
    TtsSoundButton::Look listenLook;
    listenLook.variant = TtsSoundButton::Variant::circle;
    listenLook.color = C::kGreen;
    listenLook.tooltip = Transloco::tr("focus_drill.listen_original");
    auto *listen = new TtsSoundButton(
        _services.tts,
        SpeechRequest{drill.sentence()->target.text, drill.scenario().targetLanguage,
                      drill.voiceName(), TtsMode::defaultMode, std::nullopt},
        listenLook);
    listen->setObjectName(u"focusDrillListen"_s);
    listen->setAccessibleName(Transloco::tr("focus_drill.listen_original"));
    auto *original = new QWidget;
    original->setObjectName(u"focusDrillOriginal"_s);
    auto *originalColumn = new QVBoxLayout(original);
    originalColumn->setContentsMargins(0, 0, 0, 0);
    originalColumn->addWidget(sentencePanel(u"focusDrillTargetPanel"_s,
                                            Transloco::tr("focus_drill.target_label"), C::kGreen,
                                            _originalWords, listen, _dark));
    _hideOriginal =
        actionButton(u"focusDrillHideOriginal"_s, Transloco::tr("focus_drill.hide_original"),
                     Icon::visibilityOff, L::accent(_dark), false);
    connect(_hideOriginal, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"FocusDrill", [this] { _drill->setShowOriginal(false); }); });
    originalColumn->addWidget(_hideOriginal, 0, Qt::AlignRight);
    _originalPanel = original;
    return original;
}

// FocusDrillSpeak::controls() decides the label, tone and action from the practice state, and this
// only draws them. A tone that is neither passed nor failed leaves result empty and keeps the
// neutral colour.
void FocusDrillStepBody::renderSpeak(const PracticeState &practice) {
    const FocusDrillSpeak::Controls controls = FocusDrillSpeak::controls(practice);
    QColor tone = _dark ? withOpacity(Tokens::kWhite, 0.72) : kGrey;
    std::optional<PulseButtonResult> result;
    if (controls.tone == FocusDrillSpeak::Tone::passed) {
        tone = C::kGreen;
        result = PulseButtonResult::success;
    } else if (controls.tone == FocusDrillSpeak::Tone::failed) {
        tone = C::kRed;
        result = PulseButtonResult::retry;
    }
    _speakLabel->showText(Transloco::tr(controls.labelKey), tone);
    _record->setLook(practice.recordingState == RecordingState::recording,
                     practice.recordingState == RecordingState::processing, result);
    _record->setEnabled(controls.action != FocusDrillSpeak::Action::none);
    // Read back from the label after showText(), so the spoken name of the button matches the line
    // above it.
    _record->setAccessibleName(_speakLabel->text());
    const QColor dot = practice.isAiEvaluationEnabled ? C::kIndigo : C::kAmber;
    _ai->setText(u"AI Evaluation "_s + (practice.isAiEvaluationEnabled ? u"ON"_s : u"OFF"_s));
    _ai->setAccent(dot);
    renderResult(practice);
}

void FocusDrillStepBody::renderResult(const PracticeState &practice) {
    // Redraws only for a different assessment, since render() also runs for unrelated changes. The
    // flag is needed for the first call: with no assessment yet, the two empty optionals compare
    // equal and the area would never get its first view.
    if (_resultShown && practice.assessment == _shownAssessment) return;
    _resultShown = true;
    _shownAssessment = practice.assessment;
    if (!practice.assessment) {
        _resultArea->setView(new QWidget, false);
        return;
    }
    const SpeechAssessment &assessment = *practice.assessment;
    const bool passed = practice.hasPassed();
    const QColor verdict = passed ? C::kGreen : C::kRed;
    auto *panel = new QWidget;
    panel->setObjectName(u"focusDrillResult"_s);
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(
        u"#focusDrillResult { background: %1; border: 1px solid %2; "
        u"border-radius: 14px; }"_s.arg(
            withOpacity(verdict, _dark ? 0.16 : 0.08).name(QColor::HexArgb),
            withOpacity(verdict, 0.5).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 10, 14, 10);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(
        Icons::make(passed ? Icon::checkCircle : Icon::info, verdict, 22).pixmap(22, 22));
    top->addWidget(icon);
    top->addWidget(makePracticeLabel(Transloco::tr(passed ? "focus_drill.result_pass"
                                                          : "focus_drill.result_retry"),
                                     16, 700, verdict),
                   1);
    auto *score = makePracticeLabel(QString::number(assessment.score) + u'%', 18, 800, verdict);
    score->setObjectName(u"focusDrillScore"_s);
    top->addWidget(score);
    column->addLayout(top);
    // Feedback and suggestions are listed only when the last assessment was not made locally; a
    // local one shows just the verdict and the score. Feedback that is blank after trimming adds
    // no line.
    if (!practice.isLastAssessmentLocal) {
        if (const QString feedback = assessment.feedback.trimmed(); !feedback.isEmpty())
            column->addWidget(makePracticeLabel(feedback, 14, 400, L::textBody(_dark)));
        for (const QString &suggestion : assessment.suggestions)
            column->addWidget(
                makePracticeLabel(u"\U0001F4A1 "_s + suggestion, 13, 400, L::textBody(_dark)));
    }
    _resultArea->setView(panel, false);
}

// Each step takes its texts from a shared key pattern: the part "mode" gives
// focus_drill.coach.mode.title and focus_drill.coach.mode.body. Only the final step sets last, so
// a step added after it must take over that flag.
QList<CoachTarget> FocusDrillStepBody::buildCoachTargets() {
    const auto tr = [](const QString &key) { return Transloco::tr(key); };
    const auto target = [&](CoachAlign align, const QString &id, QWidget *key, const QString &part,
                            CoachShape shape, qreal radius, bool last = false) {
        const QString prefix = u"focus_drill.coach."_s + part;
        return coachTarget(align, tr(prefix + u".body"_s), id, key, shape, tr(prefix + u".title"_s),
                           last, radius);
    };
    return {
        target(CoachAlign::Bottom, u"progress"_s, _topBar, u"progress"_s, CoachShape::RoundedRect,
               24),
        target(CoachAlign::Bottom, u"sourcePrompt"_s, _sourcePanel, u"source"_s,
               CoachShape::RoundedRect, 18),
        target(CoachAlign::Bottom, u"originalToggle"_s,
               _showOriginal ? static_cast<QWidget *>(_showOriginal) : _originalArea, u"original"_s,
               CoachShape::RoundedRect, 14),
        target(CoachAlign::Bottom, u"modeSwitch"_s, _modeSwitch, u"mode"_s, CoachShape::RoundedRect,
               20),
        target(CoachAlign::Top, u"micButton"_s, _record, u"mic"_s, CoachShape::Circle, 0),
        target(CoachAlign::Top, u"aiToggle"_s, _ai, u"ai"_s, CoachShape::RoundedRect, 999),
        target(CoachAlign::Top, u"nextButton"_s, _next, u"next"_s, CoachShape::Circle, 0, true),
    };
}

FocusDrillStepBody *makeLessonFocusDrillStep(const LessonFlowState::Active &state,
                                             LessonFlowCubit &lesson,
                                             const LessonFlowCubitFactory &steps,
                                             FocusDrillBodyServices services, bool dark,
                                             std::function<void()> onFinished) {
    const Scenario &scenario = state.scenario;
    const int count = state.sentenceCount();
    // Keeps the index inside the scenario: index 7 of 5 sentences becomes 4. The inner max matters
    // for an empty scenario, where count - 1 is -1 and clamp would get an upper bound below its
    // lower one; the index is then 0, and if sentenceAt() finds nothing the voice stays unset.
    const int index = std::clamp(state.currentSentenceIndex, 0, std::max(count - 1, 0));
    std::optional<QString> voice;
    if (const Sentence *sentence = state.sentenceAt(index))
        voice = LessonSentenceVoiceResolver::fromScenario(scenario).voiceFor(*sentence);
    QSet<QString> completed;
    for (const QString &id :
         state.progressOf(LessonStep::FocusDrill).value(u"completedSentenceIds"_s).toStringList())
        completed.insert(id);
    return new FocusDrillStepBody(
        steps.makeFocusDrillStep(lesson, services.practice, scenario, index, voice),
        std::move(services), std::move(completed), dark, std::move(onFinished));
}

// Updates the completed sentences of a body that is already on screen, keeping its recording or
// half-built answer. A false result means content is null or some other widget and nothing was
// changed. Only the ids are passed on; a new current sentence in the lesson state is not picked up
// here.
bool refreshLessonFocusDrillStep(QWidget *content, const LessonFlowState::Active &state) {
    auto *body = qobject_cast<FocusDrillStepBody *>(content);
    if (!body) return false;
    QSet<QString> completed;
    for (const QString &id :
         state.progressOf(LessonStep::FocusDrill).value(u"completedSentenceIds"_s).toStringList())
        completed.insert(id);
    body->setCompletedSentenceIds(std::move(completed));
    return true;
}

#include "moc_focus_drill_step_body.cpp"
