#pragma once

#include <QCoro/QCoroTask>
#include <chrono>
#include <cstdint>
#include <vector>

#include "core/clock.h"
#include "core/sleeper.h"

// A clock that reads what the test set, and moves only when the test moves it.
class FixedClock final : public Clock {
public:
    explicit FixedClock(DateTime now) : _now(now) {}
    [[nodiscard]] DateTime now() const override { return _now; }
    void set(DateTime now) { _now = now; }
    void advanceSeconds(std::int64_t seconds) { _now = _now.addSeconds(seconds); }

private:
    DateTime _now;
};

// Sleeps not at all and remembers how long each sleep was asked to be.
class RecordingSleeper final : public Sleeper {
public:
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override {
        _waits.push_back(duration);
        co_return;
    }
    [[nodiscard]] const std::vector<std::chrono::milliseconds> &waits() const { return _waits; }

private:
    std::vector<std::chrono::milliseconds> _waits;
};
