/*
 * Runs a live voice session between the learner and the model over a WebSocket link. Microphone
 * chunks go out through guardedSend; incoming frames pass through handleFrame, which feeds
 * transcripts, playback, usage counts and tool calls. _modelResponding holds the learner's audio
 * back while the model has the turn, and _sessionReady opens the link for sending after
 * setupComplete. A link lost after a successful setup is replaced through attemptReconnect. The
 * link number, the session generation and the lifetime watch keep late callbacks off newer state.
 * connect has to succeed before startMicrophone is called.
 */
#include "tutor/tutor_audio_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"
#include "core/time_limit.h"
#include "data/graphql/cloud_configuration.h"
#include "data/tutor/tutor_repository.h"
#include "roadmap/learning/learning_progress_service.h"
#include "tutor/timer_wait.h"
#include "tutor/tutor_audio_port.h"
#include "tutor/tutor_connection.h"
#include "tutor/tutor_protocol.h"
#include "tutor/tutor_tool_calls.h"
#include "tutor/unattended_task.h"
#include "tutor/voice_activity.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kTutorAudioServiceComponent = u"TutorAudio";
// 24000 samples of 2 bytes each; turns the size of a chunk into its playing time.
constexpr qint64 kOutputBytesPerSecond = 24000 * 2;
constexpr qsizetype kLoggedFrameLength = 200;
constexpr qsizetype kLoggedPayloadLength = 120;

void logTutorAudioService(const QString &message) {
    diag::print(kTutorAudioServiceComponent, message);
}

QString cut(const QString &text, qsizetype length, QStringView ellipsis) {
    return text.size() > length ? text.left(length) + ellipsis : text;
}

// Whole milliseconds, cut towards zero; negative when `to` lies before `from`.
qint64 msBetween(const DateTime &from, const DateTime &to) {
    return (to.microsecondsSinceEpoch() - from.microsecondsSinceEpoch()) / 1000;
}

QString boolText(bool value) { return value ? u"true"_s : u"false"_s; }

constexpr int kLoggedSentEvery = 100;

std::chrono::milliseconds clampedMs(qint64 value, std::chrono::milliseconds low,
                                    std::chrono::milliseconds high) {
    return std::chrono::milliseconds(std::clamp<qint64>(value, low.count(), high.count()));
}

}  // namespace

QString toString(ConnectionState state) {
    switch (state) {
        case ConnectionState::Idle:
            return u"ConnectionState.idle"_s;
        case ConnectionState::Connecting:
            return u"ConnectionState.connecting"_s;
        case ConnectionState::Connected:
            return u"ConnectionState.connected"_s;
        case ConnectionState::Disconnected:
            return u"ConnectionState.disconnected"_s;
        case ConnectionState::Error:
            return u"ConnectionState.error"_s;
    }
    return {};
}

// The wait for setupComplete on the link being opened.
struct TutorAudioService::SetupWait {
    RaceOutcome outcome;
    std::exception_ptr error;

    // The first call wins and later ones are ignored, so a time-out, a lost link and a
    // setupComplete may race freely. A null failure means success. The error is stored before the
    // outcome settles, because the waiting coroutine may resume right there and read it.
    void settle(std::exception_ptr failure) {
        if (outcome.isSettled()) return;
        error = std::move(failure);
        outcome.settle();
    }
};

// The three times start at the present moment, so the first upkeep tick measures from construction
// and the playback clock starts with nothing left to play.
TutorAudioService::TutorAudioService(Ports ports, QObject *parent)
    : QObject(parent),
      _repository(ports.repository),
      _progress(ports.progress),
      _userEmail(std::move(ports.userEmail)),
      _audio(ports.audio),
      _connection(ports.connection),
      _liveService(std::move(ports.liveService)),
      _clock(ports.clock),
      _timers(ports.timers),
      _random(ports.random),
      _lastSendAt(_clock.now()),
      _lastServerMessageAt(_clock.now()),
      _playbackEndsAt(_clock.now()) {
    // Each signal carries the number of the link it came from, which lets the handlers drop
    // whatever a replaced link still delivers.
    QObject::connect(
        &_connection, &ITutorConnection::textReceived, this,
        [this](quint64 link, const QString &text) { handleFrame(link, text.toUtf8()); });
    QObject::connect(&_connection, &ITutorConnection::binaryReceived, this,
                     [this](quint64 link, const QByteArray &bytes) { handleFrame(link, bytes); });
    QObject::connect(
        &_connection, &ITutorConnection::failed, this,
        [this](quint64 link, const QString &error) { handleLinkFailure(link, error); });
    QObject::connect(&_connection, &ITutorConnection::ended, this,
                     [this](quint64 link) { handleLinkEnd(link); });
}

TutorAudioService::~TutorAudioService() {
    // A pending setup wait resumes (and meets the ended lifetime) instead of staying
    // suspended for good.
    _lifetime.release();
    if (_setupWait) {
        // Settled from the event loop and not here, so the coroutine resumes after the destructor
        // is through. The captured shared pointer keeps the wait alive until then.
        QTimer::singleShot(
            0, [wait = _setupWait] { wait->settle(std::make_exception_ptr(ReleasedError())); });
    }
}

// Takes host and port from the configured service and sets path and query itself. The scheme
// starts as ws because isTransportAllowed judges the finished address; unless the service asked
// for ws and that check passes, it becomes wss. A token "a+b/c=" ends up in the query as
// "a%2Bb%2Fc%3D".
QUrl TutorAudioService::liveUrl(const QUrl &service, const QString &token) {
    QUrl url;
    url.setScheme(u"ws"_s);
    url.setHost(service.host());
    url.setPort(service.port());
    // Plain only where the configuration asked for it and the host is loopback.
    if (service.scheme().compare(u"ws"_s, Qt::CaseInsensitive) != 0 || !isTransportAllowed(url))
        url.setScheme(u"wss"_s);
    url.setPath(TutorProtocol::kLivePath.toString());
    // Percent-encoded as a URI component and handed over as encoded text, so that no "+",
    // "/" or "=" of the token is read as anything else.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(token));
    url.setQuery(u"access_token="_s + encoded, QUrl::StrictMode);
    return url;
}

// Opens a session in a fixed order: progress, audio, the session token, then the link. A refused
// microphone therefore fails the call before a session is requested. On failure the state turns to
// Error, the audio is stopped and the first error is raised again; this path does not reconnect.
QCoro::Task<> TutorAudioService::connect(TutorSessionArguments::Fields fields) {
    const Lifetime::Watch alive = _lifetime.watch();
    TutorSessionArguments arguments(std::move(fields));
    _sessionArgs = arguments;
    // Outdates a reconnect attempt that is still suspended: it compares its own generation after
    // its waits and leaves. The timer dropped next covers an attempt that has not begun.
    _sessionGeneration += 1;
    _reconnectTimer.reset();
    _disposed = false;
    _setupEverSucceeded = false;
    _modelResponding = false;
    _voice.reset();
    _reconnectAttempts = 0;
    _promptTokenCount = 0;
    _candidatesTokenCount = 0;
    // Without a handle the setup asks for no resumption and openLink schedules the kick-start, so
    // the new conversation does not continue the former one.
    _resumptionHandle.reset();
    _failedResumptionHandle.reset();
    _sessionOutcome.reset();
    Q_EMIT sessionOutcomeReceived(_sessionOutcome);
    setTips({});
    setSpeechScore(std::nullopt);
    setConnectionState(ConnectionState::Connecting);
    std::exception_ptr failure;
    try {
        const QString targetLanguage = arguments.fields().targetLanguage;
        co_await _progress.loadProgress(targetLanguage);
        alive.check();
        co_await _audio.start();
        alive.check();
        const TutorSessionResponse response = co_await _repository.startTutorSession(arguments);
        alive.check();
        const QString token = response.token();
        co_await openLink(token);
        alive.check();
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        // Carried out of the handler, since the audio has to be stopped with a wait and a catch
        // block cannot await.
        failure = std::current_exception();
    }
    // A wait that failed because the service went with its composition fails as released:
    // nothing of the service may be touched any more.
    alive.check();
    if (!failure) {
        setConnectionState(ConnectionState::Connected);
        co_return;
    }
    logTutorAudioService(u"Failed to connect: "_s + describeException(failure));
    setConnectionState(ConnectionState::Error);
    co_await _audio.stop();
    alive.check();
    std::rethrow_exception(failure);
}

// Connects, sends the setup frame and returns once setupComplete has arrived. The wait can end in
// four ways: setupComplete, the time-out, a failure or end of the link, or a disconnect. Each way
// but the first leaves as an exception, after the link has been retired and closed. The token is
// taken by value because the coroutine outlives the caller's expression.
QCoro::Task<> TutorAudioService::openLink(QString token) {
    const Lifetime::Watch alive = _lifetime.watch();
    _setupWait.reset();
    _setupCompletedAt.reset();
    _recentServerFrames.clear();
    std::exception_ptr failure;
    try {
        if (!token.isEmpty()) diag::registerSecret(token);
        const QUrl url = liveUrl(_liveService, token);
        co_await _connection.connect(url);
        alive.check();
        // From here on frames of this link are accepted; until then isCurrentLink turns them away.
        _link = _connection.link();
        co_await waitFor(&_timers, kSetupPause);
        alive.check();
        auto wait = std::make_shared<SetupWait>();
        // Must be in place before the setup frame goes out, because handleFrame settles the wait
        // it finds here.
        _setupWait = wait;
        const QString setup = TutorProtocol::setupFrame(_resumptionHandle);
        // A socket that the service closed at once (a refused token) has ended already: the
        // wait for a setupComplete that cannot come would only run into its time-out.
        if (!_connection.send(setup)) throw closedBeforeSetup();
        // Owned by this scope, so leaving it, by success or by exception, cancels the time-out.
        // The lambda holds the wait itself and touches nothing of the service.
        const std::unique_ptr<ScheduledCall> timeout = _timers.callAfter(kSetupTimeout, [wait] {
            wait->settle(std::make_exception_ptr(
                Exception(u"Session setup timeout - no setupComplete received"_s)));
        });
        // An outcome settled before this point would never signal again, so it is tested first.
        if (!wait->outcome.isSettled()) co_await qCoro(&wait->outcome, &RaceOutcome::settled);
        alive.check();
        if (wait->error) std::rethrow_exception(wait->error);
        startKeepalive();
        // A resumed session goes on where it was; just a fresh one needs a push for the model to
        // speak first.
        if (!_resumptionHandle) {
            _kickStart = _timers.callAfter(kKickStartDelay, [this] {
                guardSlot(kTutorAudioServiceComponent, [this] { sendKickStart(); });
            });
        }
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    alive.check();
    if (!failure) co_return;
    _sessionReady = false;
    // The failed link is retired and closed: nothing it still sends, nor its close, may act
    // on the session.
    _link = 0;
    _setupWait.reset();
    co_await _connection.close();
    alive.check();
    std::rethrow_exception(failure);
}

// Does nothing if the model has begun on its own, seen by its holding the turn or by words already
// in the transcript buffer. It sends past guardedSend, so a refusal here is logged but starts no
// reconnection.
void TutorAudioService::sendKickStart() {
    _kickStart.reset();
    if (!_sessionReady || _modelResponding || !_aiTranscriptBuffer.isEmpty()) return;
    if (!_connection.send(TutorProtocol::kickStartFrame()))
        logTutorAudioService(u"The kick-start could not be sent"_s);
}

// The common way out for frames once the session is ready. It returns false when the session is
// not ready or the link refuses the frame. In the second case readiness is withdrawn before
// reconnecting, so callers that go on sending are turned away at the first line instead of
// scheduling further attempts. A frame that went out resets the idle time that keepaliveTick
// measures.
bool TutorAudioService::guardedSend(const QString &frame) {
    if (!_sessionReady) return false;
    if (!_connection.send(frame)) {
        logTutorAudioService(u"Send failed: the live link refused the frame"_s);
        _sessionReady = false;
        if (!_disposed) attemptReconnect();
        return false;
    }
    _lastSendAt = _clock.now();
    return true;
}

// Ends the session for good. The flag and the generation come first, so that nothing resumed
// during the waits below reconnects. The timers follow, then microphone, link and audio, and the
// final state is announced last.
QCoro::Task<> TutorAudioService::disconnect() {
    const Lifetime::Watch alive = _lifetime.watch();
    _disposed = true;
    _sessionGeneration += 1;
    _reconnectTimer.reset();
    stopUpkeep();
    _turnEndWatchdog.reset();
    _micEnableTimer.reset();
    _kickStart.reset();
    // Makes an openLink in progress fail at once instead of sitting out its time-out.
    if (_setupWait) _setupWait->settle(std::make_exception_ptr(Exception(u"Disconnected"_s)));
    // Comes before the link is given up, because it still sends the frame that completes the
    // learner's turn.
    co_await stopMicrophone();
    alive.check();
    // Retired before it closes, so the end it reports is ignored and this method alone announces
    // Disconnected.
    _link = 0;
    co_await _connection.close();
    alive.check();
    co_await _audio.stop();
    alive.check();
    _modelChunkCount = 0;
    co_await logSessionUsage();
    alive.check();
    setTips({});
    _userTranscriptBuffer.clear();
    _aiTranscriptBuffer.clear();
    setSuggestions({});
    setVoiceActive(false);
    _sessionReady = false;
    setConnectionState(ConnectionState::Disconnected);
}

// Reports the token counts of the session under one of two model names, chosen by the mode. A
// failed report is logged and swallowed, so disconnect can finish regardless. With both counts at
// zero nothing is sent.
QCoro::Task<> TutorAudioService::logSessionUsage() {
    const Lifetime::Watch alive = _lifetime.watch();
    if (_promptTokenCount == 0 && _candidatesTokenCount == 0) {
        logTutorAudioService(u"No usage to log for this session"_s);
        co_return;
    }
    const bool scenario = _sessionArgs && _sessionArgs->fields().mode == u"scenario"_s;
    // Nineteen characters of an ISO time reach up to the seconds, so a time of day 09:05:07.123 is
    // reported as 09:05:07Z.
    TutorUsage usage{
        .modelId = scenario ? u"gemini-2.5-flash-native-audio-scenario"_s
                            : u"gemini-2.5-flash-native-audio-free"_s,
        .userEmail = _userEmail ? _userEmail() : std::nullopt,
        .audioInputTokens = _promptTokenCount,
        .audioOutputTokens = _candidatesTokenCount,
        .timestamp = _clock.now().toUtc().toIso8601().left(19) + u"Z"_s,
    };
    // Zeroed before the wait, so that a second disconnect meanwhile logs nothing again.
    _promptTokenCount = 0;
    _candidatesTokenCount = 0;
    try {
        co_await _repository.logTutorUsage(std::move(usage));
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        // Asked and not checked: after the service has gone even the log line is left out, and the
        // caller's own check raises the release.
        if (alive.alive())
            logTutorAudioService(u"Usage log failed: "_s +
                                 describeException(std::current_exception()));
    }
}

// Installs the capture function and opens the learner's turn. The early return needs both flags,
// because after a completed turn the function is still installed while _micActive is false; a call
// in that state installs it anew. Raises when the session is not ready.
QCoro::Task<> TutorAudioService::startMicrophone() {
    if (_micActive && _captureInstalled) {
        logTutorAudioService(u"Microphone already active"_s);
        co_return;
    }
    if (!_sessionReady) throw Exception(u"Session is not ready"_s);
    try {
        _audio.setOnAudioCaptured([this](const QByteArray &chunk) {
            guardSlot(kTutorAudioServiceComponent, [&] { handleCapturedChunk(chunk); });
        });
    } catch (...) {
        // Undone before the error leaves, so listeners do not see a microphone that captures
        // nothing.
        _micActive = false;
        setMicrophoneEnabled(false);
        throw;
    }
    _captureInstalled = true;
    _micActive = true;
    setMicrophoneEnabled(true);
    _voice.reset();
    _userTranscriptBuffer.clear();
    // The tutor's words of a turn under way (the greeting, which may start before the
    // microphone does) belong to that turn and go out at its end; the session's start and
    // every reconnection have already emptied what an earlier link left.
    setVoiceActive(false);
    co_return;
}

// Ends the learner's turn like completeUserTurn does, with its frame and its signal, and then
// removes the capture function as well.
QCoro::Task<> TutorAudioService::stopMicrophone() {
    _micActive = false;
    setMicrophoneEnabled(false);
    completeUserTurn();
    _audio.setOnAudioCaptured({});
    _captureInstalled = false;
    co_return;
}

// Hands the turn to the model. The microphone is switched off first, so no chunk follows the frame
// that closes the turn. The capture function stays installed, which lets enableMicrophoneAfterTurn
// reopen the microphone by its flag alone.
void TutorAudioService::completeUserTurn() {
    _voice.reset();
    _micActive = false;
    setMicrophoneEnabled(false);
    if (_sessionReady) guardedSend(TutorProtocol::turnCompleteFrame());
    // The turn is the model's until it has answered.
    _modelResponding = true;
    setSuggestions({});
    setVoiceActive(false);
    Q_EMIT userTurnCompleted();
}

// Chunks keep arriving during the model's turn, since the recorder is not stopped for it; they are
// dropped here before they reach the voice tracker.
void TutorAudioService::handleCapturedChunk(const QByteArray &chunk) {
    // The learner's audio is held back while the model holds the turn.
    if (!_micActive || _modelResponding) return;
    trackVoiceActivity(chunk);
    // Looked at again because trackVoiceActivity emits signals, and a receiver may have ended the
    // turn or the session meanwhile.
    if (!_sessionReady || !_micActive) return;
    if (!guardedSend(TutorProtocol::audioInputFrame(chunk))) return;
    _sentChunks += 1;
    if (_sentChunks % kLoggedSentEvery == 0)
        logTutorAudioService(u"Sent "_s + QString::number(_sentChunks) + u" microphone chunks"_s);
}

// The level goes out for each chunk, while voice activity is announced when the tracker reports a
// change.
void TutorAudioService::trackVoiceActivity(const QByteArray &chunk) {
    const VoiceActivityTracker::Reading reading = _voice.feed(chunk, _clock.now());
    Q_EMIT amplitudeChanged(reading.level);
    if (reading.changed) setVoiceActive(*reading.changed);
}

// The stored arguments are replaced even when no session is ready, so that a later reconnection
// starts with the new mode. A ready session is told at once by a notice frame. Before the first
// connect there are no arguments and the call does nothing.
void TutorAudioService::updateCorrectionMode(bool correctionMode) {
    if (!_sessionArgs) return;
    try {
        TutorSessionArguments::Fields fields = _sessionArgs->fields();
        fields.correctionMode = correctionMode;
        _sessionArgs = TutorSessionArguments(std::move(fields));
        if (_sessionReady) guardedSend(TutorProtocol::correctionNoticeFrame(correctionMode));
    } catch (const std::exception &error) {
        logTutorAudioService(u"Error updating correction mode: "_s + describeException(error));
    }
}

void TutorAudioService::clearSpeechData() {
    setSpeechScore(std::nullopt);
    setTips({});
}

// Waits until the audio handed over so far should have been heard, plus a margin, but no longer
// than kMaxDrainWait. It relies on the playback clock that playAudioChunk advances and does not
// ask the output. Audio arriving during the wait does not extend it.
QCoro::Task<> TutorAudioService::awaitPlaybackDrained() {
    const qint64 remainingMs =
        (_playbackEndsAt.microsecondsSinceEpoch() - _clock.now().microsecondsSinceEpoch()) / 1000 +
        kDrainMargin.count();
    if (remainingMs <= 0) co_return;
    const auto wait = std::min(std::chrono::milliseconds(remainingMs), kMaxDrainWait);
    co_await waitFor(&_timers, wait);
}

// Both text and binary messages end up here as UTF-8 JSON. A frame may carry several members,
// handled in the order below: setup, resumption handle, interruption, tool calls, content. An
// exception costs the rest of this frame and not the link.
void TutorAudioService::handleFrame(quint64 link, const QByteArray &utf8) {
    guardSlot(kTutorAudioServiceComponent, [&] {
        if (!isCurrentLink(link)) return;
        // Set before parsing, so even an unreadable frame counts as a sign of life for healthTick.
        _lastServerMessageAt = _clock.now();
        try {
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(utf8, &parseError);
            if (parseError.error != QJsonParseError::NoError)
                throw FormatException(u"Frame is not JSON: "_s + parseError.errorString());
            if (!document.isObject()) {
                logTutorAudioService(u"Frame is not an object: "_s +
                                     cut(QString::fromUtf8(utf8), kLoggedFrameLength, u"..."));
                return;
            }
            const QJsonObject frame = document.object();
            // An error member is logged and nothing more; the other members of the frame are still
            // read.
            if (frame.contains(u"error"_s))
                logTutorAudioService(
                    u"Model error: "_s +
                    QString::fromUtf8(
                        QJsonDocument(QJsonObject{{u"error"_s, frame.value(u"error")}})
                            .toJson(QJsonDocument::Compact)));
            // Just the member names and the time are kept, for the report at a close. The oldest
            // entries go once kRecentFrames is passed.
            _recentServerFrames.append({frame.keys().join(u','), _clock.now()});
            while (_recentServerFrames.size() > kRecentFrames) _recentServerFrames.removeFirst();

            if (frame.contains(u"setupComplete"_s)) {
                // All session state is written before the wait is settled, since openLink may
                // resume inside that call.
                _sessionReady = true;
                _setupEverSucceeded = true;
                _setupCompletedAt = _clock.now();
                _failedResumptionHandle.reset();
                if (_setupWait) _setupWait->settle(nullptr);
                return;
            }
            const QJsonValue update = frame.value(u"sessionResumptionUpdate");
            if (update.isObject()) {
                const QJsonObject object = update.toObject();
                // A handle is taken unless resumable is literally false; a missing member counts
                // as yes. The newest one replaces the former and starts with a clean failure
                // record.
                const QJsonValue handle = object.value(u"newHandle");
                if (handle.isString() && !handle.toString().isEmpty() &&
                    object.value(u"resumable") != QJsonValue(false)) {
                    _resumptionHandle = handle.toString();
                    _failedResumptionHandle.reset();
                }
            }
            const QJsonValue content = frame.value(u"serverContent");
            if (content.isObject() && content.toObject().value(u"interrupted").toBool()) {
                // The interrupted turn must not end through its old timers, so both are cancelled.
                // The learner's audio is let through again after kInterruptionHold, when the
                // callback clears _modelResponding.
                _turnEndWatchdog.reset();
                _micEnableTimer.reset();
                _modelChunkCount = 0;
                // The slot is added empty first, so the callback can capture its position and
                // remove it when it has run. Several interruptions in quick succession each keep
                // their own hold.
                _interruptionHolds.push_back(nullptr);
                const auto hold = std::prev(_interruptionHolds.end());
                *hold = _timers.callAfter(kInterruptionHold, [this, hold] {
                    _modelResponding = false;
                    _interruptionHolds.erase(hold);
                });
            }
            if (frame.contains(u"toolCall"_s)) {
                const QJsonObject toolCall = frame.value(u"toolCall").toObject();
                Q_EMIT toolCallReceived(toolCall);
                processToolCalls(frame.value(u"toolCall"));
            }
            // Reached after a tool call too, as one frame may carry both.
            if (content.isObject()) handleServerContent(content.toObject());
        } catch (const std::exception &error) {
            logTutorAudioService(u"Error handling a frame: "_s + describeException(error));
        }
    });
}

// Reads transcripts, audio and usage first and the end of the turn last, so that text and sound
// arriving in the closing frame still belong to the turn it closes.
void TutorAudioService::handleServerContent(const QJsonObject &content) {
    const QJsonValue input = content.value(u"inputTranscription");
    if (input.isObject() && input.toObject().contains(u"text"_s))
        _userTranscriptBuffer += input.toObject().value(u"text").toVariant().toString();

    const QJsonValue output = content.value(u"outputTranscription");
    if (output.isObject() && output.toObject().contains(u"text"_s)) {
        const QString piece = output.toObject().value(u"text").toVariant().toString();
        // Tested alone and joined to what is gathered, because a payload may be spread over
        // several pieces, none of which shows it by itself. When the joined text looks like one,
        // the gathered part goes as well.
        if (!TutorProtocol::looksLikeToolPayload(piece) &&
            !TutorProtocol::looksLikeToolPayload(_aiTranscriptBuffer + piece)) {
            _aiTranscriptBuffer += piece;
        } else {
            logTutorAudioService(u"Dropped a tool payload from the transcript: "_s +
                                 cut(piece, kLoggedPayloadLength, u"…"));
            _aiTranscriptBuffer.clear();
        }
    }

    const QJsonValue modelTurn = content.value(u"modelTurn");
    if (modelTurn.isObject() && modelTurn.toObject().value(u"parts").isArray()) {
        for (const QJsonValue &part : modelTurn.toObject().value(u"parts").toArray()) {
            const QJsonValue inlineData = part.toObject().value(u"inlineData");
            if (!inlineData.isObject()) continue;
            const QJsonValue data = inlineData.toObject().value(u"data");
            if (data.isNull() || data.isUndefined()) continue;
            // The first sound of a turn that the learner did not close by hand marks the model as
            // speaking.
            if (!_modelResponding) {
                _modelResponding = true;
                setSpeaking(true);
            }
            // Sound that follows a turn's end keeps the microphone shut: the pending reopening is
            // cancelled, and the watchdog that playAudioChunk arms will end the turn again.
            _micEnableTimer.reset();
            playAudioChunk(data.toString());
        }
    }

    const QJsonValue usage = content.value(u"usageMetadata");
    if (usage.isObject()) {
        const QJsonObject counts = usage.toObject();
        // Counts replace the former ones and are not added up: 120 followed by 300 leaves 300. A
        // missing member leaves its count as it was.
        if (counts.contains(u"promptTokenCount"_s))
            _promptTokenCount = counts.value(u"promptTokenCount").toInteger();
        if (counts.contains(u"candidatesTokenCount"_s))
            _candidatesTokenCount = counts.value(u"candidatesTokenCount").toInteger();
    }

    const bool turnComplete = content.value(u"turnComplete").toBool();
    const bool generationComplete = content.value(u"generationComplete").toBool();
    // Both markers may come for one turn, in separate frames. If the microphone is still waiting,
    // the second one runs handleTurnEnd again, which finds empty transcript buffers and just
    // renews the delay.
    if ((turnComplete || generationComplete) && _modelResponding)
        handleTurnEnd(u"server (turnComplete="_s + boolText(turnComplete) +
                      u" generationComplete="_s + boolText(generationComplete) + u")"_s);
}

// Decodes one chunk, advances the playback clock and passes the sound on. Decoding is strict: a
// single character outside the alphabet skips the whole chunk with a log line, and the turn goes
// on.
void TutorAudioService::playAudioChunk(const QString &base64) {
    if (_disposed) return;
    try {
        auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) throw FormatException(u"Model audio is not Base64"_s);
        const QByteArray pcm = std::move(*decoded);
        _modelChunkCount += 1;
        if (_modelChunkCount == 1)
            logTutorAudioService(u"First model audio chunk of the turn: "_s +
                                 QString::number(pcm.size()) + u" bytes"_s);
        const DateTime now = _clock.now();
        // Chunks arrive faster than they sound, so each is queued behind the one before. A chunk
        // of 9600 bytes lasts 200 ms; two arriving together move the end to 400 ms from now. If
        // the end already lies in the past, counting starts at the present.
        const DateTime start = _playbackEndsAt.isAfter(now) ? _playbackEndsAt : now;
        _playbackEndsAt = start.addMicroseconds(pcm.size() * 1'000'000 / kOutputBytesPerSecond);
        _audio.playAudio(pcm);
        // The level is capped at 1.0; a chunk shorter than one sample reports none.
        if (pcm.size() >= 2) Q_EMIT amplitudeChanged(std::min(1.0, std::sqrt(pcm16Energy(pcm))));
        armTurnEndWatchdog();
    } catch (const std::exception &error) {
        logTutorAudioService(u"Model audio chunk skipped: "_s + describeException(error));
    }
}

// Estimated playing time still ahead, in milliseconds; negative once the end has passed. Callers
// add a margin and clamp the sum.
qint64 TutorAudioService::playbackRestMs() const {
    return (_playbackEndsAt.microsecondsSinceEpoch() - _clock.now().microsecondsSinceEpoch()) /
           1000;
}

// Ends the model's turn if the server does not say so. Each chunk arms it anew, so it fires when
// no sound has followed for the remaining playing time plus margin and grace, kept between
// kMinWatchdog and kMaxWatchdog. Without it a lost end marker would leave the learner's audio held
// back.
void TutorAudioService::armTurnEndWatchdog() {
    if (_disposed) return;
    _turnEndWatchdog.reset();
    const std::chrono::milliseconds delay =
        clampedMs(playbackRestMs() + kDrainMargin.count() + kTurnEndGrace.count(), kMinWatchdog,
                  kMaxWatchdog);
    _turnEndWatchdog = _timers.callAfter(delay, [this] {
        guardSlot(kTutorAudioServiceComponent, [this] {
            if (_modelResponding && !_disposed) handleTurnEnd(u"watchdog"_s);
        });
    });
}

// Closes the model's turn on a server marker or the watchdog. _modelResponding stays true until
// the microphone reopens, so the learner's audio remains held back while the answer is still
// sounding, and the first line ignores calls that come after that.
void TutorAudioService::handleTurnEnd(const QString &reason) {
    if (!_modelResponding) return;
    logTutorAudioService(u"Model turn ended: "_s + reason);
    _turnEndWatchdog.reset();
    _micEnableTimer.reset();
    // The learner's words go out before the tutor's, in the order in which they were spoken.
    flushUserTranscript();
    flushAiTranscript();
    // The microphone comes back once the answer has been heard, so the tutor's own voice is
    // not sent back to it.
    const std::chrono::milliseconds delay = clampedMs(
        playbackRestMs() + kDrainMargin.count(), std::chrono::milliseconds(0), kMaxMicrophoneDelay);
    // A playback that ended longer ago than the margin gives a negative sum, which the clamp turns
    // into zero; then the microphone opens without a timer.
    if (delay.count() == 0) {
        enableMicrophoneAfterTurn();
        return;
    }
    _micEnableTimer = _timers.callAfter(delay, [this] {
        guardSlot(kTutorAudioServiceComponent, [this] { enableMicrophoneAfterTurn(); });
    });
}

// Gives the turn back to the learner. The voice tracker starts afresh, and suggestions buffered
// during the model's turn are published now. If none came, the empty list goes out and clears the
// old ones. The capture function is not installed here; it must still be in place from
// startMicrophone.
void TutorAudioService::enableMicrophoneAfterTurn() {
    _modelResponding = false;
    setSpeaking(false);
    _voice.reset();
    _modelChunkCount = 0;
    QStringList suggestions = std::exchange(_pendingSuggestions, {});
    setSuggestions(std::move(suggestions));
    _micActive = true;
    setMicrophoneEnabled(true);
}

// The buffer is emptied in any case, but a text that is empty after stripping is neither
// remembered nor announced.
void TutorAudioService::flushUserTranscript() {
    const QString text = TutorProtocol::stripSsml(_userTranscriptBuffer);
    _userTranscriptBuffer.clear();
    if (text.isEmpty()) return;
    _lastUserTranscript = text;
    Q_EMIT userTranscriptReceived(text);
}

void TutorAudioService::flushAiTranscript() {
    const QString text = TutorProtocol::stripSsml(_aiTranscriptBuffer);
    _aiTranscriptBuffer.clear();
    if (text.isEmpty()) return;
    _lastTranscript = text;
    Q_EMIT transcriptReceived(text);
}

// Sorts a broken link into three cases: during the opening, the error goes to openLink through the
// wait; after a setup that once succeeded, it leads to a reconnection; otherwise the state turns
// to Error. Nothing is scheduled once the session is being disconnected.
void TutorAudioService::handleLinkFailure(quint64 link, const QString &error) {
    guardSlot(kTutorAudioServiceComponent, [&] {
        if (!isCurrentLink(link)) return;
        logTutorAudioService(u"Link error: "_s + error);
        // Written before the state is changed below, so the report shows how things stood at the
        // failure.
        dumpCloseDiagnostics(u"onError"_s, error, QString());
        // While a link opens, its opening owns the failure.
        if (_setupWait && !_setupWait->outcome.isSettled()) {
            _setupWait->settle(std::make_exception_ptr(Exception(error)));
            return;
        }
        if (_disposed) return;
        // The failed link is retired, so its end that may follow schedules nothing more.
        _link = 0;
        _sessionReady = false;
        if (_setupEverSucceeded) {
            attemptReconnect();
            return;
        }
        logTutorAudioService(u"Setup never succeeded: failing without reconnecting"_s);
        setConnectionState(ConnectionState::Error);
    });
}

// Handles a link that closed. It first judges whether the resumption handle may be to blame and
// then chooses between the same outcomes as handleLinkFailure. During a disconnect it announces
// Disconnected.
void TutorAudioService::handleLinkEnd(quint64 link) {
    guardSlot(kTutorAudioServiceComponent, [&] {
        if (!isCurrentLink(link)) return;
        _link = 0;
        _sessionReady = false;
        const std::optional<int> closeCode = _connection.closeCode();
        const QString code = closeCode ? QString::number(*closeCode) : u"none"_s;
        const QString reason = _connection.closeReason().value_or(QString());
        logTutorAudioService(u"Link closed (code="_s + code + u", reason="_s + reason + u")"_s);
        dumpCloseDiagnostics(u"onDone"_s, code, reason);

        const DateTime now = _clock.now();
        const std::optional<qint64> sinceSetupMs =
            _setupCompletedAt ? std::optional<qint64>(msBetween(*_setupCompletedAt, now))
                              : std::nullopt;
        // In the WebSocket protocol 1000 is a normal closure and 1005 means that no status was
        // given. Any other code, or none at all, counts as abnormal.
        const bool abnormal = !closeCode || (*closeCode != 1000 && *closeCode != 1005);
        // Compared in whole seconds, so 4999 ms after setup counts as 4.
        const bool early = sinceSetupMs && *sinceSetupMs / 1000 < kEarlyClose.count();
        const bool neverReady = !_setupCompletedAt;
        // A handle is suspected when the link ended before setup, or abnormally soon after it. The
        // first time it is marked and tried again; when it fails while still marked, it is
        // discarded and the next opening starts a fresh session. A setupComplete or a new handle
        // in between clears the mark, so just failures without either add up.
        if (_resumptionHandle && (neverReady || (abnormal && early))) {
            const QString since = sinceSetupMs ? QString::number(*sinceSetupMs) : u"none"_s;
            if (_failedResumptionHandle == _resumptionHandle) {
                _resumptionHandle.reset();
                _failedResumptionHandle.reset();
                logTutorAudioService(
                    u"Resumption handle discarded after 2 consecutive failures (code="_s + code +
                    u", sinceSetupMs="_s + since + u", neverReady="_s + boolText(neverReady) +
                    u")"_s);
            } else {
                _failedResumptionHandle = _resumptionHandle;
                logTutorAudioService(u"Resumption handle failed once (code="_s + code +
                                     u", sinceSetupMs="_s + since + u"); it will be tried again"_s);
            }
        }

        // While a link opens, its opening owns the failure.
        if (_setupWait && !_setupWait->outcome.isSettled()) {
            // Settled after the handle has been judged, because the failed opening may lead to
            // another attempt that reads the handle.
            _setupWait->settle(std::make_exception_ptr(closedBeforeSetup()));
            return;
        }
        if (_disposed) {
            setConnectionState(ConnectionState::Disconnected);
        } else if (_setupEverSucceeded) {
            attemptReconnect();
        } else {
            logTutorAudioService(
                u"Connection closed before setup ever succeeded: failing without reconnecting"_s);
            setConnectionState(ConnectionState::Error);
        }
    });
}

// Reads the code and reason from the connection as they are at the time of the call; a missing
// code is shown as "none".
Exception TutorAudioService::closedBeforeSetup() const {
    const std::optional<int> closeCode = _connection.closeCode();
    const QString code = closeCode ? QString::number(*closeCode) : u"none"_s;
    const QString reason = _connection.closeReason().value_or(QString());
    return Exception(u"Connection closed before setup complete (code="_s + code + u" reason=\""_s +
                     reason + u"\")"_s);
}

void TutorAudioService::processToolCalls(const QJsonValue &toolCall) {
    // Started without being awaited: the frame's other members are read at once, while a
    // handler may still be at work.
    runUnattended(kTutorAudioServiceComponent, answerToolCalls(toolCall));
}

// Runs the calls of one frame one after another, in their order, and answers them together in a
// single frame. An unreadable entry ends the work without any answer, even for calls before it
// that have already run. The argument is taken by value, as this coroutine lives on after the
// frame has been handled.
QCoro::Task<> TutorAudioService::answerToolCalls(QJsonValue toolCall) {
    const Lifetime::Watch alive = _lifetime.watch();
    // The answers belong to the link that asked: one that has been replaced meanwhile takes
    // none of them.
    const quint64 link = _link;
    const QJsonValue calls = toolCall.toObject().value(u"functionCalls");
    if (calls.isUndefined() || calls.isNull()) co_return;
    if (!calls.isArray()) {
        logTutorAudioService(u"Malformed tool call frame dropped: functionCalls is not a list"_s);
        co_return;
    }
    const QJsonArray list = calls.toArray();
    QList<TutorProtocol::FunctionResponse> responses;
    for (const QJsonValue &value : list) {
        TutorToolCalls::Call call;
        try {
            call = TutorToolCalls::readCall(value);
        } catch (const std::exception &error) {
            logTutorAudioService(u"Malformed tool call frame dropped: "_s +
                                 describeException(error));
            co_return;
        }
        if (!call.name) continue;
        // An answer is matched to its call by the id, so a call without one is not even run.
        if (!call.id) {
            logTutorAudioService(u"Tool call "_s + *call.name + u" without an id dropped"_s);
            continue;
        }
        const QString name = *call.name;
        const QString id = *call.id;
        const QJsonValue arguments = call.arguments;
        // A failed handler does not stop the loop; it adds an answer with ok set to false.
        const bool ok = co_await answerToolCall(name, id, arguments);
        alive.check();
        responses.append({.id = id, .name = name, .ok = ok});
    }
    if (responses.isEmpty()) co_return;
    if (link != _link) {
        logTutorAudioService(u"Tool responses dropped: the link that asked for them has gone"_s);
        co_return;
    }
    sendToolResponse(responses);
}

namespace {

// A tool handler against its time limit.
struct ToolCallRace {
    RaceOutcome outcome;
    // With neither this nor an error set, a settled race means that the handler finished in time.
    bool timedOut = false;
    std::exception_ptr error;
};

// Waits for the handler and puts its result into the race instead of throwing, because nobody
// awaits this task. The handler and the race are held by value, so they last as long as the
// handler runs.
QCoro::Task<> settleWhenDone(QCoro::Task<> handler, std::shared_ptr<ToolCallRace> race) {
    std::exception_ptr error;
    try {
        co_await std::move(handler);
    } catch (...) {
        error = std::current_exception();
    }
    // A handler that finishes after its limit changes no answer.
    if (race->outcome.isSettled()) co_return;
    race->error = error;
    race->outcome.settle();
}

}  // namespace

// Gives true when the handler finishes within kToolCallLimit without an exception. The limit ends
// the waiting and not the handler, which may still complete later and take effect, though its
// answer has been given by then.
QCoro::Task<bool> TutorAudioService::answerToolCall(QString name, QString id,
                                                    QJsonValue arguments) {
    const Lifetime::Watch alive = _lifetime.watch();
    // Shared, since a slow handler may finish after this coroutine has returned.
    auto race = std::make_shared<ToolCallRace>();
    settleWhenDone(runToolHandler(name, arguments), race);
    // A QCoro task starts at once, so a handler that never suspends has settled the race already
    // and needs no timer.
    if (!race->outcome.isSettled()) {
        const std::unique_ptr<ScheduledCall> limit = _timers.callAfter(kToolCallLimit, [race] {
            if (race->outcome.isSettled()) return;
            race->timedOut = true;
            race->outcome.settle();
        });
        co_await qCoro(&race->outcome, &RaceOutcome::settled);
        alive.check();
    }
    if (race->timedOut) {
        logTutorAudioService(u"Tool call "_s + name + u" ("_s + id +
                             u") failed: it did not finish within "_s +
                             QString::number(kToolCallLimit.count()) + u" ms"_s);
        co_return false;
    }
    if (race->error) {
        logTutorAudioService(u"Tool call "_s + name + u" ("_s + id + u") failed: "_s +
                             describeException(race->error));
        co_return false;
    }
    co_return true;
}

void TutorAudioService::setToolHandlerForTesting(const QString &name, ToolHandler handler) {
    _toolHandlersForTesting.insert(name, std::move(handler));
}

// Prefers a handler set for testing and falls back to the built-in ones, which run to their end
// without suspending. An exception from either travels to settleWhenDone.
QCoro::Task<> TutorAudioService::runToolHandler(QString name, QJsonValue arguments) {
    const auto replaced = _toolHandlersForTesting.constFind(name);
    if (replaced != _toolHandlersForTesting.constEnd()) {
        // Copied into the coroutine, so that the function and its captures survive a change of the
        // table while the call is suspended.
        const ToolHandler handler = *replaced;
        QCoro::Task<> running = handler(arguments);
        co_await std::move(running);
        co_return;
    }
    handleToolCall(name, arguments);
}

// Carries out one named call. An exception while the arguments are read makes the call fail,
// whereas dropped content, such as an award that is not positive, and an unknown name return
// normally and are answered as done.
void TutorAudioService::handleToolCall(const QString &name, const QJsonValue &arguments) {
    // Read on demand, so a call that needs no arguments cannot fail because of them.
    const auto object = [&] {
        return TutorToolCalls::argumentObject({.id = {}, .name = name, .arguments = arguments});
    };
    const QString stamp = _clock.now().toUtcSecondsText();
    if (name == u"recordLanguageTip") {
        // Worked on as a copy: if the tip cannot be read, the list stays as it was and no signal
        // goes out.
        QList<TutorTip> tips = _tips;
        tips.append(TutorToolCalls::languageTip(object(), stamp));
        setTips(std::move(tips));
    } else if (name == u"provideSuggestions") {
        std::optional<QStringList> suggestions = TutorToolCalls::suggestions(object());
        if (!suggestions) return;
        // A later call in the same turn replaces the earlier suggestions;
        // enableMicrophoneAfterTurn publishes them.
        _pendingSuggestions = std::move(*suggestions);
        logTutorAudioService(u"Suggestions buffered until the turn ends: "_s +
                             QString::number(_pendingSuggestions.size()));
    } else if (name == u"recordSpeechScore") {
        setSpeechScore(TutorToolCalls::speechScore(object(), stamp));
    } else if (name == u"recordFluencyAssessment") {
        setSpeechScore(TutorToolCalls::fluencyAssessment(object(), stamp));
    } else if (name == u"recordSessionOutcome") {
        const QJsonObject values = object();
        logTutorAudioService(
            u"Session outcome: "_s +
            QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
        _sessionOutcome = TutorToolCalls::sessionOutcome(values);
        Q_EMIT sessionOutcomeReceived(_sessionOutcome);
    } else if (name == u"awardXp") {
        const std::optional<XpAward> award = TutorToolCalls::xpAward(object(), stamp);
        if (!award) {
            logTutorAudioService(u"XP award dropped: the amount is not positive"_s);
            return;
        }
        logTutorAudioService(u"XP award: "_s + QString::number(award->amount) + u" ("_s +
                             award->reason + u")"_s);
        Q_EMIT xpAwardReceived(*award);
    } else if (name == u"showEncouragement") {
        const std::optional<Encouragement> encouragement =
            TutorToolCalls::encouragement(object(), stamp);
        if (!encouragement) {
            logTutorAudioService(u"Encouragement dropped: its text is empty"_s);
            return;
        }
        logTutorAudioService(u"Encouragement: "_s + encouragement->text);
        Q_EMIT encouragementReceived(*encouragement);
    } else if (name == u"recordLevelEstimate") {
        // A faulty estimate is the model's mistake, not the call's failure.
        try {
            const QJsonObject values = object();
            const LevelEstimate estimate = TutorToolCalls::levelEstimate(values, _clock.now());
            const QString signals =
                TutorToolCalls::textForm(values.value(u"signals")).value_or(QString());
            // An invalid estimate is logged and not passed on, yet the model still gets a positive
            // answer.
            if (!estimate.isValid()) {
                logTutorAudioService(u"Invalid level estimate: "_s + estimate.cefrBand + u" / "_s +
                                     estimate.confidence);
                return;
            }
            logTutorAudioService(u"Level estimate: "_s + estimate.cefrBand + u" ("_s +
                                 estimate.confidence + u") "_s + signals);
            Q_EMIT levelEstimateReceived(estimate);
        } catch (const std::exception &error) {
            logTutorAudioService(u"Level estimate failed: "_s + describeException(error));
        }
    } else if (name == u"handoffToSignup") {
        Q_EMIT handoffRequested();
    }
}

// Tested here as well as in guardedSend, so the log can tell a session that was not ready from a
// link that refused the frame. A refusal also sets off the reconnection there.
void TutorAudioService::sendToolResponse(const QList<TutorProtocol::FunctionResponse> &responses) {
    if (!_sessionReady) {
        logTutorAudioService(u"Tool responses dropped: the session is not ready"_s);
        return;
    }
    if (guardedSend(TutorProtocol::toolResponseFrame(responses)))
        logTutorAudioService(u"Answered "_s + QString::number(responses.size()) + u" tool calls"_s);
    else
        logTutorAudioService(u"Tool responses could not be sent"_s);
}

// Starts two loops of one-shot timers, one for sending and one for listening. Assigning a new
// timer replaces the former, so a second start does not double them.
void TutorAudioService::startKeepalive() {
    armKeepalive();
    startHealthCheck();
}

void TutorAudioService::armKeepalive() {
    _keepaliveTimer = _timers.callAfter(kKeepaliveInterval, [this] {
        guardSlot(kTutorAudioServiceComponent, [this] {
            // Re-armed first, so that a tick which ends the upkeep cancels the next one.
            armKeepalive();
            keepaliveTick();
        });
    });
}

void TutorAudioService::startHealthCheck() {
    _healthCheckTimer = _timers.callAfter(kHealthCheckInterval, [this] {
        guardSlot(kTutorAudioServiceComponent, [this] {
            startHealthCheck();
            healthTick();
        });
    });
}

void TutorAudioService::stopUpkeep() {
    _keepaliveTimer.reset();
    _healthCheckTimer.reset();
}

// Sends a frame when nothing has gone out for kKeepaliveIdle seconds. While the learner's audio is
// streaming, guardedSend keeps the idle time short and no extra frame is needed.
void TutorAudioService::keepaliveTick() {
    if (!_sessionReady) return;
    const qint64 idleSeconds = msBetween(_lastSendAt, _clock.now()) / 1000;
    if (idleSeconds < kKeepaliveIdle.count()) return;
    logTutorAudioService(u"Keep-alive after "_s + QString::number(idleSeconds) + u" s idle"_s);
    guardedSend(TutorProtocol::keepAliveFrame());
}

// Finds a link that has gone silent without reporting an end. Whole seconds are compared and must
// exceed the limit, so silence of exactly kSilenceLimit, or a fraction of a second more, is still
// accepted.
void TutorAudioService::healthTick() {
    if (!_sessionReady) return;
    const qint64 silentSeconds = msBetween(_lastServerMessageAt, _clock.now()) / 1000;
    if (silentSeconds <= kSilenceLimit.count()) return;
    logTutorAudioService(u"No message received for "_s + QString::number(silentSeconds) +
                         u" s: the connection may be dead"_s);
    if (!_disposed) attemptReconnect();
}

// Schedules the next attempt, or gives up with Error once kMaxReconnectAttempts have been used.
// The upkeep is stopped in both cases; openLink starts it again. The count returns to zero with a
// successful reconnection or a new connect. As there is one timer, a second request replaces the
// one waiting.
void TutorAudioService::attemptReconnect() {
    stopUpkeep();
    if (_reconnectAttempts >= kMaxReconnectAttempts) {
        logTutorAudioService(u"Max reconnect attempts reached"_s);
        _reconnectTimer.reset();
        setReconnectStatus(u"tutor.reconnectFailed"_s);
        setConnectionState(ConnectionState::Error);
        return;
    }
    const int attempt = ++_reconnectAttempts;
    SystemRandomSource systemRandom;
    RandomSource &random = _random ? *_random : systemRandom;
    // The wait grows by a second per attempt and is shifted by up to half a second either way. On
    // attempt 3 a random 0.75 adds 250 ms, which makes 3250 ms.
    const auto jitter = static_cast<qint64>((random.nextDouble() - 0.5) * 1000.0);
    const std::chrono::milliseconds delay{attempt * 1000LL + jitter};
    logTutorAudioService(u"Attempting reconnect "_s + QString::number(attempt) + u"/"_s +
                         QString::number(kMaxReconnectAttempts) + u" in "_s +
                         QString::number(delay.count()) + u"ms (handle="_s +
                         (_resumptionHandle ? u"present"_s : u"none"_s) + u")"_s);
    // A text key followed by its two values, parted by "|": the second attempt gives
    // "tutor.reconnectingAttempt|2|" and then the maximum.
    setReconnectStatus(u"tutor.reconnectingAttempt|"_s + QString::number(attempt) + u"|"_s +
                       QString::number(kMaxReconnectAttempts));
    setConnectionState(ConnectionState::Connecting);
    _reconnectTimer = _timers.callAfter(delay, [this] {
        guardSlot(kTutorAudioServiceComponent, [this] {
            _reconnectTimer.reset();
            reconnectAttempt();
        });
    });
}

QCoro::Task<> TutorAudioService::reconnectAttempt() {
    // Started without being awaited: nothing may leave it.
    try {
        co_await runReconnectAttempt();
    } catch (...) {
        reportEscapedException(kTutorAudioServiceComponent, std::current_exception());
    }
}

// 0 stands for no link, so while the old one is retired nothing matches, not even a signal
// numbered 0.
bool TutorAudioService::isCurrentLink(quint64 link) const { return link != 0 && link == _link; }

// True once the session that an attempt belongs to has been disconnected or replaced by a newer
// connect. It is asked again after waits, since either can happen during them.
bool TutorAudioService::superseded(quint64 generation) const {
    return _disposed || generation != _sessionGeneration;
}

// Replaces the link: closes the old one, clears what belonged to it, requests a new session and
// opens a link with its token. The resumption handle is kept, so openLink can ask to continue the
// conversation. A failure schedules the next attempt, unless the session has been superseded.
QCoro::Task<> TutorAudioService::runReconnectAttempt() {
    const Lifetime::Watch alive = _lifetime.watch();
    // Remembered before the first wait, so a later change can be noticed.
    const quint64 generation = _sessionGeneration;
    // The old link is retired before it closes: its end must not schedule another attempt.
    _link = 0;
    try {
        co_await _connection.close();
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        // A link that cannot even close is replaced all the same.
    }
    alive.check();
    if (superseded(generation)) co_return;
    _sessionReady = false;
    _setupWait.reset();
    _setupCompletedAt.reset();
    _recentServerFrames.clear();
    // A turn cut off with the old link will get no end marker, so it is dropped here; otherwise it
    // would hold back the learner's audio on the new link.
    _modelResponding = false;
    _voice.reset();
    _userTranscriptBuffer.clear();
    _aiTranscriptBuffer.clear();
    if (!_sessionArgs) co_return;
    std::exception_ptr failure;
    try {
        // Read at each attempt, so a correction mode changed in the meantime is included.
        const TutorSessionArguments arguments = *_sessionArgs;
        const TutorSessionResponse response = co_await _repository.startTutorSession(arguments);
        alive.check();
        if (superseded(generation)) co_return;
        const QString token = response.token();
        co_await openLink(token);
        alive.check();
        if (superseded(generation)) co_return;
        setConnectionState(ConnectionState::Connected);
        _reconnectAttempts = 0;
        setReconnectStatus(std::nullopt);
        _modelResponding = false;
        // Forces startMicrophone past its early return, so that the capture function is installed
        // again and the listeners are told.
        _micActive = false;
        // Returns at once in AudioIoAdapter when the audio is still running from before.
        co_await _audio.start();
        alive.check();
        co_await startMicrophone();
        alive.check();
        logTutorAudioService(u"Reconnected and restarted audio"_s);
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure of an outdated attempt is dropped, for its session has nothing left to
    // reconnect.
    if (!failure || superseded(generation)) co_return;
    logTutorAudioService(u"Reconnect attempt failed: "_s + describeException(failure));
    attemptReconnect();
}

// Writes the state around a close into one log line. The frames are listed oldest first, with
// times relative to the first one kept: frames at 100 ms and 350 ms appear as +0ms and +250ms. Of
// the resumption handle just its presence is told.
void TutorAudioService::dumpCloseDiagnostics(const QString &trigger, const QString &detail,
                                             const QString &reason) const {
    const DateTime now = _clock.now();
    const QString sinceSetup = _setupCompletedAt
                                   ? QString::number(msBetween(*_setupCompletedAt, now)) + u"ms"_s
                                   : u"never (setup did not complete)"_s;
    const QString sinceFrame =
        _recentServerFrames.isEmpty()
            ? u"no server frames ever"_s
            : QString::number(msBetween(_recentServerFrames.last().second, now)) + u"ms"_s;
    QStringList frames;
    for (const auto &[keys, at] : _recentServerFrames)
        frames.append(u"+"_s + QString::number(msBetween(_recentServerFrames.first().second, at)) +
                      u"ms:["_s + keys + u"]"_s);
    logTutorAudioService(
        u"Close diagnostics ("_s + trigger + u"): code/error="_s + detail + u" reason="_s + reason +
        u" sinceSetup="_s + sinceSetup + u" sinceLastFrame="_s + sinceFrame +
        u" modelResponding="_s + boolText(_modelResponding) + u" sessionReady="_s +
        boolText(_sessionReady) + u" micActive="_s + boolText(_micActive) +
        u" reconnectAttempts="_s + QString::number(_reconnectAttempts) + u" handle="_s +
        (_resumptionHandle ? u"present"_s : u"none"_s) + u" lastFrames="_s + frames.join(u" → "_s));
}

// Like the setters below, stores the value before emitting, so a receiver that reads it back sees
// the new one. The signal goes out even when the value is unchanged.
void TutorAudioService::setReconnectStatus(std::optional<QString> status) {
    _reconnectStatus = std::move(status);
    Q_EMIT reconnectStatusChanged(_reconnectStatus);
}

void TutorAudioService::setConnectionState(ConnectionState state) {
    _connectionState = state;
    Q_EMIT connectionStateChanged(state);
}

void TutorAudioService::setMicrophoneEnabled(bool enabled) {
    _microphoneEnabled = enabled;
    Q_EMIT microphoneEnabledChanged(enabled);
}

void TutorAudioService::setSpeaking(bool speaking) {
    _speaking = speaking;
    Q_EMIT speakingStatusChanged(speaking);
}

void TutorAudioService::setVoiceActive(bool active) {
    _voiceActive = active;
    Q_EMIT voiceActivityChanged(active);
}

void TutorAudioService::setSuggestions(QStringList suggestions) {
    _suggestions = std::move(suggestions);
    Q_EMIT suggestionsReceived(_suggestions);
}

void TutorAudioService::setTips(QList<TutorTip> tips) {
    _tips = std::move(tips);
    Q_EMIT tutorTipsChanged(_tips);
}

// An empty value clears the score and is announced like any other.
void TutorAudioService::setSpeechScore(std::optional<SpeechScore> score) {
    _speechScore = std::move(score);
    Q_EMIT speechScoreReceived(_speechScore);
}

#include "moc_tutor_audio_service.cpp"
