#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

// A call scheduled by a TimerSource; dropping the handle cancels it.
class ScheduledCall {
public:
    virtual ~ScheduledCall() = default;
};

// Where timers come from, so tests advance time by hand instead of waiting.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    // Calls `callback` once, `delay` from now, on the event loop, unless the answered handle
    // is dropped before.
    [[nodiscard]] virtual std::unique_ptr<ScheduledCall> callAfter(
        std::chrono::milliseconds delay, std::function<void()> callback) = 0;
};

class QtTimerSource final : public TimerSource {
public:
    [[nodiscard]] std::unique_ptr<ScheduledCall> callAfter(
        std::chrono::milliseconds delay, std::function<void()> callback) override {
        return std::make_unique<Call>(delay, std::move(callback));
    }
    [[nodiscard]] static QtTimerSource &instance() {
        static QtTimerSource source;
        return source;
    }

private:
    class Call final : public ScheduledCall {
    public:
        Call(std::chrono::milliseconds delay, std::function<void()> callback)
            : _callback(std::move(callback)) {
            _timer.setSingleShot(true);
            _timer.setTimerType(Qt::PreciseTimer);
            QObject::connect(&_timer, &QTimer::timeout, [this] {
                // The callback may drop this handle (re-arming its own slot): nothing of
                // `this` is touched after it runs.
                auto callback = std::move(_callback);
                callback();
            });
            _timer.start(delay);
        }

    private:
        std::function<void()> _callback;
        QTimer _timer;
    };
};
