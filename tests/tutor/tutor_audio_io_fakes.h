/*
 * Replaces the audio hardware under the real AudioIoAdapter, so that tests push microphone PCM in
 * and read speaker PCM out without a device. The recorder and output handed to the adapter keep no
 * state of their own: they write through a reference into FakeMicrophone or FakeSpeaker, which the
 * test inspects and sets up to fail. The failure fields are read at each call and stay in force
 * until the test resets them. Both fakes must therefore outlive the adapter built on them.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/exceptions.h"
#include "tutor/tutor_audio_io.h"

// The microphone behind every recorder the adapter makes: the test feeds it PCM.
struct FakeMicrophone {
    bool permitted = true;
    std::optional<QString> startFailure;
    std::optional<QString> stopFailure;
    int recorders = 0;
    int stops = 0;
    std::optional<PcmRecordConfig> config;
    // The handlers of the latest started stream. Stopping leaves them in place, so a test can
    // deliver a chunk after the stop.
    IPcmRecorder::ChunkHandler onChunk;
    IPcmRecorder::ErrorHandler onError;

    // One chunk from the running stream; nothing when no stream runs.
    void feed(const QByteArray &pcm) const {
        if (onChunk) onChunk(pcm);
    }
    void fail(const QString &error) const {
        if (onError) onError(error);
    }

    [[nodiscard]] std::unique_ptr<IPcmRecorder> make() {
        recorders += 1;
        return std::make_unique<Recorder>(*this);
    }

private:
    class Recorder final : public IPcmRecorder {
    public:
        explicit Recorder(FakeMicrophone &microphone) : _microphone(microphone) {}
        QCoro::Task<bool> hasPermission() override { co_return _microphone.permitted; }
        QCoro::Task<> startStream(PcmRecordConfig config, ChunkHandler onChunk,
                                  ErrorHandler onError) override {
            // A refused start throws before anything is stored, so config and handlers stay as
            // they were.
            if (_microphone.startFailure) throw Exception(*_microphone.startFailure);
            _microphone.config = config;
            _microphone.onChunk = std::move(onChunk);
            _microphone.onError = std::move(onError);
            co_return;
        }
        QCoro::Task<> stop() override {
            _microphone.stops += 1;
            if (_microphone.stopFailure) throw Exception(*_microphone.stopFailure);
            co_return;
        }

    private:
        FakeMicrophone &_microphone;
    };
};

// The speaker behind the adapter's output: it records what reaches it.
struct FakeSpeaker {
    std::optional<QString> setupFailure;
    std::optional<QString> teardownFailure;
    int setups = 0;
    int teardowns = 0;
    bool open = false;
    QList<QByteArray> fed;

    [[nodiscard]] std::unique_ptr<IPcmOutput> make() { return std::make_unique<Output>(*this); }

private:
    class Output final : public IPcmOutput {
    public:
        explicit Output(FakeSpeaker &speaker) : _speaker(speaker) {}
        QCoro::Task<> setup() override {
            _speaker.setups += 1;
            if (_speaker.setupFailure) throw Exception(*_speaker.setupFailure);
            _speaker.open = true;
            co_return;
        }
        // Chunks outside setup and teardown vanish, so fed holds just what an open output
        // received.
        void feed(const QByteArray &pcm24k) override {
            if (_speaker.open) _speaker.fed.append(pcm24k);
        }
        QCoro::Task<> teardown() override {
            _speaker.teardowns += 1;
            // Closed before the throw: even a failed teardown leaves the speaker shut.
            _speaker.open = false;
            if (_speaker.teardownFailure) throw Exception(*_speaker.teardownFailure);
            co_return;
        }

    private:
        FakeSpeaker &_speaker;
    };
};

// An adapter on the fake microphone and speaker, both outliving it.
inline std::unique_ptr<AudioIoAdapter> makeFakeAudioIo(FakeMicrophone &microphone,
                                                       FakeSpeaker &speaker) {
    // The recorder comes from a factory, so each call of it counts a new one; the output is made
    // once, here.
    return std::make_unique<AudioIoAdapter>([&microphone] { return microphone.make(); },
                                            speaker.make());
}

// The tutor's audio path as the program has it, on the fake microphone and speaker.
struct FakeDeviceAudio final : ITutorAudio {
    QCoro::Task<> start() override { return adapter->start(); }
    QCoro::Task<> stop() override { return adapter->stop(); }
    void playAudio(const QByteArray &pcm24k) override { adapter->playAudio(pcm24k); }
    void setOnAudioCaptured(CaptureHandler handler) override {
        adapter->setOnAudioCaptured(std::move(handler));
    }

    FakeMicrophone microphone;
    FakeSpeaker speaker;
    // Declared last: it is built from references to the two fakes above and destroyed before them.
    std::unique_ptr<AudioIoAdapter> adapter = makeFakeAudioIo(microphone, speaker);
};
