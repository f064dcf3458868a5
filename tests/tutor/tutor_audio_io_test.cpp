/*
 * Checks AudioIoAdapter against a fake microphone and speaker: how it holds back the first model
 * chunks of a session, which captured chunks it passes on, and what it leaves behind after a
 * failed start or stop. Each chunk is filled with its own index, so comparing the speaker's or the
 * handler's list shows loss, order and duplicates at once. runTask drives the adapter's coroutines
 * and hands back their outcome. A last test runs the Qt audio path under TutorAudioService and
 * needs a machine that lacks an input or an output.
 */
#include "tutor/tutor_audio_io.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QMediaDevices>
#include <functional>

#include "core/diagnostics.h"
#include "support/manual_time.h"
#include "support/run_task.h"
#include "support/tutor_learner.h"
#include "tutor/tutor_audio_io_qt.h"
#include "tutor/tutor_audio_service.h"
#include "tutor_audio_io_fakes.h"
#include "tutor_fakes.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray chunk(int index) { return QByteArray(480, static_cast<char>(index)); }

// Both ends count: chunks(1, 5) holds five chunks.
QList<QByteArray> chunks(int from, int to) {
    QList<QByteArray> list;
    for (int index = from; index <= to; ++index) list.append(chunk(index));
    return list;
}

class AudioIoAdapterTest : public ::testing::Test {
protected:
    FakeMicrophone microphone;
    FakeSpeaker speaker;
    std::unique_ptr<AudioIoAdapter> adapter = makeFakeAudioIo(microphone, speaker);
};

}  // namespace

TEST_F(AudioIoAdapterTest, TheFirstFourModelChunksWaitForTheFifth) {
    // Audio that comes before the start is dropped, which is why chunk 0 is missing from the list
    // expected below.
    adapter->playAudio(chunk(0));
    ASSERT_TRUE(runTask(adapter->start()).ok());
    for (int index = 1; index <= 4; ++index) adapter->playAudio(chunk(index));
    EXPECT_TRUE(speaker.fed.isEmpty());
    adapter->playAudio(chunk(5));
    EXPECT_EQ(speaker.fed, chunks(1, 5));
    adapter->playAudio(chunk(6));
    EXPECT_EQ(speaker.fed, chunks(1, 6));
    // A second start while running changes nothing.
    ASSERT_TRUE(runTask(adapter->start()).ok());
    EXPECT_EQ(speaker.setups, 1);
    EXPECT_EQ(microphone.recorders, 1);

    // A stop drops what is held; the next session holds its first four again.
    ASSERT_TRUE(runTask(adapter->stop()).ok());
    // Chunk 7 arrives while stopped and is lost. The speaker's list outlives the session, so it is
    // cleared to leave chunks 8 to 12 for the comparison.
    adapter->playAudio(chunk(7));
    ASSERT_TRUE(runTask(adapter->start()).ok());
    speaker.fed.clear();
    for (int index = 8; index <= 11; ++index) adapter->playAudio(chunk(index));
    EXPECT_TRUE(speaker.fed.isEmpty());
    adapter->playAudio(chunk(12));
    EXPECT_EQ(speaker.fed, chunks(8, 12));
    EXPECT_EQ(microphone.recorders, 2);
}

TEST_F(AudioIoAdapterTest, CapturedChunksReachTheInstalledFunctionOfTheRunningStream) {
    ASSERT_TRUE(runTask(adapter->start()).ok());
    ASSERT_TRUE(microphone.config.has_value());
    const PcmRecordConfig config = *microphone.config;
    EXPECT_EQ(config.sampleRate, 16000);
    EXPECT_EQ(config.channelCount, 1);
    EXPECT_EQ(config.bitRate, 128000);
    EXPECT_TRUE(config.autoGain && config.echoCancel && config.noiseSuppress &&
                config.pauseOnInterruption);

    QList<QByteArray> captured;
    // No function is installed yet, so chunk 1 is lost rather than kept for the next one; the list
    // starts at chunk 2.
    microphone.feed(chunk(1));
    adapter->setOnAudioCaptured([&](const QByteArray &pcm) { captured.append(pcm); });
    microphone.feed(chunk(2));
    {
        diag::ScopedCapture log;
        // A stream error is only logged: chunk 3 still arrives after it.
        microphone.fail(u"overrun"_s);
        EXPECT_TRUE(log.contains(u"[AudioIoAdapter] Stream error: overrun"));
    }
    microphone.feed(chunk(3));
    adapter->setOnAudioCaptured({});
    microphone.feed(chunk(4));
    EXPECT_EQ(captured, chunks(2, 3));

    // A chunk that the stopped recorder still delivers is not the adapter's any more.
    adapter->setOnAudioCaptured([&](const QByteArray &pcm) { captured.append(pcm); });
    ASSERT_TRUE(runTask(adapter->stop()).ok());
    // The fake keeps its handler after a stop, so this chunk does reach the adapter, which has to
    // ignore it although a function is still installed.
    microphone.feed(chunk(5));
    EXPECT_EQ(captured, chunks(2, 3));
}

TEST_F(AudioIoAdapterTest, AFailedStartIsLoggedRaisedAndLeavesNothingOpen) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString message;
    };
    const Case cases[] = {
        {"permission", [this] { microphone.permitted = false; }, u"Microphone permission denied"_s},
        {"stream", [this] { microphone.startFailure = u"No microphone found"_s; },
         u"No microphone found"_s},
        {"output", [this] { speaker.setupFailure = u"No audio output device"_s; },
         u"No audio output device"_s},
    };
    for (const Case &item : cases) {
        // Assigned in place: the adapter's recorder factory holds a reference to this very object,
        // so the reset reaches it.
        microphone = FakeMicrophone();
        speaker.setupFailure.reset();
        item.arrange();
        diag::ScopedCapture log;
        const auto outcome = runTask(adapter->start());
        EXPECT_EQ(outcome.errorMessage(), item.message) << item.name;
        const QString logged = u"[AudioIoAdapter] Audio error: Exception: "_s + item.message;
        EXPECT_TRUE(log.contains(logged)) << item.name;
        EXPECT_FALSE(adapter->started()) << item.name;
        EXPECT_FALSE(speaker.open) << item.name;
        adapter->playAudio(chunk(1));
        EXPECT_TRUE(speaker.fed.isEmpty()) << item.name;
        // After a failed start there is nothing to stop, so the count of teardowns must not grow.
        const int teardowns = speaker.teardowns;
        ASSERT_TRUE(runTask(adapter->stop()).ok()) << item.name;
        EXPECT_EQ(speaker.teardowns, teardowns) << item.name;
    }
}

TEST_F(AudioIoAdapterTest, StopGoesOnPastFailuresOfTheRecorderAndTheOutput) {
    ASSERT_TRUE(runTask(adapter->start()).ok());
    microphone.stopFailure = u"device gone"_s;
    speaker.teardownFailure = u"engine gone"_s;
    diag::ScopedCapture log;
    // The recorder's failure must not keep the output from being torn down, so both messages are
    // logged and the stop itself succeeds.
    ASSERT_TRUE(runTask(adapter->stop()).ok());
    EXPECT_TRUE(log.contains(u"[AudioIoAdapter] Stop error (non-fatal): Exception: device gone"));
    EXPECT_TRUE(log.contains(
        u"[AudioIoAdapter] Output teardown error (non-fatal): Exception: engine gone"));
    EXPECT_EQ(speaker.teardowns, 1);
    EXPECT_FALSE(adapter->started());
}

TEST(QtTutorAudioTest, WithoutAnAudioDeviceTheSessionFailsToStartAndNothingHangs) {
    // One missing direction is enough to make the start fail, so the skip needs both an input and
    // an output.
    if (!QMediaDevices::audioInputs().isEmpty() && !QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "this machine has audio devices";
    ManualTime time;
    FakeTutorRepository repository;
    LoadingProgress progress;
    FakeTutorConnection connection;
    const std::unique_ptr<ITutorAudio> audio = makeQtTutorAudio();
    TutorAudioService service({.repository = repository,
                               .progress = progress,
                               .userEmail = [] { return std::optional<QString>(); },
                               .audio = *audio,
                               .connection = connection,
                               .liveService = QUrl(u"wss://live.example.com"_s),
                               .clock = time,
                               .timers = time});
    diag::ScopedCapture log;
    const auto outcome = runTask(service.connect(learner()));
    EXPECT_FALSE(outcome.ok());
    EXPECT_TRUE(log.contains(u"[AudioIoAdapter] Audio error: "));
    EXPECT_EQ(service.connectionState(), ConnectionState::Error);
    // Audio starts before the tutor session is requested and before the link is opened, so its
    // failure leaves both untouched.
    EXPECT_TRUE(repository.started.isEmpty());
    EXPECT_TRUE(connection.urls.isEmpty());
}
