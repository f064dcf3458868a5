#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

#include "tutor/tutor_audio_port.h"

// The tutor's speaker and microphone where no audio device may be used: it plays nothing and
// hands the test the capture function, so the test speaks for the learner. The engine owns
// the adapter; the test keeps the shared microphone.
class ScriptedTutorAudio final : public ITutorAudio {
public:
    struct Microphone {
        CaptureHandler capture;
        int starts = 0;
        qsizetype playedBytes = 0;

        // One second of learner speech, then the quiet that ends the learner's turn.
        void speak() const {
            if (!capture) return;
            for (int chunk = 0; chunk < 10; ++chunk) capture(QByteArray(3200, '\x20'));
            for (int chunk = 0; chunk < 12; ++chunk) capture(QByteArray(3200, '\0'));
        }
    };

    explicit ScriptedTutorAudio(std::shared_ptr<Microphone> microphone)
        : _microphone(std::move(microphone)) {}

    QCoro::Task<> start() override {
        _microphone->starts += 1;
        co_return;
    }
    QCoro::Task<> stop() override { co_return; }
    void playAudio(const QByteArray &pcm24k) override { _microphone->playedBytes += pcm24k.size(); }
    void setOnAudioCaptured(CaptureHandler handler) override {
        _microphone->capture = std::move(handler);
    }

    // A maker of adapters over the one microphone.
    [[nodiscard]] static std::function<std::unique_ptr<ITutorAudio>()> maker(
        std::shared_ptr<Microphone> microphone) {
        return [microphone] { return std::make_unique<ScriptedTutorAudio>(microphone); };
    }

private:
    std::shared_ptr<Microphone> _microphone;
};
