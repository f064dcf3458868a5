#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

#include "core/lifetime.h"
#include "practice/audio_input.h"

// Opens the microphone and turns its loudness into a level from 0 to 1, one level for every
// 100 ms of sound (16 kHz mono 16-bit). A default input device that opens counts as permission
// granted; without one the probe answers false and nothing is opened.
class MicLevelProbe final : public QObject {
    Q_OBJECT
public:
    static constexpr AudioInputFormat kFormat{16000, 1};
    static constexpr int kSamplesPerLevel = 1600;
    // Silence, where the loudness of nothing is not a number.
    static constexpr double kSilenceDbfs = -160;

    explicit MicLevelProbe(std::unique_ptr<IAudioInput> input, QObject *parent = nullptr);
    ~MicLevelProbe() override;

    // Whether the probe runs (also when it already ran). Never raises.
    [[nodiscard]] QCoro::Task<bool> start();
    // Starts without waiting; `answered` tells how it went (unless the probe went meanwhile).
    void begin();
    void stop();
    // Stops for good: no level is published afterwards, and it cannot start again.
    void dispose();
    [[nodiscard]] bool isRunning() const { return _running; }

    // 10^(dBFS / 20) clamped to 0..1; a value that is not finite gives 0.
    [[nodiscard]] static double normalize(double dbfs);
    // The loudness in dBFS of 16-bit samples (kSilenceDbfs for silence or none).
    [[nodiscard]] static double dbfsOf(const qint16 *samples, qsizetype count);

Q_SIGNALS:
    void level(double value);
    void answered(bool running);

private:
    void take(const QByteArray &pcm);
    QCoro::Task<> beginAsync();

    std::unique_ptr<IAudioInput> _input;
    bool _running = false;
    bool _disposed = false;
    QByteArray _pending;
    Lifetime _lifetime;
};
