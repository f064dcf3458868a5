/*
 * Implements the recorder and the output on Qt's audio source and sink. The recorder gathers what
 * the input device delivers and cuts it into chunks of one size for its handler; the output queues
 * what it is fed and pumps it into the sink as room appears, with a timer running while bytes are
 * left over. Both open by closing whatever was open before, and both close again in their
 * destructors.
 */
#include "tutor/tutor_audio_io_qt.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kTutorAudioIoQtComponent = u"AudioIoAdapter";
constexpr int kPumpIntervalMs = 20;

QAudioFormat pcm16Format(int sampleRate, int channelCount) {
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channelCount);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

}  // namespace

QtPcmRecorder::QtPcmRecorder() = default;

QtPcmRecorder::~QtPcmRecorder() { close(); }

QCoro::Task<bool> QtPcmRecorder::hasPermission() { co_return true; }

QCoro::Task<> QtPcmRecorder::startStream(PcmRecordConfig config, ChunkHandler onChunk,
                                         ErrorHandler onError) {
    // Has to come before the handlers are stored, since close empties them too.
    close();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) throw Exception(u"No microphone found"_s);
    const QAudioFormat format = pcm16Format(config.sampleRate, config.channelCount);
    if (!device.isFormatSupported(format))
        throw Exception(u"The microphone does not record 16-bit PCM at "_s +
                        QString::number(config.sampleRate) + u" Hz"_s);
    _onChunk = std::move(onChunk);
    _onError = std::move(onError);
    _source = std::make_unique<QAudioSource>(device, format);
    QObject::connect(_source.get(), &QAudioSource::stateChanged, &_context, [this] {
        guardSlot(kTutorAudioIoQtComponent, [this] {
            if (_source && _source->error() != QAudio::NoError && _onError)
                _onError(u"Audio input error "_s + QString::number(_source->error()));
        });
    });
    _device = _source->start();
    if (!_device || _source->error() != QAudio::NoError) {
        // Qt 6.4 reports a device that the system refuses to this program as an open error.
        const bool refused = _source->error() == QAudio::OpenError;
        // The error was read above because close destroys the source that holds it.
        close();
        throw Exception(refused ? u"Microphone permission denied"_s
                                : u"The microphone stream did not start"_s);
    }
    QObject::connect(_device, &QIODevice::readyRead, &_context,
                     [this] { guardSlot(kTutorAudioIoQtComponent, [this] { readAvailable(); }); });
    co_return;
}

void QtPcmRecorder::readAvailable() {
    if (!_device) return;
    _pending += _device->readAll();
    // 16000 samples of 2 bytes over 20 ms make 640 bytes. With 1500 bytes pending, two chunks go
    // out and 220 bytes wait for the next read.
    while (_pending.size() >= kChunkBytes) {
        const QByteArray chunk = _pending.first(kChunkBytes);
        _pending.remove(0, kChunkBytes);
        if (_onChunk) _onChunk(chunk);
    }
}

QCoro::Task<> QtPcmRecorder::stop() {
    close();
    co_return;
}

// May be called at any time, also when nothing is open. The connections are cut before the source
// stops, so stopping it reports no state change to the error handler.
void QtPcmRecorder::close() {
    if (_device) QObject::disconnect(_device, nullptr, &_context, nullptr);
    _device = nullptr;
    if (_source) {
        QObject::disconnect(_source.get(), nullptr, &_context, nullptr);
        _source->stop();
    }
    _source.reset();
    _pending.clear();
    _onChunk = {};
    _onError = {};
}

QtPcmOutput::QtPcmOutput() {
    _pumpTimer.setInterval(kPumpIntervalMs);
    QObject::connect(&_pumpTimer, &QTimer::timeout,
                     [this] { guardSlot(kTutorAudioIoQtComponent, [this] { pump(); }); });
}

QtPcmOutput::~QtPcmOutput() { close(); }

QCoro::Task<> QtPcmOutput::setup() {
    close();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) throw Exception(u"No audio output device"_s);
    const QAudioFormat format = pcm16Format(kSampleRate, 1);
    if (!device.isFormatSupported(format))
        throw Exception(u"The audio output does not play 16-bit PCM at 24000 Hz"_s);
    _sink = std::make_unique<QAudioSink>(device, format);
    // 24000 * 2 * 3 / 10 gives 14400 bytes. The size has to be set before the sink starts to take
    // effect.
    _sink->setBufferSize(kDeviceBufferBytes);
    _device = _sink->start();
    if (!_device || _sink->error() != QAudio::NoError) {
        close();
        throw Exception(u"The audio output did not start"_s);
    }
    co_return;
}

void QtPcmOutput::feed(const QByteArray &pcm24k) {
    if (!_device) return;
    // A chunk that would pass the limit is dropped whole, never cut; the message appears once
    // until close clears the flag.
    if (_pending.size() + pcm24k.size() > kBufferLimitBytes) {
        if (!_overflowLogged)
            diag::print(kTutorAudioIoQtComponent, u"Playback buffer full: audio dropped"_s);
        _overflowLogged = true;
        return;
    }
    _pending += pcm24k;
    pump();
}

// Writes as much as the sink has room for and keeps the rest. With 20000 bytes pending and 14400
// free, at most 14400 are written, and the timer tries again every 20 ms until the queue is empty.
// A short write is harmless, as just the bytes taken are removed.
void QtPcmOutput::pump() {
    if (!_device || !_sink) {
        _pumpTimer.stop();
        return;
    }
    const qsizetype room = std::min<qsizetype>(_sink->bytesFree(), _pending.size());
    if (room > 0) {
        const qint64 written = _device->write(_pending.constData(), room);
        if (written > 0) _pending.remove(0, written);
    }
    if (_pending.isEmpty()) {
        _pumpTimer.stop();
    } else if (!_pumpTimer.isActive()) {
        _pumpTimer.start();
    }
}

QCoro::Task<> QtPcmOutput::teardown() {
    close();
    co_return;
}

// Throws away audio that has not been played yet, both in the queue and in the sink.
void QtPcmOutput::close() {
    _pumpTimer.stop();
    _device = nullptr;
    if (_sink) _sink->stop();
    _sink.reset();
    _pending.clear();
    _overflowLogged = false;
}

// The factory makes a new recorder for each start, while the one output is set up and torn down
// again and again.
std::unique_ptr<ITutorAudio> makeQtTutorAudio() {
    return std::make_unique<AudioIoAdapter>([] { return std::make_unique<QtPcmRecorder>(); },
                                            std::make_unique<QtPcmOutput>());
}
