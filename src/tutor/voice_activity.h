#pragma once

#include <QByteArray>
#include <optional>

#include "core/date_time.h"

// The level of 16-bit little-endian samples (an odd last byte ignored), each scaled by
// 1/32768: the mean of their squares, 0 for no samples.
[[nodiscard]] double pcm16Energy(const QByteArray &pcm);

// The client-side voice indicator that feeds the screen: a few loud chunks in a row switch
// it on, a long run of quiet ones switches it off, and it never flickers faster than its
// minimum gap. It counts chunks, whatever length the recorder gives them.
class VoiceActivityTracker {
public:
    // A level above 0.015.
    static constexpr double kEnergyThreshold = 0.000225;
    static constexpr int kVoiceChunks = 3;
    static constexpr int kSilenceChunks = 70;
    static constexpr std::int64_t kMinimumGapMs = 400;

    struct Reading {
        // The chunk's root-mean-square level, from 0 to 1.
        double level = 0.0;
        // The indicator's new value when this chunk switched it.
        std::optional<bool> changed;
    };

    Reading feed(const QByteArray &pcm, const DateTime &now);
    // Off, with both counts at 0; the time of the last change is kept.
    void reset();

    [[nodiscard]] bool active() const { return _active; }

private:
    [[nodiscard]] bool mayChange(const DateTime &now) const;

    bool _active = false;
    int _voiceChunks = 0;
    int _silenceChunks = 0;
    std::optional<DateTime> _lastChangeAt;
};
