#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

// The time base of every animation and timed view, and the global reduce-motion switch: when
// on, every animation shows its final (or a still) frame at once. Tests turn it on and move a
// hand-driven clock instead of waiting.
namespace Motion {

void setReduced(bool reduced);
[[nodiscard]] bool reduced();
[[nodiscard]] std::chrono::milliseconds duration(std::chrono::milliseconds nominal);

class Clock : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] virtual qint64 nowMs() const = 0;
    [[nodiscard]] virtual bool isManual() const { return false; }
Q_SIGNALS:
    // A hand-driven clock moved.
    void advanced();
};

// The steady clock, or the one a test installed.
[[nodiscard]] Clock &clock();
// nullptr puts the steady clock back. Timers started afterwards follow the new clock.
void setClockForTesting(Clock *clock);

class ManualClock final : public Clock {
    Q_OBJECT
public:
    [[nodiscard]] qint64 nowMs() const override { return _now; }
    [[nodiscard]] bool isManual() const override { return true; }
    // Moves the time and fires every timer that fell due (a repeating one once per call).
    void advance(std::chrono::milliseconds by);

private:
    qint64 _now = 0;
};

// A timer on the motion clock: a QTimer under the steady clock, moved by advance() under a
// manual one.
class Timer final : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr);
    void setInterval(std::chrono::milliseconds interval) { _interval = interval; }
    void setSingleShot(bool singleShot) { _singleShot = singleShot; }
    void start();
    void start(std::chrono::milliseconds interval);
    void stop();
    [[nodiscard]] bool isActive() const { return _active; }
    [[nodiscard]] std::chrono::milliseconds interval() const { return _interval; }

Q_SIGNALS:
    void timeout();

private:
    void onManualAdvance();

    QTimer _timer;
    std::chrono::milliseconds _interval{0};
    bool _singleShot = false;
    bool _active = false;
    qint64 _dueAt = 0;
    QMetaObject::Connection _manual;
};

}  // namespace Motion
