#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>

// What the microphone check asks of the platform's microphone.
struct AudioInputFormat {
    int sampleRate = 16000;
    int channelCount = 1;
};

// The platform microphone, delivering 16-bit signed PCM. The program uses QtAudioInput, tests a
// fake that feeds samples by hand.
class IAudioInput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IAudioInput() override = default;

    // Opens the default input device; false when there is none or it cannot be opened (which
    // is also how a refused permission shows on the desktop). Never raises.
    [[nodiscard]] virtual QCoro::Task<bool> open(AudioInputFormat format) = 0;
    // Closes the device; nothing when it is closed.
    virtual void close() = 0;

Q_SIGNALS:
    // Interleaved little-endian 16-bit samples, as they arrive.
    void samples(const QByteArray &pcm);
};
