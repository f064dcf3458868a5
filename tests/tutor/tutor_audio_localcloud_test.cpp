/*
 * Plays whole tutor conversations between TutorAudioService and the live endpoint of a local
 * cloud, over a WebSocket link and with a faked microphone and speaker. A test connects, waits for
 * the greeting to end, then feeds learner PCM in 20 ms chunks and waits for the endpoint's fixed
 * reply. The service gets no test clock here, so progress is awaited with waitUntil while time
 * really passes. Hooks on the cloud steer the endpoint into closing a link, refusing tokens or
 * sending a raw frame.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "core/diagnostics.h"
#include "data/tutor/amplify_tutor_repository.h"
#include "localcloud/live/live_tutor_endpoint.h"
#include "localcloud/media/speech_synthesizer.h"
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

constexpr int kInputRate = localcloud::LiveTutorEndpoint::kInputSampleRate;

// A mono 16-bit WAV file of 16 kHz samples.
QByteArray wavFile(const QByteArray &pcm) {
    // The fields below fill the 44 bytes exactly and in order. For a second of tone, 32000 bytes
    // of PCM, the RIFF size is 36 + 32000 = 32036 and the data size 32000.
    QByteArray header(44, '\0');
    char *at = header.data();
    // Each value takes as many bytes as its type, so the casts and quint types at the calls fix
    // the layout; a plain int in place of quint16 would shift all that follows.
    const auto put = [&at](auto value) {
        qToLittleEndian(value, at);
        at += sizeof(value);
    };
    const auto text = [&at](const char *four) {
        std::memcpy(at, four, 4);
        at += 4;
    };
    text("RIFF");
    put(static_cast<quint32>(36 + pcm.size()));
    text("WAVE");
    text("fmt ");
    put(quint32{16});
    put(quint16{1});
    put(quint16{1});
    put(static_cast<quint32>(kInputRate));
    // Byte rate, then block align: one channel of two bytes gives 16000 × 2 = 32000 bytes a second
    // and 2 bytes a frame.
    put(static_cast<quint32>(kInputRate * 2));
    put(quint16{2});
    put(quint16{16});
    text("data");
    put(static_cast<quint32>(pcm.size()));
    return header + pcm;
}

// A second of a 220 Hz tone.
QByteArray toneWav() {
    QByteArray pcm(kInputRate * 2, '\0');
    for (int index = 0; index < kInputRate; ++index) {
        const double t = static_cast<double>(index) / kInputRate;
        // A peak of 8000 stays well inside the 32767 of a 16-bit sample, so the cast cannot
        // overflow.
        const auto sample =
            static_cast<qint16>(8000.0 * std::sin(2.0 * std::numbers::pi * 220.0 * t));
        qToLittleEndian(sample, pcm.data() + index * 2);
    }
    return wavFile(pcm);
}

// The learner's words spoken by espeak-ng into a WAV file; none without espeak-ng.
std::optional<QByteArray> spokenWav(const QString &folder) {
    localcloud::SpeechSynthesizer synthesizer(folder);
    // The spoken text is the one the endpoint reports as heard, so speech and expected transcript
    // agree.
    const localcloud::SpeechSynthesizer::Line line{
        .variant = u"m3"_s, .text = localcloud::LiveTutorEndpoint::heard(u"de"_s)};
    return synthesizer.speak(u"de"_s, {line});
}

// A WAV file as the microphone delivers it: 20 ms chunks of 16 kHz PCM, then a second of
// silence in which the learner waits for the answer.
QList<QByteArray> learnerTurn(const QByteArray &wav) {
    // 16000 / 50 × 2 = 640 bytes. The tone's 32000 bytes make 50 chunks, and the silence adds 50
    // more.
    constexpr qsizetype kChunkBytes = kInputRate / 50 * 2;
    const QByteArray pcm = localcloud::LiveTutorEndpoint::pcmAt(wav, kInputRate);
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < pcm.size(); at += kChunkBytes) {
        QByteArray chunk = pcm.mid(at, kChunkBytes);
        // mid returns a shorter piece at the end of the PCM; padding it with silence keeps each
        // chunk 20 ms long.
        chunk.resize(kChunkBytes, '\0');
        chunks.append(chunk);
    }
    for (int chunk = 0; chunk < 50; ++chunk) chunks.append(QByteArray(kChunkBytes, '\0'));
    return chunks;
}

QList<QByteArray> toneBurst() { return learnerTurn(toneWav()); }

class TutorAudioLocalCloudTest : public ::testing::Test {
protected:
    // A session whose greeting has been heard and whose microphone is back.
    void connectAndListen() {
        // ASSERT leaves only this helper when it fails; the calling test runs on.
        const auto connected = runTask(service.connect(learner()));
        ASSERT_TRUE(connected.ok()) << connected.errorText().toStdString();
        ASSERT_TRUE(runTask(service.startMicrophone()).ok());
        // The transcript alone is not enough: learner chunks are held back while the model's turn
        // lasts, so both conditions must hold before a test feeds audio.
        ASSERT_TRUE(waitUntil([&] {
            return service.lastTranscript() == localcloud::LiveTutorEndpoint::greeting(u"de"_s) &&
                   !service.modelResponding();
        }));
    }

    // The order matters: the client comes from the cloud, the repository refers to the client, and
    // the service, built last on top of them, is destroyed first.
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

// Where the learner's spoken turn comes from.
struct SpokenSource {
    const char *name;
    std::function<std::optional<QByteArray>(const QString &folder)> wav;
};

class SpokenTurnTest : public TutorAudioLocalCloudTest,
                       public ::testing::WithParamInterface<SpokenSource> {};

TEST_P(SpokenTurnTest, ASpokenTurnIsHeardAnsweredAndScored) {
    const std::optional<QByteArray> wav = GetParam().wav(cloud.dataDir());
    // Only the espeak source can come back empty; the tone is computed here.
    if (!wav) GTEST_SKIP() << "espeak-ng is not installed";
    diag::ScopedCapture log;
    // Connected before the session starts, so the counts below cover the greeting as well as the
    // answer.
    QList<XpAward> awards;
    QObject::connect(&service, &TutorAudioService::xpAwardReceived,
                     [&](const XpAward &award) { awards.append(award); });
    QSignalSpy estimates(&service, &TutorAudioService::levelEstimateReceived);
    QSignalSpy encouragements(&service, &TutorAudioService::encouragementReceived);
    connectAndListen();
    // The greeting reached the speaker through the adapter.
    EXPECT_GE(speaker.fed.size(), AudioIoAdapter::kPrebufferChunks);

    // The learner speaks and falls silent: the model's own detection ends the turn.
    for (const QByteArray &chunk : learnerTurn(*wav)) microphone.feed(chunk);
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

INSTANTIATE_TEST_SUITE_P(
    Sources, SpokenTurnTest,
    ::testing::Values(SpokenSource{"tone", [](const QString &) { return toneWav(); }},
                      SpokenSource{"espeakSpeech", spokenWav}),
    [](const ::testing::TestParamInfo<SpokenSource> &info) { return info.param.name; });

TEST_F(TutorAudioLocalCloudTest, AClose1011MidSessionIsResumedWithTheHandle) {
    diag::ScopedCapture log;
    connectAndListen();
    ASSERT_TRUE(service.resumptionHandle().has_value());
    QStringList statuses;
    QObject::connect(
        &service, &TutorAudioService::reconnectStatusChanged,
        [&](const std::optional<QString> &status) { statuses.append(status.value_or(u"none"_s)); });
    // The endpoint drops its one session 50 ms later. Two status changes are expected: attempt 1
    // of 5, then none once the link is back.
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
    // One token is refused, so the first connect fails with 1008 and the second, after a
    // disconnect, goes through.
    cloud.hook(u"liveTutor"_s, {{u"refuseTokens"_s, 1}});
    const auto refused = runTask(service.connect(learner()));
    EXPECT_EQ(refused.errorMessage(),
              uR"(Connection closed before setup complete (code=1008 reason="Unauthorized"))"_s);
    ASSERT_TRUE(runTask(service.disconnect()).ok());

    connectAndListen();
    cloud.hook(u"liveTutor"_s,
               {{u"rawFrame"_s, uR"({"serverContent":{"inputTranscription":{"text":"raw"}}})"_s}});
    // An exact match: the buffer was empty before, and the raw text is all that it gathers.
    ASSERT_TRUE(waitUntil([&] { return service.userTranscriptBuffer() == u"raw"_s; }));
    ASSERT_TRUE(runTask(service.disconnect()).ok());
}
