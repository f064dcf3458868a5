/*
 * Runs speech recognition requests one at a time over a recogniser that reports failure by
 * throwing. Each start or stop takes over the queue's tail, waits for the outcome before it, runs,
 * and then settles its own outcome, which wakes the next one. The shared phase tells a start
 * whether an older session must be cancelled first, and a stop whether there is anything to end.
 * After a wait the lifetime watch is asked before members are used again, because the service may
 * have been destroyed meanwhile.
 */
#include "practice/stt_service.h"

#include <QCoro/QCoroSignal>

#include "core/diagnostics.h"
#include "core/time_limit.h"
#include "practice/stt_error_messages.h"

using namespace Qt::StringLiterals;

namespace {

void logSttService(const QString &message) { diag::print(u"SttService", message); }

}  // namespace

SttService::SttService(std::unique_ptr<ISpeechRecognizer> recognizer, QObject *parent)
    : ISpeechRecognitionService(parent),
      _recognizer(std::move(recognizer)),
      _tail(std::make_shared<RaceOutcome>()) {
    // Settled from the start, so the first operation finds nothing to wait for.
    _tail->settle();
    connect(_recognizer.get(), &ISpeechRecognizer::heard, this, &SttService::result);
}

SttService::~SttService() = default;

QCoro::Task<bool> SttService::isAvailable() { co_return _recognizer->isAvailable(); }

QCoro::Task<> SttService::start(QString locale) {
    Operation operation = [this, language = std::move(locale)] { return startNow(language); };
    co_await enqueue(std::move(operation));
}

QCoro::Task<> SttService::stop() {
    Operation operation = [this] { return stopNow(); };
    co_await enqueue(std::move(operation));
}

QCoro::Task<> SttService::enqueue(Operation operation) {
    const Lifetime::Watch alive = _lifetime.watch();
    // The tail is swapped before the first wait, so call order is queue order: a stop called right
    // after a start waits on that start's outcome.
    const std::shared_ptr<RaceOutcome> previous =
        std::exchange(_tail, std::make_shared<RaceOutcome>());
    const std::shared_ptr<RaceOutcome> mine = _tail;
    // A signal that has already been emitted would never wake the waiter, so a settled predecessor
    // is passed over.
    if (!previous->isSettled()) co_await qCoro(previous.get(), &RaceOutcome::settled);
    if (!alive.alive()) {
        // Settled even when the service is gone, or the operations queued behind this one would
        // wait forever.
        mine->settle();
        co_return;
    }
    try {
        co_await operation();
    } catch (const ReleasedError &) {
    } catch (...) {
        // The operations catch their recogniser's failures; anything else still frees the queue.
        diag::print(u"SttService", describeException(std::current_exception()));
    }
    mine->settle();
}

void SttService::fail(const std::optional<QString> &error) {
    // Idle comes first, so a handler of failed that reads the phase finds the session over.
    _phase = Phase::idle;
    Q_EMIT failed(SttErrorMessages::friendlyMicrophoneMessage(error));
}

QCoro::Task<> SttService::startNow(QString locale) {
    const Lifetime::Watch alive = _lifetime.watch();
    if (!_recognizer->isAvailable()) {
        logSttService(u"STT not available, cannot start."_s);
        fail(std::nullopt);
        co_return;
    }
    // The text is carried out of the try block because co_await is not allowed inside a catch
    // handler, and the recovery below has to wait for a cancel.
    std::optional<QString> failure;
    try {
        if (_phase != Phase::idle) {
            logSttService(u"Cancelling stale session before start"_s);
            co_await cancelNow();
            alive.check();
        }
        logSttService(u"Starting listen... Locale: "_s + locale);
        // The phase stays at starting once listen succeeds, so a later start cancels this session
        // and a later stop reaches the recogniser.
        _phase = Phase::starting;
        co_await _recognizer->listen(locale);
        alive.check();
        logSttService(u"Listen started successfully."_s);
        co_return;
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    alive.check();
    if (!SttErrorMessages::isRecognizerBusy(failure)) {
        logSttService(u"Start/Listen crashed: "_s + *failure);
        fail(failure);
        co_return;
    }
    logSttService(u"recognizer busy \u2014 recovering with one retry"_s);
    std::optional<QString> retryFailure;
    try {
        co_await cancelNow();
        alive.check();
        _phase = Phase::starting;
        co_await _recognizer->listen(locale);
        alive.check();
        logSttService(u"Listen started successfully after retry."_s);
        co_return;
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        retryFailure = describeException(std::current_exception());
    }
    alive.check();
    logSttService(u"Retry after busy recognizer failed: "_s + *retryFailure);
    fail(retryFailure);
}

QCoro::Task<> SttService::stopNow() {
    const Lifetime::Watch alive = _lifetime.watch();
    // Without a session the recogniser is left alone, for example when a stop follows a start that
    // failed.
    if (_phase == Phase::idle) co_return;
    _phase = Phase::stopping;
    try {
        co_await _recognizer->stop();
    } catch (const std::exception &error) {
        logSttService(u"Stop crashed: "_s + describeException(error));
    }
    alive.check();
    _phase = Phase::idle;
}

QCoro::Task<> SttService::cancelNow() {
    const Lifetime::Watch alive = _lifetime.watch();
    _phase = Phase::stopping;
    try {
        co_await _recognizer->cancel();
    } catch (const std::exception &error) {
        logSttService(u"Cancel crashed: "_s + describeException(error));
    }
    alive.check();
    _phase = Phase::idle;
}

#include "moc_stt_service.cpp"
