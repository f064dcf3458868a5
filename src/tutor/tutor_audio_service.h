#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>

#include "core/clock.h"
#include "core/date_time.h"
#include "core/exceptions.h"
#include "core/lifetime.h"
#include "core/random_source.h"
#include "core/timer_source.h"
#include "domain/tutor_records.h"
#include "domain/tutor_session_arguments.h"
#include "tutor/connection_state.h"
#include "tutor/tutor_protocol.h"
#include "tutor/voice_activity.h"

class ILearningProgressService;
class ITutorAudio;
class ITutorConnection;
class ITutorRepository;

// The engine of the live voice tutor: starts a session through the backend, opens the live
// link to the speech model with the session's short-lived token, handles the model's frames
// and reports the session's usage once when it ends. It owns no screen; it publishes what it
// learns through its signals and keeps the latest value of each for late listeners.
class TutorAudioService final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSetupPause{50};
    static constexpr std::chrono::milliseconds kSetupTimeout{10'000};
    static constexpr std::chrono::milliseconds kKickStartDelay{500};
    static constexpr std::chrono::milliseconds kInterruptionHold{800};
    static constexpr std::chrono::milliseconds kDrainMargin{120};
    // The model's turn ends by itself this long after its audio should have finished.
    static constexpr std::chrono::milliseconds kTurnEndGrace{1'500};
    static constexpr std::chrono::milliseconds kMinWatchdog{200};
    static constexpr std::chrono::milliseconds kMaxWatchdog{30'000};
    static constexpr std::chrono::milliseconds kMaxMicrophoneDelay{3'000};
    static constexpr std::chrono::milliseconds kMaxDrainWait{15'000};
    static constexpr qsizetype kRecentFrames = 8;
    static constexpr std::chrono::milliseconds kKeepaliveInterval{15'000};
    static constexpr std::chrono::seconds kKeepaliveIdle{10};
    static constexpr std::chrono::milliseconds kHealthCheckInterval{30'000};
    static constexpr std::chrono::seconds kSilenceLimit{60};
    static constexpr std::chrono::seconds kEarlyClose{10};
    static constexpr int kMaxReconnectAttempts = 5;
    // A tool call whose handler has not finished by then is answered with an error.
    static constexpr std::chrono::milliseconds kToolCallLimit{3'000};

    // A tool's handler, given the call's arguments; it is done when its task completes.
    using ToolHandler = std::function<QCoro::Task<>(QJsonValue arguments)>;

    struct Ports {
        ITutorRepository &repository;
        ILearningProgressService &progress;
        // The signed-in learner's e-mail address for the usage log; none for a guest.
        std::function<std::optional<QString>()> userEmail;
        ITutorAudio &audio;
        ITutorConnection &connection;
        // Where the live service is: its scheme ("wss", or "ws" for a loopback host), host
        // and port; the path and the query are the service's own.
        QUrl liveService;
        const Clock &clock = SystemClock::instance();
        TimerSource &timers = QtTimerSource::instance();
        // The jitter of the reconnect delays; none takes the system's generator.
        RandomSource *random = nullptr;
    };

    explicit TutorAudioService(Ports ports, QObject *parent = nullptr);
    ~TutorAudioService() override;

    // Starts a session and returns once the live link is ready. Raises std::invalid_argument
    // for arguments the session record refuses (nothing published), and every failure of the
    // start after publishing `Error` and stopping the audio.
    QCoro::Task<> connect(TutorSessionArguments::Fields fields);
    // Ends the session; a repeated call closes nothing more and logs no usage.
    QCoro::Task<> disconnect();
    // Raises "Session is not ready" before setupComplete.
    QCoro::Task<> startMicrophone();
    QCoro::Task<> stopMicrophone();
    void updateCorrectionMode(bool correctionMode);
    void clearSpeechData();
    QCoro::Task<> awaitPlaybackDrained();

    // Puts a handler in place of the named tool's own, so that a test can hold one back.
    void setToolHandlerForTesting(const QString &name, ToolHandler handler);

    // The live address for a token: never logged, it carries the credential.
    [[nodiscard]] static QUrl liveUrl(const QUrl &service, const QString &token);

    // The arguments every reconnect of the session starts with.
    [[nodiscard]] const std::optional<TutorSessionArguments> &sessionArguments() const {
        return _sessionArgs;
    }
    [[nodiscard]] ConnectionState connectionState() const { return _connectionState; }
    // "tutor.reconnectingAttempt|n|5" while attempt n waits or runs, "tutor.reconnectFailed"
    // once no attempt is left, none after a link came back.
    [[nodiscard]] const std::optional<QString> &reconnectStatus() const { return _reconnectStatus; }
    [[nodiscard]] const QString &lastTranscript() const { return _lastTranscript; }
    [[nodiscard]] const QString &lastUserTranscript() const { return _lastUserTranscript; }
    [[nodiscard]] const QStringList &suggestions() const { return _suggestions; }
    [[nodiscard]] const std::optional<SpeechScore> &speechScore() const { return _speechScore; }
    [[nodiscard]] const QList<TutorTip> &tips() const { return _tips; }
    [[nodiscard]] bool voiceActive() const { return _voiceActive; }
    [[nodiscard]] bool microphoneEnabled() const { return _microphoneEnabled; }
    [[nodiscard]] bool speaking() const { return _speaking; }
    [[nodiscard]] const std::optional<SessionOutcome> &sessionOutcome() const {
        return _sessionOutcome;
    }
    [[nodiscard]] bool sessionReady() const { return _sessionReady; }
    [[nodiscard]] bool modelResponding() const { return _modelResponding; }
    [[nodiscard]] const std::optional<QString> &resumptionHandle() const {
        return _resumptionHandle;
    }
    [[nodiscard]] std::pair<qint64, qint64> tokenCounts() const {
        return {_promptTokenCount, _candidatesTokenCount};
    }
    [[nodiscard]] const QString &userTranscriptBuffer() const { return _userTranscriptBuffer; }
    [[nodiscard]] const QString &aiTranscriptBuffer() const { return _aiTranscriptBuffer; }

Q_SIGNALS:
    void connectionStateChanged(ConnectionState state);
    void reconnectStatusChanged(const std::optional<QString> &status);
    void transcriptReceived(const QString &text);
    void userTranscriptReceived(const QString &text);
    void suggestionsReceived(const QStringList &suggestions);
    void speechScoreReceived(const std::optional<SpeechScore> &score);
    void tutorTipsChanged(const QList<TutorTip> &tips);
    void voiceActivityChanged(bool active);
    void amplitudeChanged(double level);
    void userTurnCompleted();
    void microphoneEnabledChanged(bool enabled);
    void speakingStatusChanged(bool speaking);
    void sessionOutcomeReceived(const std::optional<SessionOutcome> &outcome);
    // The model's tool calls, handed on without waiting for them.
    void toolCallReceived(const QJsonObject &toolCall);
    void xpAwardReceived(const XpAward &award);
    void encouragementReceived(const Encouragement &encouragement);
    void levelEstimateReceived(const LevelEstimate &estimate);
    void handoffRequested();

private:
    struct SetupWait;

    QCoro::Task<> openLink(QString token);
    void sendKickStart();
    bool guardedSend(const QString &frame);
    void handleFrame(quint64 link, const QByteArray &utf8);
    void handleServerContent(const QJsonObject &content);
    void handleLinkFailure(quint64 link, const QString &error);
    void handleLinkEnd(quint64 link);
    [[nodiscard]] bool isCurrentLink(quint64 link) const;
    void processToolCalls(const QJsonValue &toolCall);
    QCoro::Task<> answerToolCalls(QJsonValue toolCall);
    // Whether the call's handler finished within its limit without failing.
    QCoro::Task<bool> answerToolCall(QString name, QString id, QJsonValue arguments);
    QCoro::Task<> runToolHandler(QString name, QJsonValue arguments);
    void handleToolCall(const QString &name, const QJsonValue &arguments);
    void sendToolResponse(const QList<TutorProtocol::FunctionResponse> &responses);
    void startKeepalive();
    void armKeepalive();
    void startHealthCheck();
    void keepaliveTick();
    void healthTick();
    void stopUpkeep();
    void attemptReconnect();
    QCoro::Task<> reconnectAttempt();
    QCoro::Task<> runReconnectAttempt();
    [[nodiscard]] bool superseded(quint64 generation) const;
    void dumpCloseDiagnostics(const QString &trigger, const QString &detail,
                              const QString &reason) const;
    void setReconnectStatus(std::optional<QString> status);
    void failSetup(std::exception_ptr error);
    [[nodiscard]] Exception closedBeforeSetup() const;
    void handleCapturedChunk(const QByteArray &chunk);
    void trackVoiceActivity(const QByteArray &chunk);
    void playAudioChunk(const QString &base64);
    // Milliseconds until the queued model audio has played; negative once it has.
    [[nodiscard]] qint64 playbackRestMs() const;
    void armTurnEndWatchdog();
    void handleTurnEnd(const QString &reason);
    void enableMicrophoneAfterTurn();
    void completeUserTurn();
    void flushUserTranscript();
    void flushAiTranscript();
    QCoro::Task<> logSessionUsage();
    void setConnectionState(ConnectionState state);
    void setMicrophoneEnabled(bool enabled);
    void setSpeaking(bool speaking);
    void setVoiceActive(bool active);
    void setSuggestions(QStringList suggestions);
    void setTips(QList<TutorTip> tips);
    void setSpeechScore(std::optional<SpeechScore> score);

    ITutorRepository &_repository;
    ILearningProgressService &_progress;
    std::function<std::optional<QString>()> _userEmail;
    ITutorAudio &_audio;
    ITutorConnection &_connection;
    QUrl _liveService;
    const Clock &_clock;
    TimerSource &_timers;
    RandomSource *_random;

    std::optional<TutorSessionArguments> _sessionArgs;
    bool _sessionReady = false;
    bool _disposed = false;
    bool _setupEverSucceeded = false;
    // The number of the link whose frames, error and end count; 0 when none does. A link
    // that failed to open, or that a reconnection replaced, is retired, so nothing late from
    // it acts on the session.
    quint64 _link = 0;
    std::shared_ptr<SetupWait> _setupWait;
    std::optional<DateTime> _setupCompletedAt;
    QList<std::pair<QString, DateTime>> _recentServerFrames;
    std::optional<QString> _resumptionHandle;
    std::optional<QString> _failedResumptionHandle;
    int _reconnectAttempts = 0;
    // Moves on at every connect and disconnect, so a reconnect attempt that waited across
    // either gives up instead of acting on a session that is no longer its own.
    quint64 _sessionGeneration = 0;
    std::unique_ptr<ScheduledCall> _reconnectTimer;
    std::unique_ptr<ScheduledCall> _keepaliveTimer;
    std::unique_ptr<ScheduledCall> _healthCheckTimer;
    std::optional<QString> _reconnectStatus;
    DateTime _lastSendAt;
    DateTime _lastServerMessageAt;
    bool _micActive = false;
    // The capture function is installed: a re-enable after a turn sets `_micActive` without
    // installing it, so the microphone's start must not take that flag for a running stream.
    bool _captureInstalled = false;
    bool _modelResponding = false;
    // The last value published on the voice indicator; the tracker holds its own.
    bool _voiceActive = false;
    VoiceActivityTracker _voice;
    int _sentChunks = 0;
    DateTime _playbackEndsAt;
    int _modelChunkCount = 0;
    std::unique_ptr<ScheduledCall> _kickStart;
    std::unique_ptr<ScheduledCall> _turnEndWatchdog;
    std::unique_ptr<ScheduledCall> _micEnableTimer;
    std::list<std::unique_ptr<ScheduledCall>> _interruptionHolds;
    QString _userTranscriptBuffer;
    QString _aiTranscriptBuffer;
    QStringList _pendingSuggestions;
    QHash<QString, ToolHandler> _toolHandlersForTesting;
    qint64 _promptTokenCount = 0;
    qint64 _candidatesTokenCount = 0;

    ConnectionState _connectionState = ConnectionState::Idle;
    QString _lastTranscript;
    QString _lastUserTranscript;
    QStringList _suggestions;
    std::optional<SpeechScore> _speechScore;
    QList<TutorTip> _tips;
    bool _microphoneEnabled = false;
    bool _speaking = false;
    std::optional<SessionOutcome> _sessionOutcome;

    Lifetime _lifetime;
};
