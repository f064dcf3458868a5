/*
 * Leads a learner through practising one sentence: record, assess, then advance through the phases
 * with star and XP animations. Each step copies the current state, changes the copy and emits it.
 * setSentence must come before a recording; subscribe() collects the recognised words in _heard,
 * which runStop hands to the assessor. Work that waits can outlive the cubit or its sentence, so
 * the coroutines check a lifetime watch after waiting, and an advance also compares the sentence
 * number.
 */
#include "practice/practice_cubit.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/sleeper.h"
#include "practice/speech_assessor.h"
#include "practice/speech_recognition_service.h"
#include "speech/sound_service.h"

using namespace Qt::StringLiterals;

namespace {

void logPracticeCubit(const QString &message) { diag::print(u"PracticeCubit", message); }

}  // namespace

PracticeCubit::PracticeCubit(Services services, QObject *parent)
    : QObject(parent),
      _recognition(services.recognition),
      _sounds(std::move(services.sounds)),
      _sleeper(services.sleeper),
      _recordActivity(std::move(services.recordActivity)),
      _assessor(services.assessor) {}

PracticeCubit::~PracticeCubit() { close(); }

void PracticeCubit::setSentence(QString targetText) {
    _targetText = std::move(targetText);
    resetForNewSentence();
}

// Raising the number makes a waiting runAdvance end at its next checkSequence. The flag is lowered
// here because that run will not lower it, and the new sentence must be able to advance at once.
void PracticeCubit::resetForNewSentence() {
    // An advance still in flight belongs to the sentence before.
    ++_sentence;
    _advancing = false;
    emitState(PracticeState{});
}

void PracticeCubit::setAiEvaluation(bool enabled) {
    PracticeState next = state();
    next.isAiEvaluationEnabled = enabled;
    emitState(std::move(next));
}

// Dropping the old connections first keeps a repeated start from handling each result twice, and
// clearing _heard keeps the words of the last attempt out of this one.
void PracticeCubit::subscribe() {
    unsubscribe();
    _heard.clear();
    _resultConnection = connect(&_recognition, &ISpeechRecognitionService::result, this,
                                [this](const SpeechResult &result) {
                                    // Each result replaces the one before it, but an empty one is
                                    // skipped so that it cannot wipe out words already heard.
                                    if (!result.recognizedWords.isEmpty())
                                        _heard = result.recognizedWords;
                                });
    _failureConnection = connect(&_recognition, &ISpeechRecognitionService::failed, this,
                                 [this](const QString &message) {
                                     // Going idle also means that a later stopRecording returns at
                                     // once, since it only acts on a recording state.
                                     PracticeState next = state();
                                     next.recordingState = RecordingState::idle;
                                     next.error = u"Microphone error: "_s + message;
                                     emitState(std::move(next));
                                 });
}

void PracticeCubit::unsubscribe() {
    disconnect(_resultConnection);
    disconnect(_failureConnection);
}

QCoro::Task<> PracticeCubit::startRecordingWithDelay(QString locale) {
    if (_sounds && !isClosed()) _sounds->playPing();
    co_await startRecording(std::move(locale));
}

// ReleasedError is how runStart leaves once the cubit was closed during a wait; there is no state
// left to report to, so it ends here quietly.
QCoro::Task<> PracticeCubit::startRecording(QString locale) {
    try {
        co_await runStart(std::move(locale));
    } catch (const ReleasedError &) {
    }
}

QCoro::Task<> PracticeCubit::runStart(QString locale) {
    if (isClosed()) co_return;
    if (!_targetText) {
        logPracticeCubit(u"startRecording ignored: no target sentence set"_s);
        co_return;
    }
    const Lifetime::Watch alive = _lifetime.watch();
    logPracticeCubit(u"startRecording: locale="_s + locale + u", target=\""_s + *_targetText +
                     u'"');
    ISpeechRecognitionService *recognition = &_recognition;
    bool available = false;
    try {
        available = co_await recognition->isAvailable();
    } catch (const std::exception &error) {
        // The failure leaves available false, so the learner gets the same kNotAvailable error as
        // when there is no recogniser.
        logPracticeCubit(u"Could not ask for the recogniser: "_s + describeException(error));
    }
    // Comes before any use of state(), because the cubit may have gone while the recogniser was
    // answering.
    alive.check();
    if (!available) {
        PracticeState next = state();
        next.recordingState = RecordingState::idle;
        next.error = kNotAvailable;
        emitState(std::move(next));
        co_return;
    }
    PracticeState recording = state();
    recording.recordingState = RecordingState::recording;
    recording.assessment.reset();
    recording.error.reset();
    recording.wordStates.clear();
    emitState(std::move(recording));
    try {
        // Connected before start() is awaited, so that results and failures signalled while it is
        // still starting are not lost.
        subscribe();
        co_await recognition->start(locale);
    } catch (const ReleasedError &) {
        throw;
    } catch (const std::exception &error) {
        alive.check();
        logPracticeCubit(u"Start failed: "_s + describeException(error));
        PracticeState next = state();
        next.recordingState = RecordingState::idle;
        next.error = kStartFailed;
        emitState(std::move(next));
    }
}

QCoro::Task<> PracticeCubit::stopRecording(QString languageCode, QString targetText) {
    try {
        co_await runStop(std::move(languageCode), std::move(targetText));
    } catch (const ReleasedError &) {
    }
}

QCoro::Task<> PracticeCubit::runStop(QString languageCode, QString targetText) {
    // A second stop during processing returns here, since the state left recording before the
    // first wait.
    if (isClosed() || state().recordingState != RecordingState::recording) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    ISpeechRecognitionService *recognition = &_recognition;
    PracticeState processing = state();
    processing.recordingState = RecordingState::processing;
    emitState(std::move(processing));
    std::optional<ProducedAssessment> produced;
    try {
        co_await recognition->stop();
        alive.check();
        // The connections stay until stop() has finished, so a last result delivered while
        // stopping still reaches _heard before it is assessed.
        unsubscribe();
        if (_assessor) {
            AssessmentRequest request{_heard, targetText, languageCode,
                                      state().isAiEvaluationEnabled};
            ISpeechAssessor *assessor = _assessor;
            produced = co_await assessor->assess(std::move(request));
            alive.check();
        }
    } catch (const ReleasedError &) {
        throw;
    } catch (const std::exception &error) {
        if (_sounds) _sounds->playFailure();
        PracticeState next = state();
        next.recordingState = RecordingState::idle;
        next.error = u"Error assessing pronunciation: "_s + describeException(error);
        emitState(std::move(next));
        co_return;
    }
    PracticeState next = state();
    next.recordingState = RecordingState::idle;
    // Empty when the assessor produced nothing and also when there is no assessor; both end in
    // kNoSpeech.
    if (!produced) {
        next.error = kNoSpeech;
        emitState(std::move(next));
        co_return;
    }
    next.error.reset();
    next.assessment = produced->assessment;
    next.isLastAssessmentLocal = produced->isLocal;
    next.wordStates = produced->wordStates;
    emitState(std::move(next));
}

// One advance runs at a time; further calls return without effect. ReleasedError does not lower
// the flag: either the cubit is closed, or resetForNewSentence has lowered it already and a newer
// advance may hold it by now.
QCoro::Task<> PracticeCubit::advancePhase(OnComplete onComplete) {
    if (_advancing || isClosed()) co_return;
    _advancing = true;
    try {
        co_await runAdvance(std::move(onComplete));
    } catch (const ReleasedError &) {
    }
}

// Complements the lifetime check: the cubit may live on while its sentence changed. An advance
// begun with number 3 ends here once setSentence has made it 4, so its stars do not land on the
// new sentence.
void PracticeCubit::checkSequence(quint64 sentence) const {
    if (isClosed() || sentence != _sentence) throw ReleasedError();
}

QCoro::Task<> PracticeCubit::runAdvance(OnComplete onComplete) {
    const Lifetime::Watch alive = _lifetime.watch();
    const quint64 sentence = _sentence;
    Sleeper *sleeper = &_sleeper;
    // Phase and star count come from this snapshot for the whole run, while each later step copies
    // state() afresh, so that a change made during a wait, such as setAiEvaluation, is not undone.
    const PracticeState start = state();
    const int stars = starsOf(start.masteryPhase);

    PracticeState flying = start;
    flying.flyStarsCount = stars;
    emitState(std::move(flying));
    if (_sounds) _sounds->playStarWin();
    co_await sleeper->sleep(kStarFlight);
    alive.check();
    checkSequence(sentence);

    PracticeState landed = state();
    landed.phaseStars = start.phaseStars + stars;
    landed.isAwardingStars = true;
    // The index counts from 0: with 1 star before and 2 awarded, phaseStars becomes 3 and the last
    // index is 2.
    landed.lastAwardedStarIndex = start.phaseStars + stars - 1;
    landed.flyStarsCount.reset();
    emitState(std::move(landed));
    co_await sleeper->sleep(kStarLanding);
    alive.check();
    checkSequence(sentence);

    PracticeState settled = state();
    settled.isAwardingStars = false;
    settled.lastAwardedStarIndex.reset();
    emitState(std::move(settled));

    if (start.masteryPhase == MasteryPhase::mastery) {
        // The phase can be advanced without an assessment, in which case kDefaultScore is
        // recorded.
        const qint64 score = state().assessment ? state().assessment->score : kDefaultScore;
        if (_recordActivity) _recordActivity(kPracticeActivity, QJsonObject{{u"score"_s, score}});
        PracticeState xp = state();
        xp.flyXpAmount = kXpFlown;
        emitState(std::move(xp));
        if (_sounds) _sounds->playXp();
        co_await sleeper->sleep(kXpFlight);
        alive.check();
        checkSequence(sentence);
        PracticeState landedXp = state();
        landedXp.flyXpAmount.reset();
        emitState(std::move(landedXp));
    }
    // Lowered before the transition because onComplete may set the next sentence or advance again,
    // which a raised flag would turn away.
    _advancing = false;
    transitionToNextPhase(onComplete);
}

void PracticeCubit::transitionToNextPhase(const OnComplete &onComplete) {
    PracticeState next = state();
    switch (next.masteryPhase) {
        case MasteryPhase::imprint:
            next.masteryPhase = MasteryPhase::fade;
            break;
        case MasteryPhase::fade:
            next.masteryPhase = MasteryPhase::mastery;
            break;
        case MasteryPhase::mastery:
            if (onComplete) {
                // Returns without emitting: the callback may have changed the state, and the copy
                // in next would overwrite it. The phase stays at mastery unless the callback moves
                // it.
                onComplete(next.assessment);
                return;
            }
            // Without a callback the same sentence starts over from the first phase with no stars.
            next.masteryPhase = MasteryPhase::imprint;
            next.phaseStars = 0;
            break;
    }
    next.recordingState = RecordingState::idle;
    next.assessment.reset();
    next.wordStates.clear();
    emitState(std::move(next));
}

// Unlike runStop, this disconnects before stopping, so words that still arrive are dropped and
// nothing is assessed.
QCoro::Task<> PracticeCubit::endSession() {
    if (isClosed()) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    ISpeechRecognitionService *recognition = &_recognition;
    unsubscribe();
    try {
        co_await recognition->stop();
    } catch (...) {
        // Nothing the learner can act on: the microphone is being let go anyway.
    }
    // The watch is asked first, as isClosed() and state() may only be used while the cubit exists.
    // An idle state is not emitted again.
    if (!alive.alive() || isClosed() || state().recordingState == RecordingState::idle) co_return;
    PracticeState next = state();
    next.recordingState = RecordingState::idle;
    emitState(std::move(next));
}

// Runs again from the destructor, where the first line ends it if the cubit was closed before.
// Releasing the lifetime makes waiting coroutines stop at their next check, and only then are the
// recogniser and the sounds wound down.
void PracticeCubit::close() {
    if (isClosed()) return;
    unsubscribe();
    _state.close();
    _lifetime.release();
    finishClosing(&_recognition, std::move(_sounds));
}

// Works on its arguments alone, because the cubit may be destroyed while stop() is awaited. It
// owns the sounds until they are disposed of, whereas the recogniser is only borrowed and has to
// outlast this wait.
QCoro::Task<> PracticeCubit::finishClosing(ISpeechRecognitionService *recognition,
                                           std::unique_ptr<SoundService> sounds) {
    try {
        co_await recognition->stop();
    } catch (...) {
        // The holder is gone; a microphone that does not stop cleanly changes nothing for it.
    }
    if (sounds) co_await sounds->dispose();
}

#include "moc_practice_cubit.cpp"
#include "moc_speech_recognition_service.cpp"
