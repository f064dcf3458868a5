/*
 * Runs one drill sentence from the moment it is shown until the lesson moves elsewhere. The
 * constructor splits the sentence into tokens and shuffles them; open() then hands the text to the
 * practice holder and the speech service. User actions edit a copy of the state through change(),
 * which signals only when the cell reports an update. markComplete() reports to the lesson first
 * and goes forward afterwards. The index here stays fixed: a move is requested from the lesson,
 * not made locally.
 */
#include "lesson/focus_drill_cubit.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "lesson/lesson_flow_cubit.h"
#include "practice/practice_cubit.h"
#include "speech/tts_service.h"
#include "vocabulary/scramble_rules.h"

using namespace Qt::StringLiterals;

namespace {

// The original index keeps equal words apart, as in [0:the, 3:the].
QString wordsText(const QList<ScrambledToken> &words) {
    QStringList texts;
    for (const ScrambledToken &word : words)
        texts.append(QString::number(word.originalIndex) + u':' + word.word);
    return u'[' + texts.join(u", "_s) + u']';
}

}  // namespace

QString FocusDrillState::toString() const {
    // One arg call fills all the places in a single pass, so a word that contains %1 is not taken
    // for a place. The flags print as 0 or 1.
    return u"FocusDrillState(mode: %1, showOriginal: %2, scrambleChecked: %3, scrambleCorrect: "
           "%4, wordBank: %5, answer: %6, reporting: %7)"_s.arg(
               mode == Mode::speak ? u"speak"_s : u"scramble"_s, QString::number(showOriginal),
               QString::number(scrambleChecked), QString::number(scrambleCorrect),
               wordsText(wordBank), wordsText(answer), QString::number(reporting));
}

FocusDrillSpeak::Controls FocusDrillSpeak::controls(const PracticeState &state) {
    // Tested first so that a press during evaluation does nothing, even if a result is still held.
    if (state.recordingState == RecordingState::processing)
        return {Action::none, "practice.controls.evaluating", Tone::neutral};
    if (state.hasPassed()) return {Action::complete, "common.continue", Tone::passed};
    if (!state.assessment && state.recordingState == RecordingState::recording)
        return {Action::stop, "focus_drill.stop_recording", Tone::neutral};
    if (!state.assessment) return {Action::start, "focus_drill.start_recording", Tone::neutral};
    return {Action::retry, "practice.controls.try_again", Tone::failed};
}

int FocusDrillReveal::scrollTarget(int viewportHeight, int rowTop, int rowHeight, int offset,
                                   int maxOffset) {
    constexpr int kSpare = 12;
    int target = offset;
    // The row is measured from the top of the viewport. With height 600, a row at 580 that is 50
    // high sticks out by 30, so offset 100 becomes 100 + 30 + 12 = 142; a row at -30 gives 100 -
    // 42 = 58.
    if (rowTop + rowHeight > viewportHeight)
        target += rowTop + rowHeight - viewportHeight + kSpare;
    else if (rowTop < 0)
        target -= -rowTop + kSpare;
    // A negative maxOffset is raised to 0 because std::clamp needs a lower bound that does not
    // exceed the upper one.
    return std::clamp(target, 0, std::max(maxOffset, 0));
}

FocusDrillCubit::FocusDrillCubit(Services services, Scenario scenario, int currentIndex,
                                 std::optional<QString> voiceName, QObject *parent)
    : QObject(parent),
      _services(services),
      _scenario(std::move(scenario)),
      _index(currentIndex),
      _voiceName(std::move(voiceName)) {
    FocusDrillState start;
    // With an index out of range the tokens and the word bank stay empty.
    if (const Sentence *current = sentence()) {
        _tokens = resolveScrambleTokens(current->target.text, current->target.chunks);
        SystemRandomSource system;
        RandomSource &random = _services.random ? *_services.random : system;
        start.wordBank = scrambleTokens(_tokens, random);
    }
    (void)_state.update(std::move(start));
}

// Covers an owner that did not call close(); a second call returns at once.
FocusDrillCubit::~FocusDrillCubit() { close(); }

const Sentence *FocusDrillCubit::sentence() const {
    if (_index < 0 || _index >= sentenceCount()) return nullptr;
    return &_scenario.sentences[_index];
}

void FocusDrillCubit::open() {
    const Sentence *current = sentence();
    if (!current || _state.isClosed()) return;
    if (_services.practice) _services.practice->setSentence(current->target.text);
    if (_services.tts)
        _services.tts->preload(current->target.text, _scenario.targetLanguage, _voiceName, false);
}

void FocusDrillCubit::close() {
    if (_state.isClosed()) return;
    // The cell closes first, so nothing set off by endSession() is published from here.
    _state.close();
    if (_services.practice && !_services.practice->isClosed()) _services.practice->endSession();
}

void FocusDrillCubit::setMode(Mode mode) {
    if (_state.isClosed() || state().mode == mode) return;
    // Leaving speak ends any recording; the board and the practice state are kept otherwise.
    if (state().mode == Mode::speak && _services.practice) _services.practice->endSession();
    change([&](FocusDrillState &next) { next.mode = mode; });
}

void FocusDrillCubit::setShowOriginal(bool shown) {
    change([&](FocusDrillState &next) { next.showOriginal = shown; });
}

void FocusDrillCubit::addWord(const ScrambledToken &word) {
    // The answer is frozen while a verdict is shown, so scrambleCorrect keeps matching the words
    // on screen.
    if (state().scrambleChecked) return;
    change(
        [&](FocusDrillState &next) { ScrambleRules::moveWord(next.wordBank, next.answer, word); });
}

void FocusDrillCubit::removeWord(const ScrambledToken &word) {
    if (state().scrambleChecked) return;
    change(
        [&](FocusDrillState &next) { ScrambleRules::moveWord(next.answer, next.wordBank, word); });
}

void FocusDrillCubit::reorder(int from, int reportedTo) {
    if (state().scrambleChecked) return;
    change([&](FocusDrillState &next) {
        next.answer = ScrambleRules::reordered(next.answer, from, reportedTo);
    });
}

void FocusDrillCubit::check() {
    if (state().scrambleChecked || state().answer.isEmpty()) return;
    const bool correct = ScrambleRules::isInOriginalOrder(state().answer, _tokens.size());
    change([&](FocusDrillState &next) {
        next.scrambleChecked = true;
        next.scrambleCorrect = correct;
        // A right answer also reveals the original; retry() does not hide it again.
        if (correct) next.showOriginal = true;
    });
}

void FocusDrillCubit::retry() {
    change([](FocusDrillState &next) {
        next.scrambleChecked = false;
        next.scrambleCorrect = false;
    });
}

void FocusDrillCubit::pressRecord() {
    PracticeCubit *practice = _services.practice;
    const Sentence *current = sentence();
    if (!practice || !current || _state.isClosed()) return;
    const PracticeState &shown = practice->state();
    switch (FocusDrillSpeak::controls(shown).action) {
        case FocusDrillSpeak::Action::none:
            return;
        case FocusDrillSpeak::Action::complete:
            // The task is not awaited: it runs on by itself, and the `reporting` flag turns away a
            // second press meanwhile.
            markComplete(kSpeak, double(shown.assessment ? shown.assessment->score : 0));
            return;
        case FocusDrillSpeak::Action::stop:
            practice->stopRecording(_scenario.targetLanguage, current->target.text);
            return;
        case FocusDrillSpeak::Action::start:
            practice->startRecordingWithDelay(_scenario.targetLanguage);
            return;
        case FocusDrillSpeak::Action::retry:
            practice->resetForNewSentence();
            return;
    }
}

QCoro::Task<> FocusDrillCubit::markComplete(QString mode, double score) {
    const Lifetime::Watch alive = _lifetime.watch();
    const Sentence *current = sentence();
    if (!current || _state.isClosed() || state().reporting) co_return;
    // A scramble is reported only while its right verdict stands, so a call after retry() does
    // nothing.
    if (mode == kScramble && !(state().scrambleChecked && state().scrambleCorrect)) co_return;
    // Copied before the wait, as `current` points into this object, which may be gone afterwards.
    const QString sentenceId = current->id;
    const std::optional<double> given = score;
    change([](FocusDrillState &next) { next.reporting = true; });
    try {
        co_await _services.lesson.recordFocusDrillSentence(sentenceId, mode, given);
        alive.check();
    } catch (const ReleasedError &) {
        throw;
    } catch (const std::exception &error) {
        // The drill stays on the sentence; the learner may try again.
        diag::print(u"FocusDrill", u"Reporting the sentence failed: "_s + describeException(error));
        change([](FocusDrillState &next) { next.reporting = false; });
        co_return;
    }
    if (_state.isClosed()) co_return;
    // Cleared before the move, since the lesson may replace this holder once its index changes.
    change([](FocusDrillState &next) { next.reporting = false; });
    goForward();
}

void FocusDrillCubit::goBack() { goTo(_index - 1); }

void FocusDrillCubit::goForward() {
    if (_state.isClosed()) return;
    // With 5 sentences, index 3 moves to 4, while index 4 emits `finished`.
    if (_index + 1 < sentenceCount()) {
        goTo(_index + 1);
        return;
    }
    Q_EMIT finished();
}

void FocusDrillCubit::goTo(int index) {
    // goBack() on the first sentence asks for -1 and ends here.
    if (_state.isClosed() || index < 0 || index >= sentenceCount()) return;
    _services.lesson.updateSentenceIndex(index);
}

#include "moc_focus_drill_cubit.cpp"
