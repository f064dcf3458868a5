#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/sleeper.h"
#include "core/time_limit.h"
#include "support/live_count.h"
#include "support/manual_time.h"

// Sleeps on hand-moved time: a sleep ends when the test advances the time past it.
class ManualSleeper final : public Sleeper {
public:
    explicit ManualSleeper(ManualTime &time) : _time(time) {}
    // Sleeps the test's time never reached end with the sleeper, so no sleeping coroutine
    // outlives the test.
    ~ManualSleeper() override {
        for (const std::weak_ptr<RaceOutcome> &sleeping : std::exchange(_sleeping, {}))
            if (const auto woken = sleeping.lock()) woken->settle();
    }
    ManualSleeper(const ManualSleeper &) = delete;
    ManualSleeper &operator=(const ManualSleeper &) = delete;

    QCoro::Task<> sleep(std::chrono::milliseconds duration) override {
        _waits.push_back(duration);
        auto woken = std::make_shared<RaceOutcome>();
        std::erase_if(_sleeping, [](const auto &sleeping) { return sleeping.expired(); });
        _sleeping.push_back(woken);
        const auto call = _time.callAfter(duration, [woken] { woken->settle(); });
        if (!woken->isSettled()) co_await qCoro(woken.get(), &RaceOutcome::settled);
    }

    [[nodiscard]] const std::vector<std::chrono::milliseconds> &waits() const { return _waits; }

private:
    ManualTime &_time;
    std::vector<std::chrono::milliseconds> _waits;
    std::vector<std::weak_ptr<RaceOutcome>> _sleeping;
};

// Sleeps not at all: each sleep moves the hand-moved time on by its length at once.
class AdvancingSleeper final : public Sleeper {
public:
    explicit AdvancingSleeper(ManualTime &time) : _time(time) {}

    QCoro::Task<> sleep(std::chrono::milliseconds duration) override {
        _waits.push_back(duration);
        _time.advance(duration);
        co_return;
    }

    [[nodiscard]] const std::vector<std::chrono::milliseconds> &waits() const { return _waits; }

private:
    ManualTime &_time;
    std::vector<std::chrono::milliseconds> _waits;
};

// A clock and a sleeper that run `factor` times faster than real time, for tests in which
// requests over the network race the time limits: 90 s pass in 900 ms at the default factor.
class FastTime final : public Clock, public Sleeper {
public:
    explicit FastTime(int factor = 100) : _factor(factor) { _elapsed.start(); }

    [[nodiscard]] DateTime now() const override {
        return _start.addMicroseconds(_elapsed.nsecsElapsed() / 1000 * _factor);
    }

    // Never ends early, unlike a coarse timer; touches nothing of this object once the wait
    // has begun (the count of sleeps outlives it), so a wait may outlive it.
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override {
        const LiveCount sleeping(_sleeping);
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        timer.start(std::chrono::milliseconds(duration.count() / _factor));
        co_await qCoro(&timer, &QTimer::timeout);
    }

    // Sleeps begun and not yet ended.
    [[nodiscard]] int sleeping() const { return *_sleeping; }

private:
    const int _factor;
    std::shared_ptr<int> _sleeping = std::make_shared<int>(0);
    const DateTime _start = DateTime::utc(2026, 3, 7, 9, 0);
    QElapsedTimer _elapsed;
};
