/*
 * Holds the reduced-motion flag, picks the current clock and runs timers on it. Timer::start asks
 * that clock which way to go: a manual one fires the timer through its advanced signal, the steady
 * one through a QTimer.
 */
#include "ui/motion.h"

#include <QElapsedTimer>
#include <atomic>

namespace {

std::atomic<bool> gReduced{false};

class SteadyClock final : public Motion::Clock {
public:
    SteadyClock() { _elapsed.start(); }
    [[nodiscard]] qint64 nowMs() const override { return _elapsed.elapsed(); }

private:
    QElapsedTimer _elapsed;
};

Motion::Clock *gClock = nullptr;

}  // namespace

void Motion::setReduced(bool reduced) { gReduced = reduced; }

bool Motion::reduced() { return gReduced; }

std::chrono::milliseconds Motion::duration(std::chrono::milliseconds nominal) {
    return gReduced ? std::chrono::milliseconds(0) : nominal;
}

Motion::Clock &Motion::clock() {
    static SteadyClock steady;
    return gClock ? *gClock : steady;
}

void Motion::setClockForTesting(Clock *clock) { gClock = clock; }

void Motion::ManualClock::advance(std::chrono::milliseconds by) {
    _now += by.count();
    Q_EMIT advanced();
}

Motion::Timer::Timer(QObject *parent) : QObject(parent) {
    connect(&_timer, &QTimer::timeout, this, [this] {
        // Cleared before the signal, so a slot that starts the timer again is not undone
        // afterwards.
        if (_singleShot) _active = false;
        Q_EMIT timeout();
    });
}

void Motion::Timer::start(std::chrono::milliseconds interval) {
    _interval = interval;
    start();
}

void Motion::Timer::start() {
    // Drops the earlier connection to a manual clock; with two of them a restarted timer would get
    // each advance twice.
    stop();
    _active = true;
    Clock &source = clock();
    if (source.isManual()) {
        _dueAt = source.nowMs() + _interval.count();
        _manual = connect(&source, &Clock::advanced, this, &Timer::onManualAdvance);
        return;
    }
    _timer.setSingleShot(_singleShot);
    _timer.start(_interval);
}

void Motion::Timer::stop() {
    _active = false;
    _timer.stop();
    if (_manual) disconnect(_manual);
    _manual = {};
}

void Motion::Timer::onManualAdvance() {
    if (!_active) return;
    const qint64 now = clock().nowMs();
    if (now < _dueAt) return;
    if (_singleShot) {
        stop();
    } else {
        // Counted from now, so an advance of 50 ms over a 10 ms interval fires once. The minimum
        // of 1 keeps a zero interval from being due again at the same time.
        _dueAt = now + std::max<qint64>(1, _interval.count());
    }
    Q_EMIT timeout();
}

#include "moc_motion.cpp"
