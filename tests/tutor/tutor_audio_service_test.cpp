/*
 * Drives TutorAudioService through whole sessions on a scripted link and a manual clock, so that
 * deadlines can be checked to the millisecond. A test starts connect, advances past the setup
 * pause, delivers server frames as JSON text and then reads the frames sent, the signals and the
 * service's state. Deadlines pass through time.advance; waitUntil lets pending coroutines catch
 * up. Model audio is 24 kHz 16-bit mono, 48000 bytes a second, and many waits below are that
 * playing time plus a 120 ms margin. The same fixture also runs over the real audio adapter with
 * fake devices.
 */
#include "tutor/tutor_audio_service.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSignalSpy>

#include "support/manual_time.h"
#include "support/run_task.h"
#include "support/tutor_learner.h"
#include "support/wait_until.h"
#include "tutor/tutor_protocol.h"
#include "tutor_audio_io_fakes.h"
#include "tutor_fakes.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kTutorAudioServiceSetupComplete = uR"({"setupComplete":{}})"_s;

QString content(const QString &members) { return uR"({"serverContent":{)"_s + members + u"}}"_s; }

// Wraps PCM the way the server sends speech: base64 inside an inlineData part of a modelTurn. The
// service takes the playing time from the byte count: 480 bytes are 10 ms, 4800 bytes 100 ms.
QString audioFrame(const QByteArray &pcm) {
    return content(
        uR"("modelTurn":{"parts":[{"inlineData":{"mimeType":"audio/pcm;rate=24000","data":")"_s +
        QString::fromLatin1(pcm.toBase64()) + uR"("}}]})"_s);
}

// A session on scripted links and test time, whose audio path is `Audio`.
template <typename Audio>
class TutorAudioServiceLiveSessionTest : public ::testing::Test {
protected:
    // Called while the service member is being built, so the members it refers to must be declared
    // above service. The clock and the timers are the same ManualTime, which keeps timestamps and
    // timeouts in step.
    TutorAudioService::Ports ports() {
        return {.repository = repository,
                .progress = progress,
                .userEmail = [] { return std::optional<QString>(u"ana@example.com"_s); },
                .audio = audio,
                .connection = connection,
                .liveService = QUrl(u"wss://live.example.com"_s),
                .clock = time,
                .timers = time,
                .random = &random};
    }

    // Starts connect and lets the setup frame go out.
    StartedTask<void> startConnect(TutorSessionArguments::Fields fields = learner()) {
        // The coroutine stops at its setup pause until the clock passes it. The wait also ends
        // when connect has already finished, so a failed start shows at once. It looks for any
        // sent frame, so a test that connects again must clear connection.sent first or it would
        // see the old session's frames.
        auto started = startTask(service.connect(std::move(fields)));
        time.advance(TutorAudioService::kSetupPause);
        EXPECT_TRUE(waitUntil([&] { return !connection.sent.isEmpty() || started.finished(); }));
        return started;
    }

    // A session whose link is ready.
    void connectReady() {
        auto started = startConnect();
        connection.deliver(kTutorAudioServiceSetupComplete);
        EXPECT_TRUE(waitUntil([&] { return started.finished(); }));
        EXPECT_TRUE(started.outcome->ok()) << started.outcome->errorText().toStdString();
    }

    ManualTime time;
    FixedRandom random;
    FakeTutorRepository repository;
    LoadingProgress progress;
    Audio audio;
    FakeTutorConnection connection;
    TutorAudioService service{ports()};
    QSignalSpy states{&service, &TutorAudioService::connectionStateChanged};
};

class TutorAudioServiceTest : public TutorAudioServiceLiveSessionTest<FakeTutorAudio> {};

// The real audio adapter over a fake microphone and speaker.
class TutorAudioPathTest : public TutorAudioServiceLiveSessionTest<FakeDeviceAudio> {};

QList<ConnectionState> published(const QSignalSpy &spy) {
    QList<ConnectionState> states;
    for (const QList<QVariant> &call : spy) states.append(call.at(0).value<ConnectionState>());
    return states;
}

}  // namespace

TEST_F(TutorAudioServiceTest, LiveUrlCarriesTheEncodedTokenOnTheFixedPath) {
    // The token's +, / and = could be misread in a query, so they must be percent-encoded: a+b/c=d
    // becomes a%2Bb%2Fc%3Dd. The port of the base address stays.
    const QUrl url =
        TutorAudioService::liveUrl(QUrl(u"wss://live.example.com:8443"_s), u"a+b/c=d"_s);
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              u"wss://live.example.com:8443/ws/google.ai.generativelanguage.v1alpha."
              u"GenerativeService.BidiGenerateContentConstrained?access_token=a%2Bb%2Fc%3Dd"_s);
    // Plain text travels only to a loopback host.
    EXPECT_EQ(TutorAudioService::liveUrl(QUrl(u"ws://live.example.com"_s), u"t"_s).scheme(),
              u"wss"_s);
    // The base path /tutor is replaced by the fixed one, the port is kept, and an empty token
    // still leaves the parameter in place.
    EXPECT_EQ(TutorAudioService::liveUrl(QUrl(u"ws://127.0.0.1:4000/tutor"_s), u""_s)
                  .toString(QUrl::FullyEncoded),
              u"ws://127.0.0.1:4000/ws/google.ai.generativelanguage.v1alpha."
              u"GenerativeService.BidiGenerateContentConstrained?access_token="_s);
}

TEST_F(TutorAudioServiceTest, WelcomeWithoutGuestTokenRaisesBeforeAnythingIsPublished) {
    // The welcome intent with a guest id but no guest token is rejected before the Connecting
    // state is published and before the audio starts, so there is nothing to undo.
    auto fields = learner();
    fields.intent = u"welcome"_s;
    fields.guestId = u"g-1"_s;
    const auto outcome = runTask(service.connect(fields));
    EXPECT_TRUE(outcome.failedWith<std::invalid_argument>());
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(audio.starts, 0);
}

TEST_F(TutorAudioServiceTest, ConnectSendsSetupThenKickStartAndPublishesConnected) {
    // Setup must be the first frame on the link, and it goes out without a handle as this is a new
    // session. connect stays unfinished until setupComplete arrives; only then is Connected
    // published.
    auto started = startConnect();
    ASSERT_EQ(connection.sent, QStringList{TutorProtocol::setupFrame(std::nullopt)});
    EXPECT_EQ(connection.urls.at(0).query(QUrl::FullyEncoded), u"access_token=tok%2B%2F%3D"_s);
    EXPECT_FALSE(started.finished());
    connection.deliver(kTutorAudioServiceSetupComplete);
    ASSERT_TRUE(waitUntil([&] { return started.finished(); }));
    EXPECT_TRUE(started.outcome->ok());
    EXPECT_EQ(published(states), (QList{ConnectionState::Connecting, ConnectionState::Connected}));
    EXPECT_EQ(progress.loaded, QStringList{u"de"_s});

    time.advance(499ms);
    EXPECT_EQ(connection.sent.size(), 1);
    time.advance(1ms);
    EXPECT_EQ(connection.sent.last(), TutorProtocol::kickStartFrame());
}

TEST_F(TutorAudioServiceTest, NoKickStartWhileTheModelAlreadySpeaks) {
    connectReady();
    // Speech that arrives within the delay shows that the model needs no prompt, so the setup
    // frame stays the only one sent.
    connection.deliver(audioFrame(QByteArray(480, '\1')));
    time.advance(TutorAudioService::kKickStartDelay);
    EXPECT_EQ(connection.sent.size(), 1);
}

TEST_F(TutorAudioServiceTest, StartFailuresPublishErrorStopAudioAndReachTheCaller) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString message;
    };
    // Each case breaks one step of the start. All four must publish Connecting and then Error, and
    // stop the audio exactly once, even when the failure comes from the audio itself.
    const Case cases[] = {
        {"progress", [this] { progress.fail = true; }, u"progress unavailable"_s},
        {"microphone", [this] { audio.refuseMicrophone = true; },
         u"Microphone permission denied"_s},
        {"session start", [this] { repository.failure = u"Tutor session response is null"_s; },
         u"Tutor session response is null"_s},
        {"socket", [this] { connection.refuse = true; }, u"refused"_s},
    };
    for (const Case &item : cases) {
        // The fixture is shared by the cases, so the previous case's failure is lifted before the
        // next is arranged; otherwise two would be in force and the message could come from the
        // wrong one.
        progress.fail = false;
        audio.refuseMicrophone = false;
        repository.failure.reset();
        connection.refuse = false;
        states.clear();
        const int stops = audio.stops;
        item.arrange();
        const auto outcome = runTask(service.connect(learner()));
        EXPECT_EQ(outcome.errorMessage(), item.message) << item.name;
        EXPECT_EQ(published(states), (QList{ConnectionState::Connecting, ConnectionState::Error}))
            << item.name;
        EXPECT_EQ(audio.stops, stops + 1) << item.name;
        EXPECT_FALSE(service.sessionReady()) << item.name;
    }
}

TEST_F(TutorAudioServiceTest, SetupTimeoutRetiresTheLinkSoLateFramesAndItsCloseChangeNothing) {
    auto started = startConnect();
    time.advance(TutorAudioService::kSetupTimeout - 1ms);
    EXPECT_FALSE(started.finished());
    time.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return started.finished(); }));
    EXPECT_EQ(started.outcome->errorMessage(),
              u"Session setup timeout - no setupComplete received"_s);
    EXPECT_EQ(service.connectionState(), ConnectionState::Error);
    EXPECT_EQ(connection.closes, 1);

    states.clear();
    // The timed-out link is closed and no longer listened to. A late setupComplete must not make
    // the session ready, the peer's close must not publish a state, and the kick-start must not
    // follow, so the setup frame remains the only frame sent.
    connection.deliver(kTutorAudioServiceSetupComplete);
    connection.endFromPeer(1000, u""_s);
    EXPECT_FALSE(service.sessionReady());
    EXPECT_TRUE(states.isEmpty());
    time.advance(TutorAudioService::kKickStartDelay);
    EXPECT_EQ(connection.sent, QStringList{TutorProtocol::setupFrame(std::nullopt)});
}

TEST_F(TutorAudioServiceTest, CloseBeforeSetupFailsConnectWithTheCloseCode) {
    auto started = startConnect();
    connection.endFromPeer(1008, u"Unauthorized"_s);
    ASSERT_TRUE(waitUntil([&] { return started.finished(); }));
    EXPECT_EQ(started.outcome->errorMessage(),
              uR"(Connection closed before setup complete (code=1008 reason="Unauthorized"))"_s);
    EXPECT_EQ(service.connectionState(), ConnectionState::Error);
}

TEST_F(TutorAudioServiceTest, SetupCompleteInAFrameHidesTheRestOfIt) {
    auto started = startConnect();
    // A frame with setupComplete is used up by it: the transcript in the same frame is ignored, so
    // the buffer stays empty.
    connection.deliver(
        uR"({"setupComplete":{},"serverContent":{"outputTranscription":{"text":"Hi"}}})"_s);
    ASSERT_TRUE(waitUntil([&] { return started.finished(); }));
    EXPECT_TRUE(service.sessionReady());
    EXPECT_EQ(service.aiTranscriptBuffer(), u""_s);
}

TEST_F(TutorAudioServiceTest, ResumptionUpdatesKeepOnlyUsableHandles) {
    connectReady();
    // The cases build on each other. h1 is taken although resumable is absent; h2 is refused
    // because resumable is false, and an empty handle is refused too, so h1 stays until h3
    // replaces it.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {uR"({"sessionResumptionUpdate":{"newHandle":"h1"}})"_s, u"h1"_s},
        {uR"({"sessionResumptionUpdate":{"newHandle":"h2","resumable":false}})"_s, u"h1"_s},
        {uR"({"sessionResumptionUpdate":{"newHandle":""}})"_s, u"h1"_s},
        {uR"({"sessionResumptionUpdate":{"newHandle":"h3","resumable":true}})"_s, u"h3"_s},
    };
    for (const auto &[frame, handle] : cases) {
        connection.deliver(frame);
        EXPECT_EQ(service.resumptionHandle(), handle) << frame.toStdString();
    }
}

TEST_F(TutorAudioServiceTest, ScriptedModelTurnIsHandledInOrder) {
    connectReady();
    QSignalSpy speaking(&service, &TutorAudioService::speakingStatusChanged);
    QStringList order;
    QObject::connect(&service, &TutorAudioService::userTranscriptReceived,
                     [&](const QString &text) { order.append(u"user:"_s + text); });
    QObject::connect(&service, &TutorAudioService::transcriptReceived,
                     [&](const QString &text) { order.append(u"ai:"_s + text); });
    // A tool call is handed on before the frame's content is read, which is read at once.
    QObject::connect(&service, &TutorAudioService::toolCallReceived, [&](const QJsonObject &call) {
        // The buffer is recorded from inside the signal: it is still empty there, which shows that
        // the tool call goes first although the same frame also carries the text x.
        order.append(
            u"tool:"_s +
            call.value(u"functionCalls").toArray().at(0).toObject().value(u"name").toString());
        order.append(u"buffer:"_s + service.userTranscriptBuffer());
    });
    connection.deliver(
        uR"({"toolCall":{"functionCalls":[{"id":"c1","name":"awardXp","args":{}}]},)"
        uR"("serverContent":{"inputTranscription":{"text":"x"}}})"_s);
    EXPECT_EQ(order, (QStringList{u"tool:awardXp"_s, u"buffer:"_s}));
    EXPECT_EQ(service.userTranscriptBuffer(), u"x"_s);
    order.clear();

    // A turn end while the model is silent ends nothing.
    connection.deliver(content(uR"("inputTranscription":{"text":"early"},"turnComplete":true)"_s));
    // Without a turn under way turnComplete emits no transcript and clears nothing, so early is
    // added to x and both wait for the next turn.
    EXPECT_TRUE(order.isEmpty());
    EXPECT_EQ(service.userTranscriptBuffer(), u"xearly"_s);

    connection.deliver(content(uR"("inputTranscription":{"text":" <b>Ich</b>   gehe"})"_s));
    connection.deliver(content(uR"("outputTranscription":{"text":"Schön"})"_s));
    // Text that looks like a spoken tool call discards the whole transcript so far, not just its
    // own piece. Schön is lost with awardXp({ here, and Gut with the Amount text after it; only
    // Sehr gut! is left for the turn.
    connection.deliver(content(uR"("outputTranscription":{"text":" awardXp({"})"_s));
    EXPECT_EQ(service.aiTranscriptBuffer(), u""_s);
    connection.deliver(content(uR"("outputTranscription":{"text":"Gut"})"_s));
    connection.deliver(content(uR"("outputTranscription":{"text":" so, Amount: 20"})"_s));
    connection.deliver(
        content(uR"("outputTranscription":{"text":"Sehr <emphasis>gut</emphasis>!"})"_s));
    // 4800 bytes are 100 ms. With the 120 ms margin the turn must hold for 220 ms, which the clock
    // steps of 219 and 1 ms check.
    const QByteArray pcm(4800, '\x10');
    connection.deliver(audioFrame(pcm));
    EXPECT_TRUE(service.modelResponding());
    EXPECT_EQ(speaking.size(), 1);
    EXPECT_EQ(audio.played, QList<QByteArray>{pcm});
    // Usage figures are running totals: the later pair replaces the earlier one, giving 30 and 12,
    // not 40 and 17.
    connection.deliver(
        content(uR"("usageMetadata":{"promptTokenCount":10,"candidatesTokenCount":5})"_s));
    connection.deliver(
        content(uR"("usageMetadata":{"promptTokenCount":30,"candidatesTokenCount":12})"_s));
    EXPECT_EQ(service.tokenCounts(), (std::pair<qint64, qint64>{30, 12}));
    // By generationComplete both lines are out, the learner's before the model's, while the
    // model's turn itself goes on until the speech has been heard. The turnComplete that follows
    // later finds no turn and adds nothing.
    connection.deliver(content(uR"("generationComplete":true)"_s));

    EXPECT_EQ(order, (QStringList{u"user:xearly Ich gehe"_s, u"ai:Sehr gut!"_s}));
    // The turn is the model's until its 100 ms of speech and the margin have passed.
    time.advance(219ms);
    EXPECT_TRUE(service.modelResponding());
    time.advance(1ms);
    EXPECT_FALSE(service.modelResponding());
    EXPECT_FALSE(service.speaking());
    connection.deliver(content(uR"("turnComplete":true)"_s));
    EXPECT_EQ(order.size(), 2);
}

TEST_F(TutorAudioServiceTest, InterruptionReleasesTheTurnAfterTheHold) {
    connectReady();
    connection.deliver(audioFrame(QByteArray(480, '\1')));
    connection.deliver(content(uR"("interrupted":true)"_s));
    // Made after the audio, so the spy misses the start of speaking and would catch only a change
    // caused by the interruption. None comes: the turn is released, yet speaking stays true.
    QSignalSpy speaking(&service, &TutorAudioService::speakingStatusChanged);
    time.advance(TutorAudioService::kInterruptionHold - 1ms);
    EXPECT_TRUE(service.modelResponding());
    time.advance(1ms);
    EXPECT_FALSE(service.modelResponding());
    EXPECT_TRUE(speaking.isEmpty());
    EXPECT_TRUE(service.speaking());
}

TEST_F(TutorAudioServiceTest, BinaryFramesAndMalformedFramesAreHandledSafely) {
    connectReady();
    Q_EMIT connection.binaryReceived(
        connection.current, content(uR"("inputTranscription":{"text":"bytes"})"_s).toUtf8());
    EXPECT_EQ(service.userTranscriptBuffer(), u"bytes"_s);
    // Broken JSON, a JSON array and a turn whose parts hold no audio are passed over. None of them
    // may end the session or start a model turn.
    connection.deliver(u"{not json"_s);
    connection.deliver(u"[1,2]"_s);
    connection.deliver(content(uR"("modelTurn":{"parts":[{"text":"no audio"},7]})"_s));
    EXPECT_FALSE(service.modelResponding());
    EXPECT_TRUE(service.sessionReady());
}

TEST_F(TutorAudioServiceTest, MicrophoneNeedsAReadySession) {
    // Before setupComplete the service has no ready link to send to, so the start is refused with
    // an error. Once ready, it has put its own function into audio.capture, and a chunk given to
    // that goes out as an input frame at once.
    const auto early = runTask(service.startMicrophone());
    EXPECT_EQ(early.errorMessage(), u"Session is not ready"_s);
    connectReady();
    ASSERT_TRUE(runTask(service.startMicrophone()).ok());
    EXPECT_TRUE(service.microphoneEnabled());
    ASSERT_TRUE(audio.capture);
    audio.capture(QByteArray(4, '\2'));
    EXPECT_EQ(connection.sent.last(), TutorProtocol::audioInputFrame(QByteArray(4, '\2')));
}

TEST_F(TutorAudioServiceTest, DisconnectLogsUsageOnceAndPublishesDisconnected) {
    connectReady();
    connection.deliver(
        content(uR"("usageMetadata":{"promptTokenCount":30,"candidatesTokenCount":12})"_s));
    QSignalSpy turns(&service, &TutorAudioService::userTurnCompleted);
    // disconnect closes the learner's turn on the link before the session ends, and logs the last
    // reported token counts with the time of the test clock.
    ASSERT_TRUE(runTask(service.disconnect()).ok());
    EXPECT_EQ(connection.sent.last(), TutorProtocol::turnCompleteFrame());
    ASSERT_EQ(repository.usages.size(), 1);
    const TutorUsage &usage = repository.usages.first();
    EXPECT_EQ(usage.modelId, u"gemini-2.5-flash-native-audio-free"_s);
    EXPECT_EQ(usage.audioInputTokens, 30);
    EXPECT_EQ(usage.audioOutputTokens, 12);
    EXPECT_EQ(usage.userEmail, u"ana@example.com"_s);
    EXPECT_EQ(usage.timestamp, u"2026-03-07T09:00:00Z"_s);
    EXPECT_EQ(service.connectionState(), ConnectionState::Disconnected);

    const int closes = connection.closes;
    // A second disconnect closes the link and completes the user turn again, but the usage was
    // already logged and must stay a single entry.
    ASSERT_TRUE(runTask(service.disconnect()).ok());
    EXPECT_EQ(repository.usages.size(), 1);
    EXPECT_EQ(connection.closes, closes + 1);
    EXPECT_EQ(turns.size(), 2);
    EXPECT_EQ(published(states).last(), ConnectionState::Disconnected);
}

TEST_F(TutorAudioServiceTest, DisconnectWithoutUsageOrSessionLogsNothing) {
    ASSERT_TRUE(runTask(service.disconnect()).ok());
    EXPECT_EQ(service.connectionState(), ConnectionState::Disconnected);
    connectReady();
    ASSERT_TRUE(runTask(service.disconnect()).ok());
    EXPECT_TRUE(repository.usages.isEmpty());
}

TEST_F(TutorAudioServiceTest, CorrectionModeKeepsTheGuestIdentityAndNotifiesAReadySession) {
    // Without a session the change sends nothing. Later it sends a notice and rewrites the stored
    // arguments, where intent, guest id and guest token must survive, since a reconnect starts the
    // session from those arguments.
    service.updateCorrectionMode(false);
    EXPECT_TRUE(connection.sent.isEmpty());
    auto fields = learner();
    fields.intent = u"welcome"_s;
    fields.guestId = u"g-1"_s;
    fields.guestToken = u"gt"_s;
    auto started = startConnect(fields);
    connection.deliver(kTutorAudioServiceSetupComplete);
    ASSERT_TRUE(waitUntil([&] { return started.finished(); }));
    service.updateCorrectionMode(false);
    EXPECT_EQ(connection.sent.last(), TutorProtocol::correctionNoticeFrame(false));
    ASSERT_TRUE(service.sessionArguments().has_value());
    const TutorSessionArguments::Fields &kept = service.sessionArguments()->fields();
    EXPECT_FALSE(kept.correctionMode);
    EXPECT_EQ(kept.intent, u"welcome"_s);
    EXPECT_EQ(kept.guestId, u"g-1"_s);
    EXPECT_EQ(kept.guestToken, u"gt"_s);
    EXPECT_TRUE(service.sessionArguments()->isGuest());
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

TEST_F(TutorAudioServiceTest, PlaybackDrainWaitsForQueuedAudioWithinItsLimit) {
    // Nothing queued since long enough ago.
    time.advance(TutorAudioService::kDrainMargin + 1ms);
    ASSERT_TRUE(runTask(service.awaitPlaybackDrained()).ok());
    connectReady();
    connection.deliver(audioFrame(QByteArray(24000, '\1')));  // half a second
    auto drained = startTask(service.awaitPlaybackDrained());
    // 24000 of 48000 bytes a second last 500 ms; with the margin of 120 ms the wait ends at 620
    // ms.
    time.advance(619ms);
    EXPECT_FALSE(drained.finished());
    time.advance(1ms);
    EXPECT_TRUE(waitUntil([&] { return drained.finished(); }));

    // 48000 × 20 bytes are twenty seconds of speech, yet the wait must be over once kMaxDrainWait
    // has passed.
    connection.deliver(audioFrame(QByteArray(48000 * 20, '\1')));
    auto capped = startTask(service.awaitPlaybackDrained());
    time.advance(TutorAudioService::kMaxDrainWait);
    EXPECT_TRUE(waitUntil([&] { return capped.finished(); }));
}

namespace {

int keepAlives(const QStringList &sent) {
    return static_cast<int>(sent.count(TutorProtocol::keepAliveFrame()));
}

QString attemptStatus(int attempt) {
    return u"tutor.reconnectingAttempt|"_s + QString::number(attempt) + u"|5"_s;
}

}  // namespace

TEST_F(TutorAudioServiceTest, KeepAliveGoesOutOnTicksOnlyAfterTenIdleSeconds) {
    connectReady();
    time.advance(TutorAudioService::kKeepaliveInterval);
    EXPECT_EQ(keepAlives(connection.sent), 1);
    // Another frame 10 s later keeps the link busy enough for the next tick.
    time.advance(10s);
    // The notice is 5 s old at the following tick, which therefore sends nothing; one interval
    // later the idle time is long enough again.
    service.updateCorrectionMode(false);
    time.advance(5s);
    EXPECT_EQ(keepAlives(connection.sent), 1);
    time.advance(TutorAudioService::kKeepaliveInterval);
    EXPECT_EQ(keepAlives(connection.sent), 2);
    EXPECT_EQ(service.reconnectStatus(), std::nullopt);

    ASSERT_TRUE(runTask(service.disconnect()).ok());
    const int sent = static_cast<int>(connection.sent.size());
    // Five minutes after the disconnect no frame has been added, so the session's timers must have
    // ended with it.
    time.advance(5min);
    EXPECT_EQ(connection.sent.size(), sent);
}

TEST_F(TutorAudioServiceTest, ModelSilenceOfMoreThanSixtySecondsStartsAReconnect) {
    // The health ticks come 30, 60 and 90 s after setup; the last frame is 60 or 61 s old at
    // the third. The quiet case comes first: a reconnect status outlives its session.
    const std::pair<std::chrono::milliseconds, std::optional<QString>> cases[] = {
        {30s, std::nullopt},
        {29s, attemptStatus(1)},
    };
    for (const auto &[lastFrameAt, status] : cases) {
        connection.sent.clear();
        connectReady();
        time.advance(lastFrameAt);
        // An empty update counts as a sign of life without bringing a handle or starting a turn.
        // Sent at 30 s it is 60 s old at the 90 s tick, which is still allowed; at 29 s it is 61 s
        // old and a reconnect begins.
        connection.deliver(uR"({"sessionResumptionUpdate":{}})"_s);
        time.advance(90s - lastFrameAt);
        EXPECT_EQ(service.reconnectStatus(), status) << lastFrameAt.count();
        ASSERT_TRUE(runTask(service.disconnect()).ok());
    }
}

TEST_F(TutorAudioServiceTest, AFailedSendStartsOneReconnectAfterItsJitteredDelay) {
    random.value = 0.0;
    connectReady();
    // A closed link makes the next send fail, and that failure alone takes the session out of its
    // ready state. The second change finds a reconnect already pending: it must not schedule
    // another or raise the attempt number, but its value is kept and used by the session that the
    // attempt starts.
    connection.open = false;
    service.updateCorrectionMode(false);
    EXPECT_FALSE(service.sessionReady());
    EXPECT_EQ(service.reconnectStatus(), attemptStatus(1));
    EXPECT_EQ(service.connectionState(), ConnectionState::Connecting);
    service.updateCorrectionMode(true);
    EXPECT_EQ(service.reconnectStatus(), attemptStatus(1));

    // 1 s less half a second of jitter.
    time.advance(499ms);
    EXPECT_EQ(connection.urls.size(), 1);
    time.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return connection.urls.size() == 2; }));
    EXPECT_EQ(repository.started.size(), 2);
    EXPECT_TRUE(repository.started.last().fields().correctionMode);
    time.advance(TutorAudioService::kSetupPause);
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

// One way for an established link to end, and the tally it leaves. A handle survives one failure
// and is dropped at the second. A 1011 after 3 s is the first failure, and the failed attempt that
// follows is the second; a normal code, or a 1011 after 10 s, adds none, so the failed attempt is
// only the first.
struct LinkEnding {
    const char *name;
    int code;
    std::chrono::milliseconds afterSetup;
    // Whether this ending counts as a failure of the held resumption handle.
    bool failsHandle;
};

class LinkEndingTest : public TutorAudioServiceTest,
                       public ::testing::WithParamInterface<LinkEnding> {
protected:
    // Lets the pending attempt open its link and send the setup frame.
    void runAttempt(std::chrono::milliseconds delay) {
        // The counts are taken before each step of the clock, so the waits look for exactly one
        // new link and one new setup frame. A failed ASSERT leaves this helper only, not the test.
        const qsizetype urls = connection.urls.size();
        time.advance(delay);
        ASSERT_TRUE(waitUntil([&] { return connection.urls.size() == urls + 1; }));
        const qsizetype sent = connection.sent.size();
        time.advance(TutorAudioService::kSetupPause);
        ASSERT_TRUE(waitUntil([&] { return connection.sent.size() == sent + 1; }));
    }
};

TEST_P(LinkEndingTest, ReconnectsAndResumesOrDropsTheHandle) {
    const LinkEnding &ending = GetParam();
    connectReady();
    ASSERT_TRUE(runTask(service.startMicrophone()).ok());
    connection.deliver(uR"({"sessionResumptionUpdate":{"newHandle":"h1"}})"_s);
    // The model keeps talking, so the health check stays quiet.
    for (auto left = ending.afterSetup; left > 0ms; left -= 20s) {
        // An hour is walked in 180 steps of 20 s, far below the minute of silence that would start
        // a reconnect of its own; 3 s take a single step. A false turnComplete counts as traffic
        // but ends no turn.
        time.advance(std::min<std::chrono::milliseconds>(left, 20s));
        connection.deliver(content(uR"("turnComplete":false)"_s));
    }
    connection.endFromPeer(ending.code, u"bye"_s);
    EXPECT_EQ(service.connectionState(), ConnectionState::Connecting);
    EXPECT_EQ(service.reconnectStatus(), attemptStatus(1));

    // The first attempt resumes with the handle; its link ends before setupComplete, which
    // counts against the handle too.
    runAttempt(1s);
    EXPECT_EQ(repository.started.size(), 2);
    EXPECT_EQ(connection.sent.last(), TutorProtocol::setupFrame(u"h1"_s));
    connection.endFromPeer(1011, u""_s);
    ASSERT_TRUE(waitUntil([&] { return service.reconnectStatus() == attemptStatus(2); }));
    const std::optional<QString> kept =
        ending.failsHandle ? std::nullopt : std::optional<QString>(u"h1"_s);
    EXPECT_EQ(service.resumptionHandle(), kept);

    runAttempt(2s);
    EXPECT_EQ(connection.sent.last(), TutorProtocol::setupFrame(kept));
    connection.deliver(kTutorAudioServiceSetupComplete);
    ASSERT_TRUE(waitUntil([&] { return service.connectionState() == ConnectionState::Connected; }));
    // The reconnect brings the microphone back by itself; the test does not call startMicrophone
    // again.
    ASSERT_TRUE(waitUntil([&] { return service.microphoneEnabled(); }));
    EXPECT_EQ(service.reconnectStatus(), std::nullopt);
    // A fresh conversation is greeted again; a resumed one is not.
    const qsizetype sent = connection.sent.size();
    time.advance(TutorAudioService::kKickStartDelay);
    EXPECT_EQ(connection.sent.size(), ending.failsHandle ? sent + 1 : sent);
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

INSTANTIATE_TEST_SUITE_P(Endings, LinkEndingTest,
                         ::testing::Values(LinkEnding{"normal1000AnHourOn", 1000, 1h, false},
                                           LinkEnding{"normal1005Early", 1005, 3s, false},
                                           LinkEnding{"abnormal1011Early", 1011, 3s, true},
                                           LinkEnding{"abnormal1011Late", 1011, 10s, false}),
                         [](const ::testing::TestParamInfo<LinkEnding> &info) {
                             return info.param.name;
                         });

TEST_F(TutorAudioServiceTest, FiveFailedAttemptsEndInReconnectFailed) {
    connectReady();
    QStringList statuses;
    QObject::connect(
        &service, &TutorAudioService::reconnectStatusChanged,
        [&](const std::optional<QString> &status) { statuses.append(status.value_or(u"none"_s)); });
    connection.endFromPeer(1011, u""_s);
    connection.refuse = true;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        // Step n moves the clock n seconds, enough for the nth attempt to become due. After the
        // fifth refusal no sixth is scheduled and the status turns into the final failure.
        time.advance(std::chrono::seconds(attempt));
        const QString next = attempt < 5 ? attemptStatus(attempt + 1) : u"tutor.reconnectFailed"_s;
        ASSERT_TRUE(waitUntil([&] { return service.reconnectStatus() == next; })) << attempt;
    }
    EXPECT_EQ(statuses,
              (QStringList{attemptStatus(1), attemptStatus(2), attemptStatus(3), attemptStatus(4),
                           attemptStatus(5), u"tutor.reconnectFailed"_s}));
    EXPECT_EQ(service.connectionState(), ConnectionState::Error);
    time.advance(1min);
    // Six is the first connect plus five attempts, and each of them asked the repository for a
    // session of its own.
    EXPECT_EQ(connection.urls.size(), 6);
    EXPECT_EQ(repository.started.size(), 6);
}

TEST_F(TutorAudioServiceTest, TheEndOfAReplacedLinkAndADisconnectScheduleNothing) {
    connectReady();
    // An error retires the link and schedules one attempt; the link's own end follows.
    Q_EMIT connection.failed(connection.current, u"socket reset"_s);
    EXPECT_EQ(service.reconnectStatus(), attemptStatus(1));
    states.clear();
    // The link was retired by its error, so its own end is no news: counting it would start
    // attempt 2 for a single breakdown.
    connection.endFromPeer(1006, u""_s);
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(service.reconnectStatus(), attemptStatus(1));

    ASSERT_TRUE(runTask(service.disconnect()).ok());
    // disconnect also cancels the attempt still pending, so a minute later the first link is still
    // the only one.
    time.advance(1min);
    EXPECT_EQ(connection.urls.size(), 1);
    EXPECT_EQ(service.connectionState(), ConnectionState::Disconnected);
}

TEST_F(TutorAudioServiceTest, ALinkThatEndsBeforeAnySetupNeverReconnects) {
    auto started = startConnect();
    Q_EMIT connection.failed(connection.current, u"handshake reset"_s);
    // Reconnecting is for sessions that were once ready. Here connect itself is still waiting, so
    // the error goes to its caller and nothing is retried.
    ASSERT_TRUE(waitUntil([&] { return started.finished(); }));
    EXPECT_EQ(started.outcome->errorMessage(), u"handshake reset"_s);
    time.advance(1min);
    EXPECT_EQ(service.reconnectStatus(), std::nullopt);
    EXPECT_EQ(connection.urls.size(), 1);
    EXPECT_EQ(service.connectionState(), ConnectionState::Error);
}

TEST_F(TutorAudioServiceTest, OneFrameOfToolCallsIsAnsweredInOneResponseInCallOrder) {
    connectReady();
    QList<XpAward> awards;
    QObject::connect(&service, &TutorAudioService::xpAwardReceived,
                     [&](const XpAward &award) { awards.append(award); });
    QSignalSpy handoffs(&service, &TutorAudioService::handoffRequested);
    const qsizetype sent = connection.sent.size();
    // Of seven calls five are answered. The one without an id and the one without a name are left
    // out. c3 fails because its category is a number, and no tip is recorded; missing arguments or
    // a string in their place do no harm to c4, c5 and c6.
    connection.deliver(
        uR"({"toolCall":{"functionCalls":[)"
        uR"({"id":"c1","name":"awardXp","args":{"amount":7,"reason":"good"}},)"
        uR"({"name":"recordLanguageTip","args":{}},)"
        uR"({"id":"c2"},)"
        uR"({"id":"c3","name":"recordLanguageTip","args":{"category":5}},)"
        uR"({"id":"c4","name":"recordLevelProbe"},)"
        uR"({"id":"c5","name":"handoffToSignup","args":"ignored"},)"
        uR"({"id":"c6","name":"recordLevelEstimate","args":"not an object"})"
        uR"(]}})"_s);
    // One frame more, not five: the answers are gathered and sent when the last call is done. The
    // handlers finish inside deliver, so no wait is needed.
    ASSERT_EQ(connection.sent.size(), sent + 1);
    EXPECT_EQ(connection.sent.last(),
              TutorProtocol::toolResponseFrame({
                  {.id = u"c1"_s, .name = u"awardXp"_s, .ok = true},
                  {.id = u"c3"_s, .name = u"recordLanguageTip"_s, .ok = false},
                  {.id = u"c4"_s, .name = u"recordLevelProbe"_s, .ok = true},
                  {.id = u"c5"_s, .name = u"handoffToSignup"_s, .ok = true},
                  {.id = u"c6"_s, .name = u"recordLevelEstimate"_s, .ok = true},
              }));
    ASSERT_EQ(awards.size(), 1);
    // The requested 7 is cut to 5, and the timestamp comes from the test clock.
    EXPECT_EQ(awards.first(),
              (XpAward{.amount = 5, .reason = u"good"_s, .timestamp = u"2026-03-07T09:00:00Z"_s}));
    EXPECT_EQ(handoffs.size(), 1);
    EXPECT_TRUE(service.tips().isEmpty());
}

TEST_F(TutorAudioServiceTest, MalformedToolCallFramesAndUnreadySessionsSendNoResponse) {
    connectReady();
    // A wrong type spoils the whole frame: functionCalls as an object, or one id or name that is a
    // number, leaves even a well-formed neighbour unanswered. In the last frame the types are
    // right, but its only call has no id to answer to.
    const QString frames[] = {
        uR"({"toolCall":{"functionCalls":{"id":"c1","name":"awardXp"}}})"_s,
        uR"({"toolCall":{"functionCalls":[{"id":"c1","name":"awardXp"},{"id":"c2","name":7}]}})"_s,
        uR"({"toolCall":{"functionCalls":[{"id":2,"name":"awardXp"}]}})"_s,
        uR"({"toolCall":{}})"_s,
        uR"({"toolCall":{"functionCalls":[{"name":"awardXp"}]}})"_s,
    };
    const qsizetype sent = connection.sent.size();
    for (const QString &frame : frames) connection.deliver(frame);
    EXPECT_EQ(connection.sent.size(), sent);

    // A call on a link that is no longer ready is still handled; its answer is lost.
    connection.open = false;
    service.updateCorrectionMode(false);
    ASSERT_FALSE(service.sessionReady());
    connection.deliver(
        uR"({"toolCall":{"functionCalls":[{"id":"c1","name":"recordSpeechScore",)"
        uR"("args":{"score":87.5}}]}})"_s);
    ASSERT_TRUE(service.speechScore().has_value());
    // 87.5 is rounded to 88; the handler has run although no answer could be sent.
    EXPECT_EQ(service.speechScore()->pronunciationScore, 88);
    EXPECT_EQ(connection.sent.size(), sent);
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

TEST_F(TutorAudioServiceTest, ToolCallsFeedTipsOutcomesAndTheSuggestionsOfTheTurnEnd) {
    connectReady();
    ASSERT_TRUE(runTask(service.startMicrophone()).ok());
    QList<Encouragement> encouragements;
    QObject::connect(&service, &TutorAudioService::encouragementReceived,
                     [&](const Encouragement &item) { encouragements.append(item); });
    QSignalSpy estimates(&service, &TutorAudioService::levelEstimateReceived);
    connection.deliver(audioFrame(QByteArray(480, '\1')));
    // Call b gives its values under arguments instead of args, and both spellings are read. Markup
    // is stripped from the suggestions, so the second one becomes plain Nein.
    connection.deliver(
        uR"({"toolCall":{"functionCalls":[)"
        uR"({"id":"a","name":"recordLanguageTip","args":{"category":"vocabulary"}},)"
        uR"({"id":"b","name":"recordLanguageTip","arguments":{"explanation":"Dativ"}},)"
        uR"({"id":"c","name":"provideSuggestions","args":{"suggestions":["Ja","<b>Nein</b>"]}},)"
        uR"({"id":"d","name":"recordSessionOutcome","args":{"goalMet":"partial"}},)"
        uR"({"id":"e","name":"showEncouragement","args":{"text":"Weiter so!"}},)"
        uR"({"id":"f","name":"recordLevelEstimate","args":{"cefrBand":"A2","confidence":"low"}})"
        uR"(]}})"_s);
    ASSERT_EQ(service.tips().size(), 2);
    EXPECT_EQ(service.tips().at(0).category, TipCategory::Vocabulary);
    EXPECT_EQ(service.tips().at(1).explanation, u"Dativ"_s);
    ASSERT_TRUE(service.sessionOutcome().has_value());
    EXPECT_EQ(service.sessionOutcome()->goalMet, SessionGoalMet::Partial);
    ASSERT_EQ(encouragements.size(), 1);
    EXPECT_EQ(encouragements.first().text, u"Weiter so!"_s);
    EXPECT_EQ(estimates.size(), 1);
    // The suggestions wait for the end of the model's turn.
    EXPECT_TRUE(service.suggestions().isEmpty());
    // turnComplete does not publish them yet: the 10 ms of speech and the 120 ms margin still have
    // to pass.
    connection.deliver(content(uR"("turnComplete":true)"_s));
    EXPECT_TRUE(service.suggestions().isEmpty());
    time.advance(TutorAudioService::kDrainMargin + 10ms);
    EXPECT_EQ(service.suggestions(), (QStringList{u"Ja"_s, u"Nein"_s}));
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

namespace {

// 16 kHz chunks of 20 ms: one loud enough to count as voice, and silence.
const QByteArray kVoiceChunk(640, '\x40');
const QByteArray kSilentChunk(640, '\0');

// Seconds of 24 kHz model speech.
QByteArray speech(double seconds) { return QByteArray(static_cast<qsizetype>(48000 * seconds), 1); }

// Counts learner audio by the start of the frame. The keep-alive is taken out by comparison, so a
// tick during a test cannot pass for audio.
int audioFramesSent(const QStringList &sent) {
    int count = 0;
    for (const QString &frame : sent)
        if (frame.startsWith(u"{\"realtimeInput\""_s) && frame != TutorProtocol::keepAliveFrame())
            count += 1;
    return count;
}

}  // namespace

TEST_F(TutorAudioServiceTest, LearnerAudioIsSentOnlyInTheLearnersTurn) {
    connectReady();
    ASSERT_TRUE(runTask(service.startMicrophone()).ok());
    audio.capture(kVoiceChunk);
    EXPECT_EQ(audioFramesSent(connection.sent), 1);

    // The model speaks for one second: the learner's audio is held back until it has been
    // heard, whatever the server says about the end of its turn.
    connection.deliver(audioFrame(speech(1.0)));
    // Three chunks fall into the model's turn: at 0, at 500 and at 1119 ms. They are dropped, not
    // queued, so the count stays at 1 and the chunk at 1120 ms makes it 2.
    audio.capture(kVoiceChunk);
    time.advance(500ms);
    connection.deliver(content(uR"("turnComplete":true)"_s));
    audio.capture(kVoiceChunk);
    time.advance(619ms);
    audio.capture(kVoiceChunk);
    EXPECT_EQ(audioFramesSent(connection.sent), 1);
    time.advance(1ms);
    EXPECT_TRUE(service.microphoneEnabled());
    audio.capture(kVoiceChunk);
    EXPECT_EQ(audioFramesSent(connection.sent), 2);
    EXPECT_EQ(connection.sent.last(), TutorProtocol::audioInputFrame(kVoiceChunk));

    // Ending the learner's turn hands it to the model.
    QSignalSpy turns(&service, &TutorAudioService::userTurnCompleted);
    // stopMicrophone sends the turn's end and marks the model as responding right away, before any
    // answer has arrived.
    ASSERT_TRUE(runTask(service.stopMicrophone()).ok());
    EXPECT_EQ(connection.sent.last(), TutorProtocol::turnCompleteFrame());
    EXPECT_TRUE(service.modelResponding());
    EXPECT_EQ(turns.size(), 1);
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

TEST_F(TutorAudioServiceTest, TheMicrophoneReturnsWhenTheAnswerHasPlayedWithinThreeSeconds) {
    // From the server's turn end: the rest of the queued audio plus 120 ms, at most 3 s, at
    // once when it has long been played.
    const std::pair<double, std::chrono::milliseconds> cases[] = {
        {2.0, 2120ms},
        {5.0, 3000ms},
        {0.0, 0ms},
    };
    for (const auto &[seconds, delay] : cases) {
        connection.sent.clear();
        connectReady();
        ASSERT_TRUE(runTask(service.startMicrophone()).ok());
        // Zero seconds means speech that has long been heard: 10 ms are sent and 200 ms pass, more
        // than the 130 ms that they and the margin need. The microphone then returns within
        // turnComplete itself. For 5 s the sum would be 5120 ms, and the limit of 3000 applies.
        connection.deliver(audioFrame(seconds > 0 ? speech(seconds) : speech(0.01)));
        if (seconds == 0) time.advance(200ms);
        QSignalSpy enabled(&service, &TutorAudioService::microphoneEnabledChanged);
        connection.deliver(content(uR"("turnComplete":true)"_s));
        if (delay > 0ms) {
            time.advance(delay - 1ms);
            EXPECT_TRUE(enabled.isEmpty()) << seconds;
            time.advance(1ms);
        }
        ASSERT_EQ(enabled.size(), 1) << seconds;
        EXPECT_TRUE(enabled.first().at(0).toBool());
        EXPECT_FALSE(service.speaking());
        ASSERT_TRUE(runTask(service.disconnect()).ok());
        // Moves the clock past speech that is still queued; after the 5 s case 2 s of it are left.
        time.advance(1min);
    }
}

TEST_F(TutorAudioServiceTest, AudioDuringTheWaitKeepsTheModelsTurnGoing) {
    connectReady();
    ASSERT_TRUE(runTask(service.startMicrophone()).ok());
    connection.deliver(audioFrame(speech(1.0)));
    connection.deliver(content(uR"("turnComplete":true)"_s));
    time.advance(1s);
    // The first stretch would have released the turn at 1120 ms. New speech at 1000 ms arrives in
    // time and calls that off; it ends at 2000 ms, and with no further turnComplete the watchdog
    // is due at 2000 + 1620 = 3620 ms.
    connection.deliver(audioFrame(speech(1.0)));
    time.advance(1s);
    EXPECT_TRUE(service.modelResponding());
    // Nothing closes the second stretch but the watchdog: 1.62 s after its end.
    time.advance(1619ms);
    EXPECT_TRUE(service.modelResponding());
    time.advance(1ms);
    // The watchdog's turn end waits for nothing more: the audio has played.
    EXPECT_FALSE(service.modelResponding());
    EXPECT_TRUE(service.microphoneEnabled());
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

TEST_F(TutorAudioServiceTest, TheWatchdogEndsATurnTheModelNeverClosesWithinItsLimits) {
    // The watchdog waits for the audio's end plus 1.62 s, at most 30 s.
    const std::pair<double, std::chrono::milliseconds> cases[] = {
        {1.0, 2620ms},
        {60.0, 30000ms},
    };
    for (const auto &[seconds, delay] : cases) {
        connection.sent.clear();
        connectReady();
        QStringList transcripts;
        const auto listening =
            QObject::connect(&service, &TutorAudioService::transcriptReceived,
                             [&](const QString &text) { transcripts.append(text); });
        connection.deliver(content(uR"("outputTranscription":{"text":"Hallo"})"_s));
        connection.deliver(audioFrame(speech(seconds)));
        // One second of speech gives 1000 + 1620 = 2620 ms; sixty seconds would give 61620 ms and
        // meet the limit of 30000 instead.
        time.advance(delay - 1ms);
        EXPECT_TRUE(transcripts.isEmpty()) << seconds;
        time.advance(1ms);
        EXPECT_EQ(transcripts, QStringList{u"Hallo"_s}) << seconds;
        // The lambda writes to a list that lives for one round only, so it is disconnected before
        // the list goes.
        QObject::disconnect(listening);
        ASSERT_TRUE(runTask(service.disconnect()).ok());
        time.advance(1min);
    }
}

TEST_F(TutorAudioServiceTest, SuggestionsArePublishedAtEachReenable) {
    connectReady();
    ASSERT_TRUE(runTask(service.startMicrophone()).ok());
    QList<QStringList> published;
    QObject::connect(&service, &TutorAudioService::suggestionsReceived,
                     [&](const QStringList &list) { published.append(list); });
    // Given during the learner's turn, they wait for the end of the next model turn.
    connection.deliver(
        uR"({"toolCall":{"functionCalls":[{"id":"s","name":"provideSuggestions",)"
        uR"("args":{"suggestions":["Ja, gern",""]}}]}})"_s);
    EXPECT_TRUE(published.isEmpty());
    for (int turn = 0; turn < 2; ++turn) {
        // 0.1 s of speech and the margin take 220 ms, so one second is ample. The first round
        // publishes the list without its empty entry; the second publishes an empty list, as the
        // suggestions were used up.
        connection.deliver(audioFrame(speech(0.1)));
        connection.deliver(content(uR"("turnComplete":true)"_s));
        time.advance(1s);
    }
    EXPECT_EQ(published, (QList<QStringList>{{u"Ja, gern"_s}, {}}));
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

TEST_F(TutorAudioServiceTest, TheVoiceIndicatorFollowsTheLearnersChunks) {
    connectReady();
    ASSERT_TRUE(runTask(service.startMicrophone()).ok());
    QList<bool> changes;
    QObject::connect(&service, &TutorAudioService::voiceActivityChanged,
                     [&](bool active) { changes.append(active); });
    QSignalSpy levels(&service, &TutorAudioService::amplitudeChanged);
    for (int index = 0; index < 3; ++index) {
        // Each chunk lasts 20 ms and the clock moves with it. Three loud ones switch the indicator
        // on once, and 70 silent ones, 1.4 s, switch it off once, while each of the 73 chunks
        // reports a level.
        time.advance(20ms);
        audio.capture(kVoiceChunk);
    }
    EXPECT_EQ(changes, QList<bool>{true});
    for (int index = 0; index < 70; ++index) {
        time.advance(20ms);
        audio.capture(kSilentChunk);
    }
    EXPECT_EQ(changes, (QList<bool>{true, false}));
    EXPECT_EQ(levels.size(), 73);
    // Each byte is 0x40, so each sample is 0x4040 = 16448, and 16448 / 32768 is about 0.502.
    EXPECT_NEAR(levels.first().at(0).toDouble(), 0x4040 / 32768.0, 1e-9);
    EXPECT_EQ(levels.last().at(0).toDouble(), 0.0);
    // Held-back chunks are not examined.
    connection.deliver(audioFrame(speech(0.5)));
    const qsizetype examined = levels.size();
    audio.capture(kVoiceChunk);
    EXPECT_EQ(levels.size(), examined);
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

TEST_F(TutorAudioServiceTest, AGreetingThatEndsBeforeTheMicrophoneStartsLeavesItStartable) {
    connectReady();
    connection.deliver(audioFrame(speech(0.1)));
    connection.deliver(content(uR"("turnComplete":true)"_s));
    time.advance(1s);
    EXPECT_TRUE(service.microphoneEnabled());
    // The turn's end re-enabled a microphone whose stream was never taken in.
    ASSERT_TRUE(runTask(service.startMicrophone()).ok());
    // microphoneEnabled was already true, so startMicrophone must not take that as proof of a
    // running stream and return early: the capture function has to be in place after this call.
    ASSERT_TRUE(audio.capture);
    audio.capture(kVoiceChunk);
    EXPECT_EQ(connection.sent.last(), TutorProtocol::audioInputFrame(kVoiceChunk));
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

TEST_F(TutorAudioServiceTest, AGreetingUnderWayWhenTheMicrophoneStartsKeepsItsWords) {
    connectReady();
    QStringList lines;
    QObject::connect(&service, &TutorAudioService::transcriptReceived,
                     [&](const QString &text) { lines.append(text); });
    connection.deliver(content(uR"("outputTranscription":{"text":"Hallo! Schön,"})"_s));
    // Starting the microphone must leave the model's transcript buffer alone, or the line would
    // lack its first half.
    ASSERT_TRUE(runTask(service.startMicrophone()).ok());
    connection.deliver(content(uR"("outputTranscription":{"text":" dich zu sehen."})"_s));
    connection.deliver(audioFrame(speech(0.1)));
    connection.deliver(content(uR"("turnComplete":true)"_s));
    EXPECT_EQ(lines, QStringList{u"Hallo! Schön, dich zu sehen."_s});
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

TEST_F(TutorAudioServiceTest, UndecodableModelAudioIsSkipped) {
    connectReady();
    // The first part cannot be decoded and is passed over alone; the second part of the same frame
    // plays and makes it a model turn. Neither part names a mimeType, which is not required.
    connection.deliver(
        content(uR"("modelTurn":{"parts":[{"inlineData":{"data":"@@not base64@@"}},)"
                uR"({"inlineData":{"data":")"_s +
                QString::fromLatin1(speech(0.1).toBase64()) + uR"("}}]})"_s));
    EXPECT_EQ(audio.played, QList<QByteArray>{speech(0.1)});
    EXPECT_TRUE(service.modelResponding());
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

TEST_F(TutorAudioServiceTest, ASocketClosedBeforeItsSetupFailsTheStartAtOnce) {
    // startConnect would step over the setup pause, so connect is started by hand and the link is
    // ended inside the pause. After the pause the start fails with the close code instead of
    // sending setup to a dead link and waiting for the timeout.
    auto started = startTask(service.connect(learner()));
    ASSERT_TRUE(waitUntil([&] { return connection.open; }));
    connection.endFromPeer(1008, u"Unauthorized"_s);
    time.advance(TutorAudioService::kSetupPause);
    ASSERT_TRUE(waitUntil([&] { return started.finished(); }));
    EXPECT_EQ(started.outcome->errorMessage(),
              uR"(Connection closed before setup complete (code=1008 reason="Unauthorized"))"_s);
    EXPECT_TRUE(connection.sent.isEmpty());
    EXPECT_EQ(service.connectionState(), ConnectionState::Error);
}

TEST_F(TutorAudioServiceTest, AReplacedLinksLateFramesErrorAndEndChangeNothing) {
    connectReady();
    connection.deliver(uR"({"sessionResumptionUpdate":{"newHandle":"h1"}})"_s);
    time.advance(20s);
    connection.endFromPeer(1011, u"broke"_s);
    // Taken before the reconnect gives current a new value; the signals below are emitted with
    // this old id.
    const quint64 replaced = connection.current;
    time.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return connection.urls.size() == 2; }));
    time.advance(TutorAudioService::kSetupPause);
    ASSERT_TRUE(
        waitUntil([&] { return connection.sent.last() == TutorProtocol::setupFrame(u"h1"_s); }));
    connection.deliver(kTutorAudioServiceSetupComplete);
    ASSERT_TRUE(waitUntil([&] { return service.microphoneEnabled(); }));
    ASSERT_NE(connection.current, replaced);

    // What the old link still says, however late, is not the new link's.
    states.clear();
    QSignalSpy statuses(&service, &TutorAudioService::reconnectStatusChanged);
    // Each signal carries the id of its link. A frame, an error and an end with the old id must
    // touch neither the transcript nor the state, and must not start a new attempt.
    Q_EMIT connection.textReceived(
        replaced, content(uR"("inputTranscription":{"text":"stale"},"interrupted":true)"_s));
    Q_EMIT connection.failed(replaced, u"late reset"_s);
    Q_EMIT connection.ended(replaced);
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_TRUE(service.sessionReady());
    EXPECT_EQ(service.userTranscriptBuffer(), u""_s);
    EXPECT_EQ(service.resumptionHandle(), u"h1"_s);
    // No stray attempt opens a third link within the minute. The current link's last frame is then
    // exactly 60 s old, which the health check still accepts.
    time.advance(1min);
    EXPECT_EQ(connection.urls.size(), 2);
    EXPECT_EQ(service.connectionState(), ConnectionState::Connected);

    // The current link is heard as before.
    connection.deliver(content(uR"("inputTranscription":{"text":"fresh"})"_s));
    EXPECT_EQ(service.userTranscriptBuffer(), u"fresh"_s);
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

namespace {

// A handler that finishes once the gate opens, and says so.
QCoro::Task<> passGate(TestGate *gate, bool *passed) {
    // Suspends until the gate is opened. Gate and flag are pointers to the test's locals, so they
    // must live until the coroutine has finished.
    co_await gate->pass();
    *passed = true;
}

}  // namespace

TEST_F(TutorAudioServiceTest, AToolCallGetsThreeSecondsAndEachFrameItsOwnAnswer) {
    connectReady();
    TestGate never;
    TestGate slow;
    bool neverPassed = false;
    bool slowPassed = false;
    service.setToolHandlerForTesting(u"recordLanguageTip"_s,
                                     [&](QJsonValue) { return passGate(&never, &neverPassed); });
    service.setToolHandlerForTesting(u"recordSpeechScore"_s,
                                     [&](QJsonValue) { return passGate(&slow, &slowPassed); });
    QSignalSpy encouragements(&service, &TutorAudioService::encouragementReceived);
    const auto answers = [&] { return connection.sent.filter(u"toolResponse"_s); };

    connection.deliver(
        uR"({"toolCall":{"functionCalls":[)"
        uR"({"id":"c1","name":"awardXp","args":{"amount":2}},)"
        uR"({"id":"c2","name":"recordLanguageTip","args":{}},)"
        uR"({"id":"c3","name":"showEncouragement","args":{"text":"Gut!"}})"
        uR"(]}})"_s);
    // A later frame's calls start while the earlier frame waits.
    connection.deliver(
        uR"({"toolCall":{"functionCalls":[{"id":"d1","name":"recordSpeechScore","args":{}}]}})"_s);
    EXPECT_TRUE(answers().isEmpty());
    // One call at a time: the third waits for the second.
    EXPECT_TRUE(encouragements.isEmpty());

    // The second frame's call is answered at 1 s, ahead of the first frame, which still waits for
    // c2. Calls run one by one within a frame, but frames do not wait for each other.
    time.advance(1s);
    slow.open();
    ASSERT_TRUE(waitUntil([&] { return answers().size() == 1; }));
    EXPECT_EQ(answers().at(0), TutorProtocol::toolResponseFrame(
                                   {{.id = u"d1"_s, .name = u"recordSpeechScore"_s, .ok = true}}));

    // 1 s has already gone, so this step ends 1 ms before the limit of 3 s; the next one reaches
    // it. c2 is then reported as failed, c3 gets its turn, and all three answers go out in call
    // order.
    time.advance(TutorAudioService::kToolCallLimit - 1s - 1ms);
    EXPECT_EQ(answers().size(), 1);
    time.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return answers().size() == 2; }));
    EXPECT_EQ(answers().at(1), TutorProtocol::toolResponseFrame({
                                   {.id = u"c1"_s, .name = u"awardXp"_s, .ok = true},
                                   {.id = u"c2"_s, .name = u"recordLanguageTip"_s, .ok = false},
                                   {.id = u"c3"_s, .name = u"showEncouragement"_s, .ok = true},
                               }));
    EXPECT_EQ(encouragements.size(), 1);

    // The handler that finally finishes changes no answer.
    never.open();
    // The abandoned handler is let go while its gate and flag still exist. Its late success
    // neither alters c2's answer nor sends another.
    ASSERT_TRUE(waitUntil([&] { return neverPassed; }));
    time.advance(1min);
    EXPECT_EQ(answers().size(), 2);
    EXPECT_TRUE(slowPassed);
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

TEST_F(TutorAudioPathTest, TurnsTakenThroughTheAdapterFollowTheTestClock) {
    connectReady();
    ASSERT_TRUE(runTask(service.startMicrophone()).ok());
    QList<QStringList> suggestions;
    QObject::connect(&service, &TutorAudioService::suggestionsReceived,
                     [&](const QStringList &list) { suggestions.append(list); });
    FakeMicrophone &microphone = audio.microphone;
    const QList<QByteArray> &played = audio.speaker.fed;

    // The learner's turn: what the microphone hears goes out.
    microphone.feed(kVoiceChunk);
    EXPECT_EQ(audioFramesSent(connection.sent), 1);

    // A second of the model's speech in five chunks: the speaker gets nothing before the
    // fifth, and the learner is not heard meanwhile.
    for (int chunk = 0; chunk < 4; ++chunk) connection.deliver(audioFrame(speech(0.2)));
    // Four chunks are held in the adapter, and the fifth releases all of them. The service counts
    // playing time from the frames' arrival, not from the speaker, so the turn ends at 1120 ms
    // just as it does without the adapter.
    EXPECT_TRUE(played.isEmpty());
    microphone.feed(kVoiceChunk);
    connection.deliver(audioFrame(speech(0.2)));
    EXPECT_EQ(played.size(), 5);
    connection.deliver(
        uR"({"toolCall":{"functionCalls":[{"id":"s","name":"provideSuggestions",)"
        uR"("args":{"suggestions":["Ja, gern"]}}]}})"_s);
    connection.deliver(content(uR"("turnComplete":true)"_s));

    // The microphone returns, with the suggestions, once the second has played.
    time.advance(1119ms);
    microphone.feed(kVoiceChunk);
    EXPECT_EQ(audioFramesSent(connection.sent), 1);
    EXPECT_TRUE(suggestions.isEmpty());
    time.advance(1ms);
    EXPECT_TRUE(service.microphoneEnabled());
    EXPECT_EQ(suggestions, QList<QStringList>{{u"Ja, gern"_s}});
    microphone.feed(kVoiceChunk);
    EXPECT_EQ(audioFramesSent(connection.sent), 2);

    // A turn that the server never closes ends 1.62 s after its half second has played, and
    // its speech goes straight to the speaker.
    connection.deliver(audioFrame(speech(0.5)));
    // The adapter holds chunks back once per session, so this single chunk passes at once and
    // makes the sixth.
    EXPECT_EQ(played.size(), 6);
    time.advance(2119ms);
    EXPECT_TRUE(service.modelResponding());
    time.advance(1ms);
    EXPECT_FALSE(service.modelResponding());
    // The second list is empty: the suggestions went out with the first turn.
    EXPECT_EQ(suggestions, (QList<QStringList>{{u"Ja, gern"_s}, {}}));
    microphone.feed(kVoiceChunk);
    EXPECT_EQ(audioFramesSent(connection.sent), 3);
    ASSERT_TRUE(runTask(service.disconnect()).ok());
    EXPECT_FALSE(audio.speaker.open);
}
