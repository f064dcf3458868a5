/*
 * Turns the voice engine's signals into one view state and runs a conversation from start to
 * recap. Most engine signals reach a handler that copies the state, edits the copy and publishes
 * it through emitState(). Beside the state, session tallies (exchanges, XP, first reply, verdict)
 * grow until finalizeSession() turns them into a decision, a progress record and a recap, then
 * resets them. Starts and stops are coroutines that may outlast the object, so they recheck a
 * lifetime watch after waiting. The flag _aiSpeaking holds back the signup handoff and the
 * automatic end while the model talks.
 */
#include "tutor/tutor_cubit.h"

#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

#include "account/user_context_service.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"
#include "data/quota/quota_signal.h"
#include "data/roadmap/roadmap_repository.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_cubit.h"
#include "tutor/timer_wait.h"
#include "tutor/tutor_audio_service.h"
#include "tutor/unattended_task.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kTutorCubitComponent = u"TutorCubit";
// One exchange is a user line of at least four words answered by a model line of at least three,
// so a bare "yes" does not open one.
constexpr qint64 kExchangeUserWords = 4;
constexpr qint64 kExchangeAiWords = 3;
// Both limits of a pair must be met: 5 exchanges in 80 s give a partial session, 5 in 95 s a
// complete one.
constexpr qint64 kCompletionExchanges = 5;
constexpr qint64 kPartialExchanges = 2;
constexpr std::chrono::milliseconds kCompletionDuration{90'000};
constexpr std::chrono::milliseconds kPartialDuration{30'000};

void logTutorCubit(const QString &message) { diag::print(kTutorCubitComponent, message); }

// Runs of blanks count as one separator and blank text gives 0: "  hi   there " has 2 words.
qsizetype wordCount(const QString &text) {
    static const QRegularExpression kBlanks(u"\\s+"_s);
    return text.trimmed().split(kBlanks, Qt::SkipEmptyParts).size();
}

bool missing(const std::optional<QString> &value) { return !value || value->isEmpty(); }

QJsonArray textArray(const QStringList &texts) { return QJsonArray::fromStringList(texts); }

}  // namespace

// finalizeSession() passes this name to recordActivity() as the activity, so changing a text here
// changes what is recorded, not just the log.
QString TutorCubit::decisionName(Decision decision) {
    switch (decision) {
        case Decision::LessonComplete:
            return u"lesson_complete"_s;
        case Decision::PartialSession:
            return u"partial_session"_s;
        case Decision::None:
            return u"none"_s;
    }
    // Reached only for a value that none of the cases names.
    return {};
}

// The model's verdict wins outright: with `No`, even ten exchanges over five minutes give `None`.
// The counts and the duration decide only when no verdict came.
TutorCubit::Decision TutorCubit::decideOutcome(const std::optional<SessionOutcome> &aiOutcome,
                                               qint64 meaningfulExchanges,
                                               std::chrono::milliseconds duration) {
    if (aiOutcome) {
        switch (aiOutcome->goalMet) {
            case SessionGoalMet::Yes:
                return Decision::LessonComplete;
            case SessionGoalMet::Partial:
                return Decision::PartialSession;
            case SessionGoalMet::No:
                return Decision::None;
        }
    }
    // The stronger pair is tested first, because a session that meets it also meets the partial
    // limits and would otherwise be graded too low.
    if (meaningfulExchanges >= kCompletionExchanges && duration >= kCompletionDuration)
        return Decision::LessonComplete;
    if (meaningfulExchanges >= kPartialExchanges && duration >= kPartialDuration)
        return Decision::PartialSession;
    return Decision::None;
}

// The first state is set before subscribing because the handlers edit a copy of the current one.
// Replaying after subscribing leaves no gap in which an engine change could be missed.
TutorCubit::TutorCubit(Services services, QObject *parent) : QObject(parent), _services(services) {
    TutorState first;
    first.correctionMode = _services.userContext.config().correctionMode;
    first.selectedVoice = _services.userContext.selectedVoice();
    first.totalXp = progressTotal();
    emitState(std::move(first));
    subscribe();
    replayEngineValues();
}

// The lifetime is released before anything else, so a coroutine still holding a watch can tell
// that its members are out of reach.
TutorCubit::~TutorCubit() {
    _lifetime.release();
    cancelSubscriptions();
}

void TutorCubit::emitState(TutorState next) {
    // Listeners hear of a state only when update() returns true, and they get the stored one,
    // since `next` has been moved from.
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

qint64 TutorCubit::progressTotal() const {
    const std::optional<LearningProgress> progress = _services.progress.currentProgress();
    // With no progress loaded yet the total counts as 0.
    return progress ? progress->totalXp : 0;
}

void TutorCubit::subscribe() {
    TutorAudioService *engine = &_services.engine;
    // Ties an engine signal to a member handler and keeps the connection for
    // cancelSubscriptions(). The values are taken as copies, so a handler keeps what was sent even
    // if the engine changes its own field meanwhile.
    const auto listen = [&](auto signal, auto handler) {
        _engineSubscriptions.append(
            QObject::connect(engine, signal, this, [this, handler](auto... values) {
                guardSlot(kTutorCubitComponent, [&] { (this->*handler)(values...); });
            }));
    };
    listen(&TutorAudioService::connectionStateChanged, &TutorCubit::onConnectionState);
    listen(&TutorAudioService::transcriptReceived, &TutorCubit::onAiTranscript);
    listen(&TutorAudioService::userTranscriptReceived, &TutorCubit::onUserTranscript);
    _engineSubscriptions.append(QObject::connect(engine, &TutorAudioService::suggestionsReceived,
                                                 this, [this](const QStringList &list) {
                                                     TutorState next = state();
                                                     next.suggestions = list;
                                                     emitState(std::move(next));
                                                 }));
    listen(&TutorAudioService::speechScoreReceived, &TutorCubit::onSpeechScore);
    listen(&TutorAudioService::xpAwardReceived, &TutorCubit::onXpAward);
    _engineSubscriptions.append(QObject::connect(engine, &TutorAudioService::tutorTipsChanged, this,
                                                 [this](const QList<TutorTip> &tips) {
                                                     TutorState next = state();
                                                     next.tutorTips = tips;
                                                     emitState(std::move(next));
                                                 }));
    listen(&TutorAudioService::voiceActivityChanged, &TutorCubit::onVoiceActivity);
    _engineSubscriptions.append(QObject::connect(
        engine, &TutorAudioService::userTurnCompleted, this,
        [this] { guardSlot(kTutorCubitComponent, [this] { onUserTurnComplete(); }); }));
    listen(&TutorAudioService::microphoneEnabledChanged, &TutorCubit::onMicrophoneEnabled);
    listen(&TutorAudioService::speakingStatusChanged, &TutorCubit::onSpeakingStatus);
    _engineSubscriptions.append(QObject::connect(
        engine, &TutorAudioService::reconnectStatusChanged, this,
        [this](const std::optional<QString> &status) {
            TutorState next = state();
            // An empty status is stored as none, so the view has a single case for "nothing to
            // show"; replayEngineValues() does the same.
            next.reconnectStatus = status && !status->isEmpty() ? status : std::nullopt;
            emitState(std::move(next));
        }));
    listen(&TutorAudioService::sessionOutcomeReceived, &TutorCubit::onSessionOutcome);
    // Sound levels, like the encouragements below, go from signal to signal and do not enter the
    // state, which would otherwise be copied for each level.
    _engineSubscriptions.append(QObject::connect(engine, &TutorAudioService::amplitudeChanged, this,
                                                 &TutorCubit::amplitude));
    _engineSubscriptions.append(QObject::connect(engine, &TutorAudioService::encouragementReceived,
                                                 this, &TutorCubit::encouragementReceived));
}

// The engine's latest values, as a late listener of its streams would get them first. The
// two transcript values are left out: they are the last lines of an earlier conversation,
// which would otherwise reappear on a new screen as if just spoken.
void TutorCubit::replayEngineValues() {
    const TutorAudioService &engine = _services.engine;
    // Comes before the suggestions on purpose: for an engine that is already connected this step
    // clears them, and the next one puts the engine's list back.
    onConnectionState(engine.connectionState());
    TutorState next = state();
    next.suggestions = engine.suggestions();
    emitState(std::move(next));
    onSpeechScore(engine.speechScore());
    next = state();
    next.tutorTips = engine.tips();
    emitState(std::move(next));
    onVoiceActivity(engine.voiceActive());
    onMicrophoneEnabled(engine.microphoneEnabled());
    onSpeakingStatus(engine.speaking());
    next = state();
    next.reconnectStatus = engine.reconnectStatus();
    if (next.reconnectStatus && next.reconnectStatus->isEmpty()) next.reconnectStatus.reset();
    emitState(std::move(next));
    onSessionOutcome(engine.sessionOutcome());
}

// Both close() and the destructor come here; after the first run the list and the two handles are
// empty, so a second run has nothing left to cut. An empty handoff handle is also what lets
// ensureHandoffSubscription() connect again.
void TutorCubit::cancelSubscriptions() {
    for (const QMetaObject::Connection &connection : std::as_const(_engineSubscriptions))
        QObject::disconnect(connection);
    _engineSubscriptions.clear();
    QObject::disconnect(_progressSubscription);
    QObject::disconnect(_handoffSubscription);
    _progressSubscription = {};
    _handoffSubscription = {};
}

void TutorCubit::onConnectionState(ConnectionState connectionState) {
    TutorState next = state();
    next.connectionState = connectionState;
    emitState(std::move(next));
    if (connectionState != ConnectionState::Connected) return;
    // A connected after the first of the session is a reconnection: the XP granted so far
    // may not be recorded yet, so the total shown never drops back to the stored one.
    const bool reconnected = _sessionConnected;
    _sessionConnected = true;
    next = state();
    next.isThinking = true;
    next.suggestions.clear();
    // With 100 stored and 15 granted since, the screen shows 115; a reconnection that still reads
    // 100 keeps the 115, while a first connection takes the stored total as it is.
    next.totalXp = reconnected ? std::max(progressTotal(), next.totalXp) : progressTotal();
    emitState(std::move(next));
    // Dropped before it is made again: a second `Connected` would otherwise leave two live
    // connections, with the handle of the first one lost.
    QObject::disconnect(_progressSubscription);
    _progressSubscription =
        QObject::connect(&_services.progress, &ILearningProgressService::progressChanged, this,
                         [this](const LearningProgress &progress) {
                             guardSlot(kTutorCubitComponent, [&] { onProgress(progress); });
                         });
}

void TutorCubit::onProgress(const LearningProgress &progress) {
    logTutorCubit(u"Global progress updated: "_s + QString::number(progress.totalXp) + u" XP"_s);
    TutorState next = state();
    // A report can only raise the total. If 120 is shown after a grant and a report says 110, the
    // 120 stays.
    next.totalXp = std::max(next.totalXp, progress.totalXp);
    emitState(std::move(next));
}

void TutorCubit::addTranscript(QStringView speaker, const QString &text) {
    TutorState next = state();
    next.transcripts.append({speaker.toString(), text, _services.clock.now().toLocal()});
    emitState(std::move(next));
}

// A line from the model marks it as speaking, may complete an exchange and starts the session's
// clock if it is the first.
void TutorCubit::onAiTranscript(const QString &text) {
    if (text.isEmpty()) return;
    addTranscript(TranscriptMessage::kAi, text);
    // finalizeSession() measures the duration from this moment, so the time spent connecting does
    // not count towards the 30 s and 90 s limits.
    if (!_firstAiReplyAt) _firstAiReplyAt = _services.clock.now().toLocal();
    if (_pendingUserUtterance && wordCount(text) >= kExchangeAiWords) {
        _meaningfulExchanges += 1;
        _pendingUserUtterance = false;
    }
    TutorState next = state();
    next.isSpeaking = true;
    next.isThinking = false;
    next.isUserTurn = false;
    emitState(std::move(next));
    _aiSpeaking = true;
}

void TutorCubit::onUserTranscript(const QString &text) {
    if (text.isEmpty()) return;
    if (wordCount(text) >= kExchangeUserWords) _pendingUserUtterance = true;
    addTranscript(TranscriptMessage::kUser, text);
}

void TutorCubit::onSpeechScore(const std::optional<SpeechScore> &score) {
    logTutorCubit(u"Speech score received: Fluency="_s +
                  (score ? QString::number(score->fluencyScore) : u"null"_s) +
                  u", Pronunciation="_s +
                  (score ? QString::number(score->pronunciationScore) : u"null"_s));
    // A none carries nothing to average, so it is logged but not added to the list that
    // finalizeSession() reads.
    if (!score) return;
    TutorState next = state();
    next.speechScores.append(*score);
    emitState(std::move(next));
}

// Awards count only in a session that has reached `Connected`; what is granted is cut to the room
// left under the cap.
void TutorCubit::onXpAward(const XpAward &award) {
    if (!_sessionConnected) return;
    const qint64 allowance = kSessionXpCap - _sessionXp;
    // Must come before the clamp, whose upper bound may not be below its lower bound of 1.
    if (allowance <= 0) {
        logTutorCubit(u"🛑 awardXp dropped — session cap reached ("_s +
                      QString::number(_sessionXp) + u"/"_s + QString::number(kSessionXpCap) +
                      u")"_s);
        return;
    }
    // With 3 left, an award of 10 grants 3; an award of 0 or less grants 1.
    grantXp(std::clamp<qint64>(award.amount, 1, allowance));
}

// Applies no cap itself, because finalizeSession() also uses it to top the session up. The tally
// is raised first, so a listener of xpGranted() that calls back in already meets the new amount.
void TutorCubit::grantXp(qint64 amount) {
    _sessionXp += amount;
    if (sourcesOpen()) Q_EMIT xpGranted(amount);
    TutorState next = state();
    next.totalXp += amount;
    emitState(std::move(next));
}

void TutorCubit::onVoiceActivity(bool active) {
    TutorState next = state();
    next.isListening = active;
    // The learner's voice ends the speaking and thinking displays. Its end clears just the
    // listening flag and leaves the switch to thinking to onUserTurnComplete().
    if (active) {
        next.isSpeaking = false;
        next.isThinking = false;
    }
    emitState(std::move(next));
    // The deferred handoff and automatic end are not tried here; that happens when speaking ends
    // or the microphone is enabled.
    if (active) _aiSpeaking = false;
}

void TutorCubit::onUserTurnComplete() {
    TutorState next = state();
    next.isListening = false;
    next.isThinking = true;
    next.isUserTurn = false;
    emitState(std::move(next));
}

void TutorCubit::onMicrophoneEnabled(bool enabled) {
    // Switching the microphone off does not say whose turn it is, so the state stays as it was.
    if (!enabled) return;
    TutorState next = state();
    next.isSpeaking = false;
    next.isThinking = false;
    next.isUserTurn = true;
    emitState(std::move(next));
    // Has to be cleared before the two checks, which return at once while it is set.
    _aiSpeaking = false;
    checkSignupHandoff();
    checkRoadmapAutoComplete();
}

void TutorCubit::onSpeakingStatus(bool speaking) {
    TutorState next = state();
    next.isSpeaking = speaking;
    if (speaking) {
        next.isThinking = false;
        next.isUserTurn = false;
    }
    emitState(std::move(next));
    _aiSpeaking = speaking;
    // The end of speech is the moment both deferred actions wait for; the start of it must not
    // trigger them.
    if (speaking) return;
    checkSignupHandoff();
    checkRoadmapAutoComplete();
}

void TutorCubit::onSessionOutcome(const std::optional<SessionOutcome> &outcome) {
    if (!outcome) return;
    logTutorCubit(u"Session outcome: goalMet="_s + sessionGoalMetWireText(outcome->goalMet) +
                  u", reason="_s + outcome->reason);
    // Kept for finalizeSession(), where it overrides the counted exchanges; a later verdict
    // replaces an earlier one.
    _aiOutcome = outcome;
    // Only a goal met within a roadmap step ends the conversation by itself. If the model is still
    // talking, the flag waits for onSpeakingStatus() or onMicrophoneEnabled() to try again.
    if (_roadmapId && outcome->goalMet == SessionGoalMet::Yes) {
        _pendingRoadmapAutoStop = true;
        checkRoadmapAutoComplete();
    }
}

void TutorCubit::checkRoadmapAutoComplete() {
    if (!_pendingRoadmapAutoStop || _aiSpeaking || !sourcesOpen()) return;
    // Lowered before the signal, so a listener that causes another check cannot make it go out
    // twice. The signal is a request; the session is not stopped here.
    _pendingRoadmapAutoStop = false;
    Q_EMIT sessionAutoComplete();
}

// Runs at each start and once a session is finalized, so no verdict, exchange or XP tally carries
// over. Whatever needs these values, such as the recap, must be built before the call.
void TutorCubit::resetSessionCounters() {
    _meaningfulExchanges = 0;
    _pendingUserUtterance = false;
    _firstAiReplyAt.reset();
    _sessionConnected = false;
    _aiOutcome.reset();
    _sessionXp = 0;
}

// Without a satellite index the session stands for the main step itself. The context also makes
// startTalking() ask for a guided lesson.
void TutorCubit::setRoadmapContext(QString roadmapId, int stepIndex,
                                   std::optional<int> satelliteIndex) {
    _roadmapId = std::move(roadmapId);
    _stepIndex = stepIndex;
    _satelliteIndex = satelliteIndex;
}

// Loads the profile and progress, then connects with their values. Apart from ReleasedError,
// failures inside the try block are logged and not passed on, so a normal return does not prove
// that a session runs.
QCoro::Task<> TutorCubit::startTalking() {
    if (_isGuestWelcome) {
        co_await startGuestTalking();
        co_return;
    }
    const Lifetime::Watch alive = _lifetime.watch();
    UserContextService *userContext = &_services.userContext;
    resetSessionCounters();
    try {
        // A new attempt starts without the mark of the last one; the handler below sets it again
        // if the quota is still used up.
        if (state().isQuotaExceeded) {
            TutorState next = state();
            next.isQuotaExceeded = false;
            emitState(std::move(next));
        }
        userContext->prepareSessionForStart();
        // Mode and voice are taken before the first wait, so a choice made while the profile loads
        // does not alter this start.
        const TutorSessionConfig config = userContext->config();
        const Voice voice = state().selectedVoice.value_or(userContext->selectedVoice());
        co_await userContext->refreshUserProfile();
        // The watch is asked first, because _state belongs to this object and may be gone with it.
        if (!alive.alive() || _state.isClosed()) co_return;
        // Read after the refresh, so the languages and level are those it brought; the progress
        // load below depends on the target language.
        const LearningProfile profile = userContext->learningProfile();
        const QString targetLanguage = profile.targetLanguage();
        logTutorCubit(u"Starting with targetLang: "_s + targetLanguage);
        co_await _services.progress.loadProgress(targetLanguage);
        if (!alive.alive() || _state.isClosed()) co_return;
        TutorSessionArguments::Fields fields{
            .mode = config.mode,
            .scenarioTopic = config.scenarioTopic,
            .scenarioDescription = config.scenarioDescription,
            .guidedLesson = _roadmapId.has_value(),
            .correctionMode = config.correctionMode,
            .targetLanguage = targetLanguage,
            .sourceLanguage = profile.nativeLanguage(),
            .cefrLevel = profile.cefrLevelLabel(),
            .voiceName = voice.name,
            .personalization = userContext->personalizationInput().toQJson().toObject(),
        };
        co_await connectAndOpenMicrophone(std::move(fields));
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        logTutorCubit(u"Failed to start talking: "_s + describeException(error));
        // The failure may arrive after the object has gone, hence the watch before the state is
        // touched.
        if (alive.alive() && isQuotaExceededSignal(error)) {
            TutorState next = state();
            next.isQuotaExceeded = true;
            emitState(std::move(next));
        }
    }
}

QCoro::Task<> TutorCubit::connectAndOpenMicrophone(TutorSessionArguments::Fields fields) {
    const Lifetime::Watch alive = _lifetime.watch();
    // The engine may go with the whole composition while this waits: it is only reached
    // again while it exists.
    const QPointer<TutorAudioService> engine = &_services.engine;
    // Fetched before the first wait, as _services may not be reachable when the pause begins.
    TimerSource *timers = &_services.timers;
    co_await engine->connect(std::move(fields));
    // The view was closed while the link opened. The new session is ended again, here and after
    // the two later waits, so that it does not run on without a screen.
    if (!alive.alive() || _state.isClosed()) {
        if (engine) co_await engine->disconnect();
        co_return;
    }
    co_await waitFor(timers, kMicrophonePause);
    if (!alive.alive() || _state.isClosed()) {
        if (engine) co_await engine->disconnect();
        co_return;
    }
    co_await engine->startMicrophone();
    if (!alive.alive() || _state.isClosed()) {
        if (engine) co_await engine->disconnect();
        co_return;
    }
    // Listening is shown only once the microphone's start has returned; if it throws, the caller
    // logs it and the state does not claim to listen.
    TutorState next = state();
    next.isListening = true;
    next.isThinking = false;
    emitState(std::move(next));
}

QCoro::Task<> TutorCubit::toggleTalk() {
    // Only `Connected` counts as talking; in any other state the toggle begins a start.
    if (state().connectionState == ConnectionState::Connected) {
        logTutorCubit(u"Stopping session via toggle interactions."_s);
        co_await stopConversation();
    } else {
        co_await startTalking();
    }
}

// Ends the link, then grades and records the session. The result is true when it was graded
// complete or partial.
QCoro::Task<bool> TutorCubit::stopConversation() {
    const Lifetime::Watch alive = _lifetime.watch();
    TutorAudioService *engine = &_services.engine;
    // The engine empties its tips when it disconnects; the recap keeps those of now.
    const QList<TutorTip> tipsAtStop = state().tutorTips;
    TutorState stopping = state();
    stopping.isStopping = true;
    emitState(std::move(stopping));
    // Holds a failure until `isStopping` has been lowered below, so the view is not left in its
    // stopping state. A ReleasedError bypasses this, as there is no state left to repair.
    std::exception_ptr failure;
    bool result = false;
    try {
        co_await engine->disconnect();
        alive.check();
        TutorState next = state();
        next.isListening = false;
        next.isSpeaking = false;
        next.isThinking = false;
        next.isUserTurn = false;
        next.isStopping = false;
        next.suggestions.clear();
        emitState(std::move(next));
        _aiSpeaking = false;
        // Runs after the disconnect, so an outcome, transcript or score published while the engine
        // ends still counts.
        result = co_await finalizeSession(tipsAtStop);
        alive.check();
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    TutorState done = state();
    done.isStopping = false;
    emitState(std::move(done));
    if (failure) std::rethrow_exception(failure);
    co_return result;
}

// Grades the session, records it, tops up its XP and builds the recap, in that order. A failed
// recording is logged and skips the remaining rewards, but the recap is still made.
QCoro::Task<bool> TutorCubit::finalizeSession(QList<TutorTip> tipsAtStop) {
    const Lifetime::Watch alive = _lifetime.watch();
    // A start that failed before `Connected` leaves no activity record, and the recap of an
    // earlier session is not touched.
    if (!_sessionConnected) {
        logTutorCubit(u"_finalizeSession: session never reached connected — recording nothing"_s);
        resetSessionCounters();
        co_return false;
    }
    const QList<SpeechScore> &scores = state().speechScores;
    qint64 averageScore = 0;
    if (!scores.isEmpty()) {
        qint64 sum = 0;
        for (const SpeechScore &score : scores) sum += score.pronunciationScore;
        // A whole-number mean of the pronunciation scores alone: 81 and 84 give 165 / 2 = 82. With
        // no score it stays 0.
        averageScore = sum / scores.size();
    }
    // Without a model reply the duration is 0, which misses both limits, so only a verdict can
    // then grade the session above `None`.
    const std::chrono::milliseconds duration{_firstAiReplyAt
                                                 ? _services.clock.now().millisecondsSinceEpoch() -
                                                       _firstAiReplyAt->millisecondsSinceEpoch()
                                                 : 0};
    // Cut to whole seconds for the record and log; the decision uses milliseconds, so 89,999 ms is
    // written as 89 and is still short of the 90,000.
    const qint64 durationSeconds = duration.count() / 1000;
    const Decision decision = decideOutcome(_aiOutcome, _meaningfulExchanges, duration);
    logTutorCubit(u"Session tally — exchanges="_s + QString::number(_meaningfulExchanges) +
                  u" duration="_s + QString::number(durationSeconds) + u"s avgScore="_s +
                  QString::number(averageScore) + u" aiOutcome="_s +
                  (_aiOutcome ? sessionGoalMetWireText(_aiOutcome->goalMet) : u"none"_s) +
                  u" decision="_s + decisionName(decision));

    try {
        if (decision != Decision::None) {
            const QString activity = decisionName(decision);
            QJsonObject metadata = buildMetadata(averageScore, durationSeconds);
            // Comes before the top-up, so a record that fails earns no completion XP; awards
            // granted during the conversation stay.
            co_await _services.progress.recordActivity(activity, std::move(metadata));
            alive.check();
            if (decision == Decision::LessonComplete) {
                // The score adds up to 5 for an average of 100. Multiplying first matters: 82 * 5
                // / 100 gives 4, while 82 / 100 would already be 0.
                const qint64 target = kCompletionXp + averageScore * 5 / 100;
                // Grants just the difference, so XP awarded during the talk counts towards the
                // target, and a session already beyond it loses nothing.
                if (target > _sessionXp) grantXp(target - _sessionXp);
                co_await checkRoadmapCompletion();
                alive.check();
            } else if (kPartialXp > _sessionXp) {
                grantXp(kPartialXp - _sessionXp);
            }
        }
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        logTutorCubit(u"Failed to record session activity: "_s +
                      describeException(std::current_exception()));
    }

    // Built after the top-up, whose total it shows, and before the reset, which drops the verdict
    // and the exchange count.
    SessionRecap recap = buildRecap(decision, std::move(tipsAtStop));
    // A guest, or a session with nothing to tell, also removes the previous recap, so that an old
    // one is not shown for this session.
    if (_isGuestWelcome || !recap.hasContent())
        _lastRecap.reset();
    else
        _lastRecap = std::move(recap);
    resetSessionCounters();
    // Tells how the session was graded, not whether recording it succeeded.
    co_return decision != Decision::None;
}

QJsonObject TutorCubit::buildMetadata(qint64 averageScore, qint64 durationSeconds) const {
    const TutorSessionConfig &config = _services.userContext.config();
    QJsonObject metadata{
        {u"score"_s, averageScore},
        {u"meaningfulExchanges"_s, _meaningfulExchanges},
        {u"durationSec"_s, durationSeconds},
        {u"topicId"_s, config.scenarioTopic.value_or(QString())},
        {u"mode"_s, config.mode},
    };
    // The entry exists only when the model gave a verdict; without it the grade came from the
    // exchanges and duration above.
    if (_aiOutcome) {
        metadata.insert(u"aiOutcome"_s,
                        QJsonObject{
                            {u"goalMet"_s, sessionGoalMetWireText(_aiOutcome->goalMet)},
                            {u"reason"_s, _aiOutcome->reason},
                            {u"strengths"_s, textArray(_aiOutcome->strengths)},
                            {u"areasToImprove"_s, textArray(_aiOutcome->areasToImprove)},
                            {u"usedTargetWords"_s, textArray(_aiOutcome->usedTargetWords)},
                        });
    }
    return metadata;
}

SessionRecap TutorCubit::buildRecap(Decision decision, QList<TutorTip> tips) const {
    SessionRecap recap;
    if (_aiOutcome) {
        recap.goalMet = _aiOutcome->goalMet;
        recap.usedTargetWords = _aiOutcome->usedTargetWords;
        recap.strengths = _aiOutcome->strengths;
        // Only the first area becomes the focus; the test is needed because first() must not be
        // called on an empty list.
        if (!_aiOutcome->areasToImprove.isEmpty())
            recap.topFocusArea = _aiOutcome->areasToImprove.first();
    } else {
        // Mirrors the mapping in decideOutcome(), so the goal in the recap agrees with the
        // recorded decision whether or not a verdict came.
        recap.goalMet = decision == Decision::LessonComplete   ? SessionGoalMet::Yes
                        : decision == Decision::PartialSession ? SessionGoalMet::Partial
                                                               : SessionGoalMet::No;
    }
    recap.tips = std::move(tips);
    recap.meaningfulExchanges = _meaningfulExchanges;
    recap.totalXp = state().totalXp;
    return recap;
}

QCoro::Task<> TutorCubit::checkRoadmapCompletion() {
    // Free conversations have no roadmap step to complete.
    if (!_roadmapId || !_stepIndex) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    // The target is copied before the wait, so a setRoadmapContext() call meanwhile cannot make
    // the marks below hit another step.
    const QString roadmapId = *_roadmapId;
    const int stepIndex = *_stepIndex;
    const std::optional<int> satelliteIndex = _satelliteIndex;
    const QString status = u"completed"_s;
    IRoadmapRepository *repository = &_services.roadmapRepository;
    if (!satelliteIndex) {
        logTutorCubit(u"Marking roadmap step completed (exchanges: "_s +
                      QString::number(_meaningfulExchanges) + u")"_s);
        try {
            NodeProgressOptions options;
            co_await repository->updateNodeProgress(roadmapId, stepIndex, status,
                                                    std::move(options));
            alive.check();
            // The roadmap view may be absent. It is marked, and the celebration started, only
            // after the repository update returned, so a failed update is not celebrated.
            if (_services.roadmapCubit)
                _services.roadmapCubit->markMainStepCompletedOptimistically(stepIndex);
            _services.celebrations.celebrateMain();
        } catch (const ReleasedError &) {
            throw;
        } catch (...) {
            // Logged and swallowed, so that finalizeSession() goes on to its recap.
            logTutorCubit(u"Failed to update roadmap progress: "_s +
                          describeException(std::current_exception()));
        }
        co_return;
    }
    const int satellite = *satelliteIndex;
    logTutorCubit(u"Marking satellite completed (step="_s + QString::number(stepIndex) +
                  u" sat="_s + QString::number(satellite) + u" exchanges="_s +
                  QString::number(_meaningfulExchanges) + u")"_s);
    try {
        SatelliteProgressOptions options;
        co_await repository->updateSatelliteProgress(roadmapId, stepIndex, satellite, status,
                                                     std::move(options));
        alive.check();
        // As for a main step, the mark and celebration follow a successful update.
        if (_services.roadmapCubit)
            _services.roadmapCubit->markSatelliteCompletedOptimistically(stepIndex, satellite);
        _services.celebrations.celebrateSatellite(u"conversation"_s);
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        logTutorCubit(u"Failed to update satellite progress: "_s +
                      describeException(std::current_exception()));
    }
}

QCoro::Task<> TutorCubit::cleanup() {
    const Lifetime::Watch alive = _lifetime.watch();
    TutorAudioService *engine = &_services.engine;
    // A guest's running cap must not force a handoff after the conversation was cleared away.
    _guestHardCapTimer.reset();
    try {
        co_await engine->disconnect();
        alive.check();
        _lastRecap.reset();
        // The state is emptied after the disconnect, so lines or tips the engine publishes while
        // ending are cleared too. If the disconnect fails, this is skipped and the old content
        // stays.
        TutorState next = state();
        next.isListening = false;
        next.isSpeaking = false;
        next.isThinking = false;
        next.isUserTurn = false;
        next.transcripts.clear();
        next.suggestions.clear();
        next.tutorTips.clear();
        next.speechScores.clear();
        next.totalXp = 0;
        emitState(std::move(next));
        engine->clearSpeechData();
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        logTutorCubit(u"Error during cleanup: "_s + describeException(std::current_exception()));
    }
}

// Empties the visible lines and the engine's speech data without ending the session; the exchange
// count and XP tally go on.
void TutorCubit::clearConversation() {
    TutorState next = state();
    next.transcripts.clear();
    emitState(std::move(next));
    _services.engine.clearSpeechData();
}

void TutorCubit::toggleCorrectionMode() {
    const bool correctionMode = !state().correctionMode;
    // startTalking() reads the mode from the user context rather than from the state, so both it
    // and the engine have to be told.
    _services.userContext.updateCorrectionMode(correctionMode);
    _services.engine.updateCorrectionMode(correctionMode);
    TutorState next = state();
    next.correctionMode = correctionMode;
    emitState(std::move(next));
}

void TutorCubit::toggleVoiceDropdown() {
    TutorState next = state();
    next.isVoiceDropdownOpen = !next.isVoiceDropdownOpen;
    emitState(std::move(next));
}

void TutorCubit::selectVoice(Voice voice) {
    // Passed on before the move below empties `voice`. The engine is not told: the name travels
    // with the session's fields, so the choice counts from the next start.
    _services.userContext.setSelectedVoice(voice);
    TutorState next = state();
    next.selectedVoice = std::move(voice);
    next.isVoiceDropdownOpen = false;
    emitState(std::move(next));
}

QCoro::Task<> TutorCubit::close() {
    if (_state.isClosed()) co_return;
    // Everything of the holder ends before the first wait, so that the page may delete it
    // at once; only the engine, which outlives every visit, is waited for.
    _guestHardCapTimer.reset();
    // Cut before the disconnect, so the engine's closing signals do not reach a holder that is
    // being taken down.
    cancelSubscriptions();
    _sourcesClosed = true;
    // From here on a start that is still waiting sees isClosed() and ends the session it opened.
    _state.close();
    _lastRecap.reset();
    // The holder is gone by now; the engine may go with the composition while this waits.
    const QPointer<TutorAudioService> engine = &_services.engine;
    try {
        co_await engine->disconnect();
        if (engine) engine->clearSpeechData();
    } catch (...) {
        // Unlike the other tasks, this one swallows a ReleasedError too. The log call uses no
        // member, so it is fine after the holder has gone.
        logTutorCubit(u"Error during cleanup: "_s + describeException(std::current_exception()));
    }
}

void TutorCubit::setGuestWelcome(QString guestId, QString guestToken, QString intent,
                                 QString nativeLanguage, QString targetLanguage) {
    // Sends later startTalking() calls down the guest path and keeps finalizeSession() from
    // storing a recap.
    _isGuestWelcome = true;
    _guestId = std::move(guestId);
    _guestToken = std::move(guestToken);
    _guestIntent = intent.isEmpty() ? u"welcome"_s : std::move(intent);
    _guestNativeLanguage = std::move(nativeLanguage);
    _guestTargetLanguage = std::move(targetLanguage);
}

QCoro::Task<> TutorCubit::startGuestTalking() {
    resetSessionCounters();
    ensureHandoffSubscription();
    // Armed before the checks and the connect, so a guest whose start fails is still led to signup
    // when the time is up.
    _guestHardCapTimer = _services.timers.callAfter(kGuestHardCap, [this] {
        guardSlot(kTutorCubitComponent, [this] {
            logTutorCubit(u"Guest welcome hard cap (200s) reached — forcing signup handoff"_s);
            runUnattended(kTutorCubitComponent, endGuestWelcomeToSignup());
        });
    });
    if (missing(_guestTargetLanguage) || missing(_guestNativeLanguage) || missing(_guestId) ||
        missing(_guestToken)) {
        // Says only whether a token is set; its value stays out of the log.
        logTutorCubit(u"Guest welcome: missing config — target="_s +
                      _guestTargetLanguage.value_or(u"null"_s) + u" source="_s +
                      _guestNativeLanguage.value_or(u"null"_s) + u" guestId="_s +
                      _guestId.value_or(u"null"_s) + u" tokenSet="_s +
                      (missing(_guestToken) ? u"false"_s : u"true"_s));
        co_return;
    }
    // No learner profile is loaded on this path, so the level is fixed.
    const QString cefrLevel = u"A1"_s;
    logTutorCubit(u"Starting guest welcome session: target="_s + *_guestTargetLanguage +
                  u" source="_s + *_guestNativeLanguage + u" cefr="_s + cefrLevel);
    try {
        TutorSessionArguments::Fields fields{
            .mode = u"free"_s,
            .intent = _guestIntent,
            .guestId = _guestId,
            .guestToken = _guestToken,
            .correctionMode = false,
            .targetLanguage = *_guestTargetLanguage,
            .sourceLanguage = *_guestNativeLanguage,
            .cefrLevel = cefrLevel,
            .voiceName = state().selectedVoice ? state().selectedVoice->name : u"Zephyr"_s,
        };
        co_await connectAndOpenMicrophone(std::move(fields));
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        // No quota mark is set here, unlike in startTalking(); the cap timer stays armed and leads
        // on to signup.
        logTutorCubit(u"Failed to start guest welcome session: "_s +
                      describeException(std::current_exception()));
    }
}

void TutorCubit::ensureHandoffSubscription() {
    // Repeated starts share one connection, as a second one would handle each request twice.
    if (_handoffSubscription) return;
    _handoffSubscription =
        QObject::connect(&_services.engine, &TutorAudioService::handoffRequested, this, [this] {
            guardSlot(kTutorCubitComponent, [this] {
                // The request may come while the model is still talking; the flag then waits until
                // speaking ends or the microphone is enabled.
                _pendingSignupHandoff = true;
                checkSignupHandoff();
            });
        });
}

void TutorCubit::checkSignupHandoff() {
    if (!_pendingSignupHandoff || _aiSpeaking || !sourcesOpen()) return;
    _pendingSignupHandoff = false;
    // Stopped here so that the cap cannot bring a second handoff after this one.
    _guestHardCapTimer.reset();
    runUnattended(kTutorCubitComponent, drainThenHandoff());
}

QCoro::Task<> TutorCubit::drainThenHandoff() {
    const Lifetime::Watch alive = _lifetime.watch();
    // The model may have stopped sending while its last words are still queued, so the signal
    // waits for the playback. The link is not closed here.
    co_await _services.engine.awaitPlaybackDrained();
    // Closing the view during the wait cancels the handoff.
    if (!alive.alive() || !sourcesOpen()) co_return;
    Q_EMIT handoffToSignup();
}

QCoro::Task<> TutorCubit::endGuestWelcomeToSignup() {
    if (!_isGuestWelcome) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    TutorAudioService *engine = &_services.engine;
    _guestHardCapTimer.reset();
    try {
        // A failed disconnect is only logged, because the guest must reach signup either way.
        co_await engine->disconnect();
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        logTutorCubit(u"Error disconnecting on guest welcome end: "_s +
                      describeException(std::current_exception()));
    }
    if (!alive.alive() || !sourcesOpen()) co_return;
    Q_EMIT handoffToSignup();
}

#include "moc_tutor_cubit.cpp"
