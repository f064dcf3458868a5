#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "core/lifetime.h"
#include "tutor/tutor_audio_port.h"

// How the tutor records: 16-bit PCM, 16 kHz, one channel. The three voice-processing flags
// ask the recorder for what a phone's recorder gives; a recorder without them records plain.
struct PcmRecordConfig {
    int sampleRate = 16000;
    int channelCount = 1;
    int bitRate = 128000;
    bool autoGain = true;
    bool echoCancel = true;
    bool noiseSuppress = true;
    // Recording pauses while the system takes the audio for something else (a call).
    bool pauseOnInterruption = true;

    bool operator==(const PcmRecordConfig &) const = default;
};

// A microphone that streams 16-bit PCM chunks of its own choosing.
class IPcmRecorder {
public:
    using ChunkHandler = std::function<void(const QByteArray &pcm)>;
    using ErrorHandler = std::function<void(const QString &error)>;

    virtual ~IPcmRecorder() = default;
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Starts the stream; every chunk goes to `onChunk`, every stream error to `onError` (the
    // stream keeps running). Raises when the stream cannot start.
    virtual QCoro::Task<> startStream(PcmRecordConfig config, ChunkHandler onChunk,
                                      ErrorHandler onError) = 0;
    // Ends the stream; no chunk arrives after it.
    virtual QCoro::Task<> stop() = 0;
};

// A speaker that plays a growing stream of 24 kHz mono 16-bit PCM.
class IPcmOutput {
public:
    virtual ~IPcmOutput() = default;
    virtual QCoro::Task<> setup() = 0;
    virtual void feed(const QByteArray &pcm24k) = 0;
    virtual QCoro::Task<> teardown() = 0;
};

// The tutor's audio path: a fresh recorder per start, its chunks handed to the installed
// capture function, and the model's speech held until five chunks are there, so that the
// start of a turn does not stutter while the network catches up.
class AudioIoAdapter final : public ITutorAudio {
public:
    using RecorderFactory = std::function<std::unique_ptr<IPcmRecorder>()>;

    static constexpr int kPrebufferChunks = 5;

    AudioIoAdapter(RecorderFactory makeRecorder, std::unique_ptr<IPcmOutput> output);
    ~AudioIoAdapter() override;

    QCoro::Task<> start() override;
    QCoro::Task<> stop() override;
    void playAudio(const QByteArray &pcm24k) override;
    void setOnAudioCaptured(CaptureHandler handler) override;

    [[nodiscard]] static PcmRecordConfig recordConfig();
    [[nodiscard]] bool started() const { return _started; }

private:
    QCoro::Task<> openRecorderStream();
    void handleInputAudio(const QByteArray &pcm);

    RecorderFactory _makeRecorder;
    std::unique_ptr<IPcmRecorder> _recorder;
    std::unique_ptr<IPcmOutput> _output;
    bool _started = false;
    CaptureHandler _onAudioCaptured;
    QList<QByteArray> _prebuffer;
    bool _playbackStarted = false;
    int _playedChunks = 0;
    int _receivedChunks = 0;
    // Chunks from a recorder that a stop has let go are not this adapter's any more.
    quint64 _streamGeneration = 0;
    Lifetime _lifetime;
};
