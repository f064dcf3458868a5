#include "practice/mic_level_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/practice_fakes.h"
#include "support/run_task.h"

namespace {

struct LevelRow {
    const char *why;
    double dbfs;
    double level;
};

TEST(MicLevelProbeTest, LoudnessBecomesALevelBetweenZeroAndOne) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const LevelRow rows[] = {
        {"full scale", 0, 1},
        {"a tenth", -20, 0.1},
        {"a hundredth", -40, 0.01},
        {"silence", -160, 1e-8},
        {"louder than full scale is clamped", 6, 1},
        {"not a number", nan, 0},
        {"infinitely loud", inf, 0},
        {"infinitely quiet", -inf, 0},
    };
    for (const LevelRow &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_NEAR(MicLevelProbe::normalize(row.dbfs), row.level, row.level * 1e-9);
    }
}

struct SampleRow {
    const char *why;
    qint16 value;
    double dbfs;
};

TEST(MicLevelProbeTest, TheLoudnessOfSamples) {
    const SampleRow rows[] = {
        {"nothing heard is silence", 0, MicLevelProbe::kSilenceDbfs},
        {"full scale", -32768, 0},
        {"a tenth of full scale", 3277, -20},
    };
    for (const SampleRow &row : rows) {
        SCOPED_TRACE(row.why);
        const std::vector<qint16> samples(MicLevelProbe::kSamplesPerLevel, row.value);
        EXPECT_NEAR(MicLevelProbe::dbfsOf(samples.data(), qsizetype(samples.size())), row.dbfs,
                    0.01);
    }
}

struct Probe {
    explicit Probe(bool opens) {
        auto owned = std::make_unique<FakeAudioInput>(opens);
        input = owned.get();
        probe = std::make_unique<MicLevelProbe>(std::move(owned));
        QObject::connect(probe.get(), &MicLevelProbe::level,
                         [this](double level) { levels.append(level); });
    }
    FakeAudioInput *input;
    std::unique_ptr<MicLevelProbe> probe;
    QList<double> levels;
};

TEST(MicLevelProbeTest, WithoutADeviceItAnswersFalseAndPublishesNothing) {
    Probe none(false);
    EXPECT_FALSE(*runTask(none.probe->start()).value);
    EXPECT_FALSE(none.probe->isRunning());
    EXPECT_FALSE(none.input->isOpen());
    none.input->feed(1000, MicLevelProbe::kSamplesPerLevel);
    EXPECT_TRUE(none.levels.isEmpty());
}

TEST(MicLevelProbeTest, OneLevelForEveryHundredMillisecondsOfSound) {
    Probe mic(true);
    EXPECT_TRUE(*runTask(mic.probe->start()).value);
    EXPECT_EQ(mic.input->format().sampleRate, 16000);
    EXPECT_EQ(mic.input->format().channelCount, 1);
    EXPECT_TRUE(*runTask(mic.probe->start()).value);
    EXPECT_EQ(mic.input->opensAsked(), 1);

    mic.input->feed(-32768, MicLevelProbe::kSamplesPerLevel / 2);
    EXPECT_TRUE(mic.levels.isEmpty());
    mic.input->feed(-32768, MicLevelProbe::kSamplesPerLevel / 2 + MicLevelProbe::kSamplesPerLevel);
    ASSERT_EQ(mic.levels.size(), 2);
    EXPECT_DOUBLE_EQ(mic.levels[0], 1.0);

    mic.probe->stop();
    EXPECT_FALSE(mic.input->isOpen());
    mic.input->feed(-32768, MicLevelProbe::kSamplesPerLevel);
    EXPECT_EQ(mic.levels.size(), 2);
    EXPECT_TRUE(*runTask(mic.probe->start()).value);

    mic.probe->dispose();
    EXPECT_FALSE(*runTask(mic.probe->start()).value);
    EXPECT_FALSE(mic.input->isOpen());
}

}  // namespace
