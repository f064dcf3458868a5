#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/state_cell.h"
#include "core/timer_source.h"
#include "domain/tutor_records.h"
#include "domain/tutor_session_arguments.h"
#include "tutor/tutor_state.h"

class ILearningProgressService;
class IRoadmapRepository;
class RoadmapCubit;
class StepCelebrationService;
class TutorAudioService;
class UserContextService;
struct LearningProgress;

// The tutor screen's holder for one visit: mirrors the live engine into one state, counts
// the session's meaningful exchanges and XP, and at the end of a session decides its
// outcome, records it, completes the roadmap step it was opened for and keeps a recap. In
// guest welcome mode it runs the short guest conversation that ends in the hand-off to
// sign-up. It owns no audio and no link: the engine is shared by every visit.
class TutorCubit final : public QObject {
    Q_OBJECT
public:
    // The AI grants at most this much XP per session through its awards.
    static constexpr qint64 kSessionXpCap = 25;
    static constexpr std::chrono::milliseconds kMicrophonePause{1000};
    static constexpr std::chrono::milliseconds kGuestHardCap{200'000};
    // A lesson completed by the session: this, plus the average score × 5 / 100.
    static constexpr qint64 kCompletionXp = 15;
    static constexpr qint64 kPartialXp = 5;

    struct Services {
        TutorAudioService &engine;
        StepCelebrationService &celebrations;
        UserContextService &userContext;
        ILearningProgressService &progress;
        IRoadmapRepository &roadmapRepository;
        // The app-wide roadmap holder, only when the screen was opened from a roadmap.
        RoadmapCubit *roadmapCubit = nullptr;
        const Clock &clock = SystemClock::instance();
        TimerSource &timers = QtTimerSource::instance();
    };

    // What a session ended with.
    enum class Decision { LessonComplete, PartialSession, None };
    [[nodiscard]] static QString decisionName(Decision decision);
    // The AI's verdict decides alone; without one, the exchanges and the duration do.
    [[nodiscard]] static Decision decideOutcome(const std::optional<SessionOutcome> &aiOutcome,
                                                qint64 meaningfulExchanges,
                                                std::chrono::milliseconds duration);

    explicit TutorCubit(Services services, QObject *parent = nullptr);
    ~TutorCubit() override;

    [[nodiscard]] const TutorState &state() const { return _state.get(); }
    [[nodiscard]] bool isGuestWelcome() const { return _isGuestWelcome; }
    // The recap of the last session that ended connected, if it had anything to show.
    [[nodiscard]] const std::optional<SessionRecap> &lastRecap() const { return _lastRecap; }
    [[nodiscard]] qint64 meaningfulExchanges() const { return _meaningfulExchanges; }
    [[nodiscard]] qint64 sessionXp() const { return _sessionXp; }

    // The roadmap step (or satellite of it) this conversation practises.
    void setRoadmapContext(QString roadmapId, int stepIndex, std::optional<int> satelliteIndex);
    // Failures are logged, not raised; a quota failure shows as isQuotaExceeded.
    QCoro::Task<> startTalking();
    QCoro::Task<> toggleTalk();
    // True when the session counted as a lesson or a partial one. Raises what the engine's
    // disconnect raises, after isStopping is false again.
    QCoro::Task<bool> stopConversation();
    // Ends the conversation without recording anything and empties the screen.
    QCoro::Task<> cleanup();
    void clearConversation();
    void toggleCorrectionMode();
    void toggleVoiceDropdown();
    void selectVoice(Voice voice);
    // Publishes nothing from its first step on; the holder may be deleted as soon as it
    // returns its task, the engine's disconnect then finishes on its own.
    QCoro::Task<> close();

    void setGuestWelcome(QString guestId, QString guestToken, QString intent,
                         QString nativeLanguage, QString targetLanguage);
    QCoro::Task<> endGuestWelcomeToSignup();

Q_SIGNALS:
    void stateChanged(const TutorState &state);
    // XP granted in the session: each accepted AI award and the final top-up.
    void xpGranted(qint64 amount);
    void handoffToSignup();
    // A roadmap conversation's goal was met and the tutor has finished speaking.
    void sessionAutoComplete();
    // The engine's levels and encouragements, passed through.
    void amplitude(double level);
    void encouragementReceived(const Encouragement &encouragement);

private:
    void emitState(TutorState next);
    void subscribe();
    void replayEngineValues();
    void onConnectionState(ConnectionState connectionState);
    void onAiTranscript(const QString &text);
    void onUserTranscript(const QString &text);
    void onSpeechScore(const std::optional<SpeechScore> &score);
    void onXpAward(const XpAward &award);
    void onVoiceActivity(bool active);
    void onUserTurnComplete();
    void onMicrophoneEnabled(bool enabled);
    void onSpeakingStatus(bool speaking);
    void onSessionOutcome(const std::optional<SessionOutcome> &outcome);
    void onProgress(const LearningProgress &progress);
    void addTranscript(QStringView speaker, const QString &text);
    void grantXp(qint64 amount);
    void resetSessionCounters();
    void checkRoadmapAutoComplete();
    void checkSignupHandoff();
    void ensureHandoffSubscription();
    void cancelSubscriptions();
    [[nodiscard]] qint64 progressTotal() const;
    [[nodiscard]] bool sourcesOpen() const { return !_sourcesClosed; }

    QCoro::Task<> startGuestTalking();
    // Connects, pauses and turns the microphone on; a holder closed during any of its waits
    // disconnects the engine instead. Shared by both kinds of start.
    QCoro::Task<> connectAndOpenMicrophone(TutorSessionArguments::Fields fields);
    QCoro::Task<bool> finalizeSession(QList<TutorTip> tipsAtStop);
    QCoro::Task<> checkRoadmapCompletion();
    QCoro::Task<> drainThenHandoff();
    [[nodiscard]] QJsonObject buildMetadata(qint64 averageScore, qint64 durationSeconds) const;
    [[nodiscard]] SessionRecap buildRecap(Decision decision, QList<TutorTip> tips) const;

    Services _services;
    StateCell<TutorState> _state;

    std::optional<QString> _roadmapId;
    std::optional<int> _stepIndex;
    std::optional<int> _satelliteIndex;

    bool _isGuestWelcome = false;
    std::optional<QString> _guestId;
    std::optional<QString> _guestToken;
    std::optional<QString> _guestNativeLanguage;
    std::optional<QString> _guestTargetLanguage;
    QString _guestIntent = QStringLiteral("welcome");

    // The session counters, reset together at every start and end.
    qint64 _meaningfulExchanges = 0;
    bool _pendingUserUtterance = false;
    std::optional<DateTime> _firstAiReplyAt;
    bool _sessionConnected = false;
    std::optional<SessionOutcome> _aiOutcome;
    qint64 _sessionXp = 0;

    bool _aiSpeaking = false;
    bool _pendingSignupHandoff = false;
    bool _pendingRoadmapAutoStop = false;
    std::unique_ptr<ScheduledCall> _guestHardCapTimer;
    std::optional<SessionRecap> _lastRecap;
    // The sources of xpGranted, handoffToSignup and sessionAutoComplete.
    bool _sourcesClosed = false;

    QList<QMetaObject::Connection> _engineSubscriptions;
    QMetaObject::Connection _progressSubscription;
    QMetaObject::Connection _handoffSubscription;

    Lifetime _lifetime;
};
