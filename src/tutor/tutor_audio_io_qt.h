#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "tutor/tutor_audio_io.h"

class QAudioSink;
class QAudioSource;
class QIODevice;

// The default input device through Qt Multimedia, in chunks of 20 ms. Qt 6.4 offers neither
// a permission query nor echo cancellation, gain control or noise suppression: the system
// refuses a device when the stream opens, and the three flags of the configuration are not
// applied.
class QtPcmRecorder final : public IPcmRecorder {
public:
    static constexpr qsizetype kChunkBytes = 640;

    QtPcmRecorder();
    ~QtPcmRecorder() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<> startStream(PcmRecordConfig config, ChunkHandler onChunk,
                              ErrorHandler onError) override;
    QCoro::Task<> stop() override;

private:
    void readAvailable();
    void close();

    std::unique_ptr<QAudioSource> _source;
    QPointer<QIODevice> _device;
    QByteArray _pending;
    ChunkHandler _onChunk;
    ErrorHandler _onError;
    QObject _context;
};

// The default output device through Qt Multimedia, fed as the model speaks: the device
// gathers 0.3 s before it sounds, and what it cannot take yet waits here, up to 100 MiB.
class QtPcmOutput final : public IPcmOutput {
public:
    static constexpr int kSampleRate = 24000;
    static constexpr qsizetype kDeviceBufferBytes = kSampleRate * 2 * 3 / 10;
    static constexpr qsizetype kBufferLimitBytes = 104'857'600;

    QtPcmOutput();
    ~QtPcmOutput() override;

    QCoro::Task<> setup() override;
    void feed(const QByteArray &pcm24k) override;
    QCoro::Task<> teardown() override;

private:
    void pump();
    void close();

    std::unique_ptr<QAudioSink> _sink;
    QPointer<QIODevice> _device;
    QByteArray _pending;
    bool _overflowLogged = false;
    QTimer _pumpTimer;
};

// The tutor's audio path on the default devices.
[[nodiscard]] std::unique_ptr<ITutorAudio> makeQtTutorAudio();
