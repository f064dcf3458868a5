/*
 * Reads 16-bit PCM from the default microphone and passes it on through the samples signal. open()
 * starts the source and connects its device's readyRead to readAvailable(); close() undoes both
 * and can be called repeatedly. open() never suspends, so its outcome is settled when the call
 * returns.
 */
#include "practice/qt_audio_input.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

#include "core/diagnostics.h"
#include "core/slot_guard.h"

using namespace Qt::StringLiterals;

QtAudioInput::QtAudioInput(QObject *parent) : IAudioInput(parent) {}

QtAudioInput::~QtAudioInput() { close(); }

QCoro::Task<bool> QtAudioInput::open(AudioInputFormat format) {
    // Reopening first ends the previous capture, so two sources never run at once.
    close();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) co_return false;
    QAudioFormat wanted;
    wanted.setSampleRate(format.sampleRate);
    wanted.setChannelCount(format.channelCount);
    wanted.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(wanted)) {
        diag::print(u"MicLevelProbe", u"The input device does not take 16-bit PCM at "_s +
                                          QString::number(format.sampleRate) + u" Hz"_s);
        co_return false;
    }
    _source = std::make_unique<QAudioSource>(device, wanted);
    _device = _source->start();
    // A source can hand back a device and still report an error, so both are checked.
    if (!_device || _source->error() != QAudio::NoError) {
        close();
        co_return false;
    }
    connect(_device, &QIODevice::readyRead, this,
            [this] { guardSlot(u"MicLevelProbe", [this] { readAvailable(); }); });
    co_return true;
}

void QtAudioInput::readAvailable() {
    if (!_device) return;
    const QByteArray pcm = _device->readAll();
    if (!pcm.isEmpty()) Q_EMIT samples(pcm);
}

void QtAudioInput::close() {
    // Disconnecting before the stop keeps a late readyRead from emitting samples during teardown.
    if (_device) disconnect(_device, nullptr, this, nullptr);
    _device = nullptr;
    if (_source) _source->stop();
    _source.reset();
}

#include "moc_qt_audio_input.cpp"
