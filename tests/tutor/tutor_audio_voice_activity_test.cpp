/*
 * Feeds a voice activity tracker chunks of constant samples at invented times and checks when its
 * indicator flips. The energy measure is tested first on its own; then a table of runs drives a
 * new tracker per row through loud and quiet chunks, and the last test covers a reset. The time is
 * passed in with the chunk, so nothing here waits and the 400 ms gap can be tested to the
 * millisecond.
 */
#include <gtest/gtest.h>

#include <QtEndian>
#include <chrono>

#include "tutor/voice_activity.h"

using namespace std::chrono_literals;

namespace {

// A chunk of 20 ms at 16 kHz whose samples all have the given value.
QByteArray level(qint16 sample) {
    // 640 bytes are 320 samples of two bytes, and 320 / 16 000 s is 20 ms.
    QByteArray pcm(640, '\0');
    for (qsizetype at = 0; at < pcm.size(); at += 2) qToLittleEndian(sample, pcm.data() + at);
    return pcm;
}

// 0.02 of full scale: above the threshold of 0.015; 0.01 is below it.
const QByteArray kVoice = level(655);
const QByteArray kQuiet = level(328);

// A run of equal chunks. The gap also applies before the first one, since the clock moves before
// the chunk is fed.
struct Step {
    QByteArray chunk;
    int count;
    std::chrono::milliseconds apart;
};

struct Case {
    const char *name;
    QList<Step> steps;
    // The values the indicator switched to, in order.
    QList<bool> changes;
};

}  // namespace

TEST(VoiceActivityTrackerTest, LevelsAndEnergy) {
    EXPECT_DOUBLE_EQ(pcm16Energy(QByteArray()), 0.0);
    // A single byte is half a sample, so it counts as silence.
    EXPECT_DOUBLE_EQ(pcm16Energy(QByteArray(1, '\x7f')), 0.0);
    // Samples are measured against 32 768: the lowest one gives exactly 1.0, and 16 384 gives 0.5.
    EXPECT_DOUBLE_EQ(pcm16Energy(level(-32768)), 1.0);
    VoiceActivityTracker tracker;
    const DateTime now = DateTime::utc(2026, 3, 7, 9, 0);
    EXPECT_NEAR(tracker.feed(level(16384), now).level, 0.5, 1e-9);
    // Exactly at the threshold is not voice.
    EXPECT_FALSE(pcm16Energy(level(491)) > VoiceActivityTracker::kEnergyThreshold);
    EXPECT_TRUE(pcm16Energy(kVoice) > VoiceActivityTracker::kEnergyThreshold);
    EXPECT_FALSE(pcm16Energy(kQuiet) > VoiceActivityTracker::kEnergyThreshold);
}

TEST(VoiceActivityTrackerTest, SwitchesOnThreeVoiceChunksAndOffAfterSeventyQuietOnes) {
    const Case cases[] = {
        {"two voice chunks stay off", {{kVoice, 2, 20ms}}, {}},
        {"the third turns it on", {{kVoice, 3, 20ms}}, {true}},
        {"a quiet chunk restarts the voice count",
         {{kVoice, 2, 20ms}, {kQuiet, 1, 20ms}, {kVoice, 2, 20ms}},
         {}},
        {"69 quiet chunks keep it on", {{kVoice, 3, 20ms}, {kQuiet, 69, 20ms}}, {true}},
        {"the 70th turns it off", {{kVoice, 3, 20ms}, {kQuiet, 70, 20ms}}, {true, false}},
        {"a voice chunk restarts the silence count",
         {{kVoice, 3, 20ms}, {kQuiet, 60, 20ms}, {kVoice, 1, 20ms}, {kQuiet, 69, 20ms}},
         {true}},
        // 70 chunks of 5 ms end 350 ms after the change: too soon; the next chunk after
        // 400 ms switches it off.
        {"no change within 400 ms", {{kVoice, 3, 20ms}, {kQuiet, 80, 5ms}}, {true}},
        {"the first chunk more than 400 ms on changes it",
         {{kVoice, 3, 20ms}, {kQuiet, 81, 5ms}},
         {true, false}},
        {"back on needs three voice chunks again, 400 ms on",
         {{kVoice, 3, 20ms}, {kQuiet, 70, 20ms}, {kVoice, 2, 200ms}, {kVoice, 1, 1ms}},
         {true, false, true}},
        {"too soon to switch back on",
         {{kVoice, 3, 20ms}, {kQuiet, 70, 20ms}, {kVoice, 3, 20ms}},
         {true, false}},
    };
    for (const Case &item : cases) {
        VoiceActivityTracker tracker;
        DateTime now = DateTime::utc(2026, 3, 7, 9, 0);
        QList<bool> changes;
        for (const Step &step : item.steps) {
            for (int index = 0; index < step.count; ++index) {
                now = now.addMicroseconds(std::chrono::microseconds(step.apart).count());
                const auto reading = tracker.feed(step.chunk, now);
                // A reading carries a change only on the chunk that flips the indicator, so the
                // list holds flips and not levels.
                if (reading.changed) changes.append(*reading.changed);
            }
        }
        EXPECT_EQ(changes, item.changes) << item.name;
    }
}

TEST(VoiceActivityTrackerTest, ResetSwitchesOffButKeepsTheGapSinceTheLastChange) {
    VoiceActivityTracker tracker;
    DateTime now = DateTime::utc(2026, 3, 7, 9, 0);
    // All three chunks share one time: their count turns the indicator on, and the first change
    // needs no gap before it.
    for (int index = 0; index < 3; ++index) tracker.feed(kVoice, now);
    ASSERT_TRUE(tracker.active());
    tracker.reset();
    EXPECT_FALSE(tracker.active());
    // Three voice chunks 300 ms after the last change may not switch it on yet.
    now = now.addMicroseconds(300'000);
    for (int index = 0; index < 3; ++index) EXPECT_FALSE(tracker.feed(kVoice, now).changed);
    // 300 + 101 = 401 ms, just past the gap. One chunk is enough because the three refused ones
    // still count.
    now = now.addMicroseconds(101'000);
    EXPECT_EQ(tracker.feed(kVoice, now).changed, true);
}
