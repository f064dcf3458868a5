#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QtEndian>
#include <cmath>
#include <numbers>

#include "core/diagnostics.h"
#include "data/tutor/amplify_tutor_repository.h"
#include "localcloud/live/live_tutor_endpoint.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"
#include "support/tutor_learner.h"
#include "support/wait_until.h"
#include "tutor/tutor_audio_io.h"
#include "tutor/tutor_audio_service.h"
#include "tutor/tutor_connection.h"
#include "tutor_audio_io_fakes.h"
#include "tutor_fakes.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// 20 ms chunks of 16 kHz speech: a second of a 220 Hz tone, then a second of silence.
QList<QByteArray> toneBurst() {
    constexpr int kRate = 16000;
    constexpr int kChunkSamples = kRate / 50;
    QList<QByteArray> chunks;
    for (int chunk = 0; chunk < 100; ++chunk) {
        QByteArray pcm(kChunkSamples * 2, '\0');
        if (chunk < 50) {
            for (int index = 0; index < kChunkSamples; ++index) {
                const double t = static_cast<double>(chunk * kChunkSamples + index) / kRate;
                const auto sample =
                    static_cast<qint16>(8000.0 * std::sin(2.0 * std::numbers::pi * 220.0 * t));
                qToLittleEndian(sample, pcm.data() + index * 2);
            }
        }
        chunks.append(pcm);
    }
    return chunks;
}

class TutorAudioLocalCloudTest : public ::testing::Test {
protected:
    // A session whose greeting has been heard and whose microphone is back.
    void connectAndListen() {
        const auto connected = runTask(service.connect(learner()));
        ASSERT_TRUE(connected.ok()) << connected.errorText().toStdString();
        ASSERT_TRUE(runTask(service.startMicrophone()).ok());
        ASSERT_TRUE(waitUntil([&] {
            return service.lastTranscript() == localcloud::LiveTutorEndpoint::greeting(u"de"_s) &&
                   !service.modelResponding();
        }));
    }

    LocalCloudFixture cloud;
    std::unique_ptr<HttpGraphQLClient> client = cloud.makeClient(u"user-1"_s);
    AmplifyTutorRepository repository{*client};
    LoadingProgress progress;
    FakeMicrophone microphone;
    FakeSpeaker speaker;
    std::unique_ptr<AudioIoAdapter> audio = makeFakeAudioIo(microphone, speaker);
    WebSocketTutorConnection connection;
    TutorAudioService service{{.repository = repository,
                               .progress = progress,
                               .userEmail = [] { return std::optional<QString>(); },
                               .audio = *audio,
                               .connection = connection,
                               .liveService = cloud.configuration().tutorUrl}};
};

}  // namespace

TEST_F(TutorAudioLocalCloudTest, ASpokenTurnIsHeardAnsweredAndScored) {
    diag::ScopedCapture log;
    QList<XpAward> awards;
    QObject::connect(&service, &TutorAudioService::xpAwardReceived,
                     [&](const XpAward &award) { awards.append(award); });
    QSignalSpy estimates(&service, &TutorAudioService::levelEstimateReceived);
    QSignalSpy encouragements(&service, &TutorAudioService::encouragementReceived);
    connectAndListen();
    // The greeting reached the speaker through the adapter.
    EXPECT_GE(speaker.fed.size(), AudioIoAdapter::kPrebufferChunks);

    // The learner speaks and falls silent: the model's own detection ends the turn.
    for (const QByteArray &chunk : toneBurst()) microphone.feed(chunk);
    ASSERT_TRUE(waitUntil([&] {
        return service.lastTranscript() == localcloud::LiveTutorEndpoint::reply(u"de"_s);
    })) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(service.lastUserTranscript(), localcloud::LiveTutorEndpoint::heard(u"de"_s));
    ASSERT_EQ(awards.size(), 1);
    EXPECT_EQ(awards.first().amount, 2);
    EXPECT_EQ(service.tips().size(), 1);
    ASSERT_TRUE(service.speechScore().has_value());
    EXPECT_EQ(service.speechScore()->fluencyScore, 78);
    EXPECT_EQ(estimates.size(), 1);
    EXPECT_EQ(encouragements.size(), 1);
    EXPECT_TRUE(log.contains(u"Answered 7 tool calls"));
    // The suggestions come with the microphone's return.
    ASSERT_TRUE(waitUntil([&] { return !service.modelResponding(); }));
    EXPECT_EQ(service.suggestions(), (QStringList{u"Tell me more"_s, u"Why?"_s}));
    ASSERT_TRUE(runTask(service.disconnect()).ok());
    EXPECT_FALSE(speaker.open);
}

TEST_F(TutorAudioLocalCloudTest, AClose1011MidSessionIsResumedWithTheHandle) {
    diag::ScopedCapture log;
    connectAndListen();
    ASSERT_TRUE(service.resumptionHandle().has_value());
    QStringList statuses;
    QObject::connect(
        &service, &TutorAudioService::reconnectStatusChanged,
        [&](const std::optional<QString> &status) { statuses.append(status.value_or(u"none"_s)); });
    const QJsonObject steered = cloud.hook(
        u"liveTutor"_s, {{u"closeAfterMs"_s, 50}, {u"code"_s, 1011}, {u"reason"_s, u"broke"_s}});
    EXPECT_EQ(steered.value(u"sessions").toInt(), 1);
    ASSERT_TRUE(waitUntil([&] { return statuses.size() == 2; }))
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(statuses, (QStringList{u"tutor.reconnectingAttempt|1|5"_s, u"none"_s}));
    EXPECT_TRUE(log.contains(u"Link closed (code=1011, reason=broke)"));
    EXPECT_TRUE(log.contains(u"(handle=present)"));
    EXPECT_TRUE(service.microphoneEnabled());

    // The resumed conversation goes on without a second greeting.
    for (const QByteArray &chunk : toneBurst()) microphone.feed(chunk);
    ASSERT_TRUE(waitUntil(
        [&] { return service.lastTranscript() == localcloud::LiveTutorEndpoint::reply(u"de"_s); }));
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}

TEST_F(TutorAudioLocalCloudTest, RefusedTokensAndRawFramesReachTheClient) {
    cloud.hook(u"liveTutor"_s, {{u"refuseTokens"_s, 1}});
    const auto refused = runTask(service.connect(learner()));
    EXPECT_EQ(refused.errorMessage(),
              uR"(Connection closed before setup complete (code=1008 reason="Unauthorized"))"_s);
    ASSERT_TRUE(runTask(service.disconnect()).ok());

    connectAndListen();
    cloud.hook(u"liveTutor"_s,
               {{u"rawFrame"_s, uR"({"serverContent":{"inputTranscription":{"text":"raw"}}})"_s}});
    ASSERT_TRUE(waitUntil([&] { return service.userTranscriptBuffer() == u"raw"_s; }));
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}
