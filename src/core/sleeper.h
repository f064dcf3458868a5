#pragma once

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <chrono>
#include <vector>

// Waiting between retries and polls goes through this seam so tests record the waits
// instead of spending them.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;
};

class TimerSleeper final : public Sleeper {
public:
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override {
        co_await QCoro::sleepFor(duration);
    }
    [[nodiscard]] static TimerSleeper &instance() {
        static TimerSleeper sleeper;
        return sleeper;
    }
};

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
