#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <functional>

// The tutor's speaker output and microphone stream.
class ITutorAudio {
public:
    using CaptureHandler = std::function<void(const QByteArray &pcm16k)>;

    virtual ~ITutorAudio() = default;
    // Opens the output and the microphone stream; raises when the microphone is refused.
    virtual QCoro::Task<> start() = 0;
    virtual QCoro::Task<> stop() = 0;
    // One chunk of 24 kHz mono 16-bit model speech.
    virtual void playAudio(const QByteArray &pcm24k) = 0;
    // Installs the receiver of captured 16 kHz chunks, or removes it with an empty function.
    virtual void setOnAudioCaptured(CaptureHandler handler) = 0;
};
