/*
 * Holds one microphone capture at a time, from a successful open() until close() or destruction.
 */
#pragma once

#include <QPointer>
#include <memory>

#include "practice/audio_input.h"

class QAudioSource;
class QIODevice;

// The default input device through Qt Multimedia.
class QtAudioInput final : public IAudioInput {
    Q_OBJECT
public:
    explicit QtAudioInput(QObject *parent = nullptr);
    ~QtAudioInput() override;

    [[nodiscard]] QCoro::Task<bool> open(AudioInputFormat format) override;
    void close() override;

private:
    void readAvailable();

    std::unique_ptr<QAudioSource> _source;
    // Owned by _source; the QPointer turns null if the device is destroyed first.
    QPointer<QIODevice> _device;
};
