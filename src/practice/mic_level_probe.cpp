/*
 * Turns raw microphone bytes into loudness levels between 0 and 1. Sound reaches take() through
 * the input's samples signal, is gathered until a full window is there, and goes through dbfsOf
 * and normalize to the level signal. start() opens the device and raises _running, without which
 * take() drops what arrives.
 */
#include "practice/mic_level_probe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/diagnostics.h"
#include "core/exceptions.h"

MicLevelProbe::MicLevelProbe(std::unique_ptr<IAudioInput> input, QObject *parent)
    : QObject(parent), _input(std::move(input)) {
    connect(_input.get(), &IAudioInput::samples, this, &MicLevelProbe::take);
}

MicLevelProbe::~MicLevelProbe() { dispose(); }

QCoro::Task<bool> MicLevelProbe::start() {
    if (_running) co_return true;
    if (_disposed) co_return false;
    const Lifetime::Watch alive = _lifetime.watch();
    bool opened = false;
    try {
        opened = co_await _input->open(kFormat);
    } catch (...) {
        diag::print(u"MicLevelProbe", describeException(std::current_exception()));
    }
    if (!alive.alive()) co_return false;
    // dispose() may have run while open() was pending, so an input that opened too late is closed
    // again here.
    if (!opened || _disposed) {
        stop();
        co_return false;
    }
    _pending.clear();
    _running = true;
    co_return true;
}

void MicLevelProbe::begin() { beginAsync(); }

QCoro::Task<> MicLevelProbe::beginAsync() {
    const Lifetime::Watch alive = _lifetime.watch();
    const bool running = co_await start();
    if (!alive.alive()) co_return;
    Q_EMIT answered(running);
}

void MicLevelProbe::stop() {
    _running = false;
    _pending.clear();
    _input->close();
}

void MicLevelProbe::dispose() {
    _disposed = true;
    stop();
}

double MicLevelProbe::normalize(double dbfs) {
    if (!std::isfinite(dbfs)) return 0;
    // Full scale, 0 dBFS, gives 1; louder values are clamped to 1, and kSilenceDbfs gives 10^-8,
    // practically 0.
    return std::clamp(std::pow(10.0, dbfs / 20.0), 0.0, 1.0);
}

double MicLevelProbe::dbfsOf(const qint16 *samples, qsizetype count) {
    if (count <= 0) return kSilenceDbfs;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i) sum += double(samples[i]) * double(samples[i]);
    // If each sample is 16384, the root mean square is 0.5 of full scale, about -6 dBFS, which
    // normalize turns back into 0.5.
    const double rms = std::sqrt(sum / double(count)) / 32768.0;
    if (rms <= 0) return kSilenceDbfs;
    return std::max(kSilenceDbfs, 20.0 * std::log10(rms));
}

void MicLevelProbe::take(const QByteArray &pcm) {
    if (!_running) return;
    _pending.append(pcm);
    constexpr qsizetype bytesPerLevel = kSamplesPerLevel * qsizetype(sizeof(qint16));
    // Chunks need not match the window of 3200 bytes: 5000 bytes give one level and leave 1800
    // waiting for the next chunk.
    while (_pending.size() >= bytesPerLevel) {
        qint16 window[kSamplesPerLevel];
        std::memcpy(window, _pending.constData(), bytesPerLevel);
        _pending.remove(0, bytesPerLevel);
        Q_EMIT level(normalize(dbfsOf(window, kSamplesPerLevel)));
        if (!_running) return;
    }
}

#include "moc_audio_input.cpp"
#include "moc_mic_level_probe.cpp"
