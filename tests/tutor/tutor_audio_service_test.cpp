#include "tutor/tutor_audio_service.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSignalSpy>

#include "support/manual_time.h"
#include "support/run_task.h"
#include "support/tutor_learner.h"
#include "support/wait_until.h"
#include "tutor/tutor_protocol.h"
#include "tutor_fakes.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kSetupComplete = uR"({"setupComplete":{}})"_s;

QString content(const QString &members) { return uR"({"serverContent":{)"_s + members + u"}}"_s; }

QString audioFrame(const QByteArray &pcm) {
    return content(
        uR"("modelTurn":{"parts":[{"inlineData":{"mimeType":"audio/pcm;rate=24000","data":")"_s +
        QString::fromLatin1(pcm.toBase64()) + uR"("}}]})"_s);
}

class TutorAudioServiceTest : public ::testing::Test {
protected:
    TutorAudioService::Ports ports() {
        return {.repository = repository,
                .progress = progress,
                .userEmail = [] { return std::optional<QString>(u"ana@example.com"_s); },
                .audio = audio,
                .connection = connection,
                .liveService = QUrl(u"wss://live.example.com"_s),
                .clock = time,
                .timers = time};
    }

    // Starts connect and lets the setup frame go out.
    StartedTask<void> startConnect(TutorSessionArguments::Fields fields = learner()) {
        auto started = startTask(service.connect(std::move(fields)));
        time.advance(TutorAudioService::kSetupPause);
        EXPECT_TRUE(waitUntil([&] { return !connection.sent.isEmpty() || started.finished(); }));
        return started;
    }

    // A session whose link is ready.
    void connectReady() {
        auto started = startConnect();
        connection.deliver(kSetupComplete);
        EXPECT_TRUE(waitUntil([&] { return started.finished(); }));
        EXPECT_TRUE(started.outcome->ok()) << started.outcome->errorText().toStdString();
    }

    ManualTime time;
    FakeTutorRepository repository;
    LoadingProgress progress;
    FakeTutorAudio audio;
    FakeTutorConnection connection;
    TutorAudioService service{ports()};
    QSignalSpy states{&service, &TutorAudioService::connectionStateChanged};
};

QList<ConnectionState> published(const QSignalSpy &spy) {
    QList<ConnectionState> states;
    for (const QList<QVariant> &call : spy) states.append(call.at(0).value<ConnectionState>());
    return states;
}

}  // namespace

TEST_F(TutorAudioServiceTest, LiveUrlCarriesTheEncodedTokenOnTheFixedPath) {
    const QUrl url =
        TutorAudioService::liveUrl(QUrl(u"wss://live.example.com:8443"_s), u"a+b/c=d"_s);
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              u"wss://live.example.com:8443/ws/google.ai.generativelanguage.v1alpha."
              u"GenerativeService.BidiGenerateContentConstrained?access_token=a%2Bb%2Fc%3Dd"_s);
    // Plain text travels only to a loopback host.
    EXPECT_EQ(TutorAudioService::liveUrl(QUrl(u"ws://live.example.com"_s), u"t"_s).scheme(),
              u"wss"_s);
    EXPECT_EQ(TutorAudioService::liveUrl(QUrl(u"ws://127.0.0.1:4000/tutor"_s), u""_s)
                  .toString(QUrl::FullyEncoded),
              u"ws://127.0.0.1:4000/ws/google.ai.generativelanguage.v1alpha."
              u"GenerativeService.BidiGenerateContentConstrained?access_token="_s);
}

TEST_F(TutorAudioServiceTest, WelcomeWithoutGuestTokenRaisesBeforeAnythingIsPublished) {
    auto fields = learner();
    fields.intent = u"welcome"_s;
    fields.guestId = u"g-1"_s;
    const auto outcome = runTask(service.connect(fields));
    EXPECT_TRUE(outcome.failedWith<std::invalid_argument>());
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(audio.starts, 0);
}

TEST_F(TutorAudioServiceTest, ConnectSendsSetupThenKickStartAndPublishesConnected) {
    auto started = startConnect();
    ASSERT_EQ(connection.sent, QStringList{TutorProtocol::setupFrame(std::nullopt)});
    EXPECT_EQ(connection.urls.at(0).query(QUrl::FullyEncoded), u"access_token=tok%2B%2F%3D"_s);
    EXPECT_FALSE(started.finished());
    connection.deliver(kSetupComplete);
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
    const Case cases[] = {
        {"progress", [this] { progress.fail = true; }, u"progress unavailable"_s},
        {"microphone", [this] { audio.refuseMicrophone = true; },
         u"Microphone permission denied"_s},
        {"session start", [this] { repository.failure = u"Tutor session response is null"_s; },
         u"Tutor session response is null"_s},
        {"socket", [this] { connection.refuse = true; }, u"refused"_s},
    };
    for (const Case &item : cases) {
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
    connection.deliver(kSetupComplete);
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
              u"Connection closed before setup complete (code=1008, reason=Unauthorized)"_s);
    EXPECT_EQ(service.connectionState(), ConnectionState::Error);
}

TEST_F(TutorAudioServiceTest, SetupCompleteInAFrameHidesTheRestOfIt) {
    auto started = startConnect();
    connection.deliver(
        uR"({"setupComplete":{},"serverContent":{"outputTranscription":{"text":"Hi"}}})"_s);
    ASSERT_TRUE(waitUntil([&] { return started.finished(); }));
    EXPECT_TRUE(service.sessionReady());
    EXPECT_EQ(service.aiTranscriptBuffer(), u""_s);
}

TEST_F(TutorAudioServiceTest, ResumptionUpdatesKeepOnlyUsableHandles) {
    connectReady();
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
    EXPECT_TRUE(order.isEmpty());
    EXPECT_EQ(service.userTranscriptBuffer(), u"xearly"_s);

    connection.deliver(content(uR"("inputTranscription":{"text":" <b>Ich</b>   gehe"})"_s));
    connection.deliver(content(uR"("outputTranscription":{"text":"Schön"})"_s));
    connection.deliver(content(uR"("outputTranscription":{"text":" awardXp({"})"_s));
    EXPECT_EQ(service.aiTranscriptBuffer(), u""_s);
    connection.deliver(content(uR"("outputTranscription":{"text":"Gut"})"_s));
    connection.deliver(content(uR"("outputTranscription":{"text":" so, Amount: 20"})"_s));
    connection.deliver(
        content(uR"("outputTranscription":{"text":"Sehr <emphasis>gut</emphasis>!"})"_s));
    const QByteArray pcm(4800, '\x10');
    connection.deliver(audioFrame(pcm));
    EXPECT_TRUE(service.modelResponding());
    EXPECT_EQ(speaking.size(), 1);
    EXPECT_EQ(audio.played, QList<QByteArray>{pcm});
    connection.deliver(
        content(uR"("usageMetadata":{"promptTokenCount":10,"candidatesTokenCount":5})"_s));
    connection.deliver(
        content(uR"("usageMetadata":{"promptTokenCount":30,"candidatesTokenCount":12})"_s));
    EXPECT_EQ(service.tokenCounts(), (std::pair<qint64, qint64>{30, 12}));
    connection.deliver(content(uR"("generationComplete":true)"_s));

    EXPECT_EQ(order, (QStringList{u"user:xearly Ich gehe"_s, u"ai:Sehr gut!"_s}));
    EXPECT_FALSE(service.modelResponding());
    EXPECT_FALSE(service.speaking());
    connection.deliver(content(uR"("turnComplete":true)"_s));
    EXPECT_EQ(order.size(), 2);
}

TEST_F(TutorAudioServiceTest, InterruptionReleasesTheTurnAfterTheHold) {
    connectReady();
    connection.deliver(audioFrame(QByteArray(480, '\1')));
    connection.deliver(content(uR"("interrupted":true)"_s));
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
        content(uR"("inputTranscription":{"text":"bytes"})"_s).toUtf8());
    EXPECT_EQ(service.userTranscriptBuffer(), u"bytes"_s);
    connection.deliver(u"{not json"_s);
    connection.deliver(u"[1,2]"_s);
    connection.deliver(content(uR"("modelTurn":{"parts":[{"text":"no audio"},7]})"_s));
    EXPECT_FALSE(service.modelResponding());
    EXPECT_TRUE(service.sessionReady());
}

TEST_F(TutorAudioServiceTest, MicrophoneNeedsAReadySession) {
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
    service.updateCorrectionMode(false);
    EXPECT_TRUE(connection.sent.isEmpty());
    auto fields = learner();
    fields.intent = u"welcome"_s;
    fields.guestId = u"g-1"_s;
    fields.guestToken = u"gt"_s;
    auto started = startConnect(fields);
    connection.deliver(kSetupComplete);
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
    time.advance(619ms);
    EXPECT_FALSE(drained.finished());
    time.advance(1ms);
    EXPECT_TRUE(waitUntil([&] { return drained.finished(); }));

    connection.deliver(audioFrame(QByteArray(48000 * 20, '\1')));
    auto capped = startTask(service.awaitPlaybackDrained());
    time.advance(TutorAudioService::kMaxDrainWait);
    EXPECT_TRUE(waitUntil([&] { return capped.finished(); }));
}
