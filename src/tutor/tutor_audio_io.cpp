/*
 * Couples a microphone recorder and a speaker output into one start/stop cycle. start sets up the
 * output first and then opens a new recorder, whose chunks pass through handleInputAudio to the
 * installed capture function; playAudio feeds the output after a short prebuffer. The stream
 * generation ties each chunk handler to the recorder it was made for, and the lifetime watch ends
 * a suspended start or stop once the adapter is gone.
 */
#include "tutor/tutor_audio_io.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kTutorAudioIoComponent = u"AudioIoAdapter";
constexpr int kLoggedChunkEvery = 50;

void logTutorAudioIo(const QString &message) { diag::print(kTutorAudioIoComponent, message); }

}  // namespace

AudioIoAdapter::AudioIoAdapter(RecorderFactory makeRecorder, std::unique_ptr<IPcmOutput> output)
    : _makeRecorder(std::move(makeRecorder)), _output(std::move(output)) {}

// Ends the lifetime before the members go, so that a start or stop still suspended fails at its
// next check instead of touching them.
AudioIoAdapter::~AudioIoAdapter() { _lifetime.release(); }

PcmRecordConfig AudioIoAdapter::recordConfig() { return PcmRecordConfig{}; }

QCoro::Task<> AudioIoAdapter::start() {
    if (_started) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    std::exception_ptr failure;
    try {
        co_await _output->setup();
        alive.check();
        co_await openRecorderStream();
        alive.check();
        _started = true;
        co_return;
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        // Kept for later, because a coroutine cannot await inside a catch handler and the cleanup
        // below has to.
        failure = std::current_exception();
    }
    logTutorAudioIo(u"Audio error: "_s + describeException(failure));
    _started = false;
    // What the failed start opened is closed again: nothing stops it later, since a stop
    // does nothing for an adapter that never started.
    _streamGeneration += 1;
    std::unique_ptr<IPcmRecorder> recorder = std::move(_recorder);
    try {
        if (recorder) co_await recorder->stop();
        alive.check();
        co_await _output->teardown();
        alive.check();
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        logTutorAudioIo(u"Cleanup after a failed start (non-fatal): "_s +
                        describeException(std::current_exception()));
    }
    std::rethrow_exception(failure);
}

QCoro::Task<> AudioIoAdapter::openRecorderStream() {
    const Lifetime::Watch alive = _lifetime.watch();
    _recorder = _makeRecorder();
    if (!_recorder) throw Exception(u"No microphone recorder"_s);
    IPcmRecorder *recorder = _recorder.get();
    const bool permitted = co_await recorder->hasPermission();
    alive.check();
    if (!permitted) throw Exception(u"Microphone permission denied"_s);
    // With the first start this is 1; a stop makes it 2 and the next start 3, so a late chunk that
    // carries 1 no longer matches and is dropped.
    const quint64 generation = ++_streamGeneration;
    const PcmRecordConfig config = recordConfig();
    IPcmRecorder::ChunkHandler onChunk = [this, generation](const QByteArray &pcm) {
        guardSlot(kTutorAudioIoComponent, [&] {
            if (generation == _streamGeneration) handleInputAudio(pcm);
        });
    };
    IPcmRecorder::ErrorHandler onError = [](const QString &error) {
        logTutorAudioIo(u"Stream error: "_s + error);
    };
    co_await recorder->startStream(config, std::move(onChunk), std::move(onError));
    alive.check();
}

void AudioIoAdapter::handleInputAudio(const QByteArray &pcm) {
    _receivedChunks += 1;
    if (_receivedChunks % kLoggedChunkEvery == 0)
        logTutorAudioIo(u"Received "_s + QString::number(_receivedChunks) +
                        u" microphone chunks"_s);
    if (_onAudioCaptured) _onAudioCaptured(pcm);
}

QCoro::Task<> AudioIoAdapter::stop() {
    if (!_started) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    // Raised before the first wait, so that chunks arriving while the recorder winds down are
    // already ignored.
    _streamGeneration += 1;
    _prebuffer.clear();
    _playbackStarted = false;
    std::unique_ptr<IPcmRecorder> recorder = std::move(_recorder);
    try {
        if (recorder) co_await recorder->stop();
        alive.check();
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        logTutorAudioIo(u"Stop error (non-fatal): "_s +
                        describeException(std::current_exception()));
    }
    // The recorder is destroyed before the output is torn down, even when its stop failed.
    recorder.reset();
    try {
        co_await _output->teardown();
        alive.check();
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        logTutorAudioIo(u"Output teardown error (non-fatal): "_s +
                        describeException(std::current_exception()));
    }
    logTutorAudioIo(u"Stopped after playing "_s + QString::number(_playedChunks) + u" chunks"_s);
    _started = false;
    _playedChunks = 0;
}

// Chunks one to four are held, the fifth sends all five on in order, and the sixth goes straight
// to the output. Since _playbackStarted falls back in stop and not at the end of a turn, the hold
// applies once per start. Audio for an adapter that is not started is dropped.
void AudioIoAdapter::playAudio(const QByteArray &pcm24k) {
    if (!_started) return;
    _playedChunks += 1;
    if (_playbackStarted) {
        _output->feed(pcm24k);
        return;
    }
    _prebuffer.append(pcm24k);
    if (_prebuffer.size() < kPrebufferChunks) return;
    for (const QByteArray &chunk : std::as_const(_prebuffer)) _output->feed(chunk);
    _prebuffer.clear();
    _playbackStarted = true;
}

void AudioIoAdapter::setOnAudioCaptured(CaptureHandler handler) {
    _onAudioCaptured = std::move(handler);
}
