/*
 * Stands in for the sound, recognition, assessment, microphone and coach-mark interfaces, so a
 * test can drive practice code without devices or services. The test scripts a fake first, through
 * a constructor flag or a queued answer or error, runs the code, then reads back what was
 * recorded. The recognition fakes record a call before they throw, so a failed call shows up too.
 * Apart from a held listen, the coroutines finish without suspending; results and samples arrive
 * only when the test emits them.
 */
#pragma once

#include <QByteArray>
#include <QCoro/QCoroSignal>
#include <QList>
#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "core/time_limit.h"
#include "frame/coach/coach_marks.h"
#include "practice/audio_input.h"
#include "practice/speech_assessor.h"
#include "practice/speech_recognition_service.h"
#include "practice/speech_recognizer.h"
#include "speech/sound_player.h"

// Plays nothing, at once.
class SilentSoundPlayer final : public ISoundPlayer {
public:
    QCoro::Task<> play(QString) override { co_return; }
    QCoro::Task<> dispose() override { co_return; }
};

// A recogniser whose listen raises the queued errors, one per call, then succeeds.
class FakeSpeechRecognizer final : public ISpeechRecognizer {
public:
    explicit FakeSpeechRecognizer(bool available = true) : _available(available) {}
    [[nodiscard]] bool isAvailable() const override { return _available; }
    QCoro::Task<> listen(QString locale) override {
        _calls.append(u"listen " + locale);
        if (_held) {
            // The local copy keeps the outcome alive during the wait, since release() empties
            // _held and drops its own reference after settling.
            const std::shared_ptr<RaceOutcome> held = _held;
            co_await qCoro(held.get(), &RaceOutcome::settled);
            _calls.append(QStringLiteral("listening"));
        }
        // Read after the hold, so an error queued while a listen waits is still raised by that
        // listen. With one error queued, a held listen("de") logs "listen de", then "listening" on
        // release, then throws; the next one succeeds.
        if (!_listenFailures.empty()) {
            const QString failure = _listenFailures.front();
            _listenFailures.pop_front();
            throw RecognizerError(failure);
        }
        co_return;
    }
    QCoro::Task<> stop() override {
        _calls.append(QStringLiteral("stop"));
        co_return;
    }
    QCoro::Task<> cancel() override {
        _calls.append(QStringLiteral("cancel"));
        co_return;
    }

    void failListenWith(QString error) { _listenFailures.push_back(std::move(error)); }
    // The next listens wait until release().
    void holdListen() { _held = std::make_shared<RaceOutcome>(); }
    void release() {
        // _held is emptied before settling, so a listen begun by the code this wakes does not
        // wait. Without a hold nothing happens.
        if (const auto held = std::exchange(_held, nullptr)) held->settle();
    }
    [[nodiscard]] const QStringList &calls() const { return _calls; }

private:
    bool _available;
    std::shared_ptr<RaceOutcome> _held;
    std::deque<QString> _listenFailures;
    QStringList _calls;
};

// A recognition service the test steers: available or not, start may raise, and the test
// delivers results and failures.
class FakeSpeechRecognitionService final : public ISpeechRecognitionService {
public:
    explicit FakeSpeechRecognitionService(bool available = false) : _available(available) {}
    [[nodiscard]] QCoro::Task<bool> isAvailable() override { co_return _available; }
    QCoro::Task<> start(QString locale) override {
        _starts.append(locale);
        // The failure is kept, not used up: each later start() throws it too, after recording its
        // locale.
        if (_startFailure) throw RecognizerError(*_startFailure);
        co_return;
    }
    QCoro::Task<> stop() override {
        ++_stops;
        // Stays set as in start(); the count has already gone up.
        if (_stopFailure) throw RecognizerError(*_stopFailure);
        co_return;
    }

    void failStopWith(QString error) { _stopFailure = std::move(error); }
    void setAvailable(bool available) { _available = available; }
    void failStartWith(QString error) { _startFailure = std::move(error); }
    // Emits at once, whether or not start() was called.
    void hear(QString words) { Q_EMIT result(SpeechResult{std::move(words), true}); }
    void fail(QString message) { Q_EMIT failed(message); }
    [[nodiscard]] const QStringList &starts() const { return _starts; }
    [[nodiscard]] int stops() const { return _stops; }

private:
    bool _available;
    std::optional<QString> _startFailure;
    std::optional<QString> _stopFailure;
    QStringList _starts;
    int _stops = 0;
};

// Answers each attempt with the next queued assessment (none once the queue is empty).
class FakeSpeechAssessor final : public ISpeechAssessor {
public:
    QCoro::Task<std::optional<ProducedAssessment>> assess(AssessmentRequest request) override {
        _requests.append(request);
        if (_answers.empty()) co_return std::nullopt;
        // Moved out before the pop, which destroys the front element.
        std::optional<ProducedAssessment> answer = std::move(_answers.front());
        _answers.pop_front();
        co_return answer;
    }

    void answer(qint64 score, bool local = false) {
        // The one score fills both number fields: answer(80) queues 80 and 80.
        _answers.push_back(ProducedAssessment{
            SpeechAssessment{QStringLiteral("Clear and steady."), score, score, {}}, local, {}});
    }
    void answer(ProducedAssessment produced) { _answers.push_back(std::move(produced)); }
    [[nodiscard]] const QList<AssessmentRequest> &requests() const { return _requests; }

private:
    std::deque<std::optional<ProducedAssessment>> _answers;
    QList<AssessmentRequest> _requests;
};

// A microphone that opens when told to and delivers the samples the test feeds it.
class FakeAudioInput final : public IAudioInput {
public:
    explicit FakeAudioInput(bool opens = true) : _opens(opens) {}
    QCoro::Task<bool> open(AudioInputFormat format) override {
        _format = format;
        ++_opensAsked;
        // A refused open is counted and its format kept as well, but it leaves the input closed.
        _open = _opens;
        co_return _opens;
    }
    void close() override { _open = false; }

    // `count` samples of one value.
    void feed(qint16 value, int count) {
        // Two bytes a sample in native byte order, so feed(5, 160) sends 320 bytes. The loop
        // writes every sample, so the buffer needs no clearing first; count must not be negative.
        // The input need not be open.
        QByteArray pcm(count * int(sizeof(qint16)), Qt::Uninitialized);
        auto *values = reinterpret_cast<qint16 *>(pcm.data());
        for (int i = 0; i < count; ++i) values[i] = value;
        Q_EMIT this->samples(pcm);
    }
    [[nodiscard]] bool isOpen() const { return _open; }
    [[nodiscard]] int opensAsked() const { return _opensAsked; }
    [[nodiscard]] AudioInputFormat format() const { return _format; }

private:
    bool _opens;
    bool _open = false;
    int _opensAsked = 0;
    AudioInputFormat _format;
};

// Tours already seen (or not), without a preference store.
class FakeCoachMarks final : public ICoachMarks {
public:
    explicit FakeCoachMarks(bool seen = true) : _seen(seen) {}
    // The argument is ignored: marking one tour seen marks them all.
    QCoro::Task<bool> hasSeen(QString) override { co_return _seen; }
    QCoro::Task<void> markSeen(QString) override {
        _seen = true;
        co_return;
    }

private:
    bool _seen;
};
