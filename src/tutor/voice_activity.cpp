/*
 * Measures each audio chunk and turns the run of loud or quiet ones into an on/off state. A switch
 * needs both a long enough run and mayChange's consent; one that the gap holds back happens later
 * if the run goes on.
 */
#include "tutor/voice_activity.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

double pcm16Energy(const QByteArray &pcm) {
    const qsizetype count = pcm.size() / 2;
    if (count == 0) return 0.0;
    double sum = 0.0;
    for (qsizetype index = 0; index < count; ++index) {
        const double sample = qFromLittleEndian<qint16>(pcm.constData() + index * 2) / 32768.0;
        sum += sample * sample;
    }
    return sum / static_cast<double>(count);
}

// The first change is free. After it, whole milliseconds must exceed the gap: 400.9 ms counts as
// 400 and is refused, 401 ms passes.
bool VoiceActivityTracker::mayChange(const DateTime &now) const {
    return !_lastChangeAt ||
           (now.microsecondsSinceEpoch() - _lastChangeAt->microsecondsSinceEpoch()) / 1000 >
               kMinimumGapMs;
}

VoiceActivityTracker::Reading VoiceActivityTracker::feed(const QByteArray &pcm,
                                                         const DateTime &now) {
    const double energy = pcm16Energy(pcm);
    Reading reading{.level = std::min(1.0, std::sqrt(energy)), .changed = std::nullopt};
    if (energy > kEnergyThreshold) {
        _voiceChunks += 1;
        // One loud chunk is enough to start the count of quiet ones over.
        _silenceChunks = 0;
        if (_voiceChunks >= kVoiceChunks && !_active && mayChange(now)) {
            _active = true;
            _lastChangeAt = now;
            reading.changed = true;
        }
        return reading;
    }
    // Likewise, one quiet chunk breaks a run of loud ones.
    _voiceChunks = 0;
    if (!_active) return reading;
    _silenceChunks += 1;
    if (_silenceChunks >= kSilenceChunks && mayChange(now)) {
        _active = false;
        _lastChangeAt = now;
        _silenceChunks = 0;
        reading.changed = false;
    }
    return reading;
}

void VoiceActivityTracker::reset() {
    _active = false;
    _voiceChunks = 0;
    _silenceChunks = 0;
}
