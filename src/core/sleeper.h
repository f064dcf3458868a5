#pragma once

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QList>
#include <QPointer>
#include <QTimer>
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

// The sleeps of one composition. Closing it (or destroying it, after everything that sleeps on
// it is gone) wakes every pending sleep on the next turn of the event loop, so no wait outlives
// the services that started it; later sleeps return at once.
class ScopedSleeper final : public Sleeper {
public:
    ScopedSleeper() = default;
    ScopedSleeper(const ScopedSleeper &) = delete;
    ScopedSleeper &operator=(const ScopedSleeper &) = delete;
    ~ScopedSleeper() override { close(); }

    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
    void close();
    [[nodiscard]] bool isClosed() const { return _closed; }
    [[nodiscard]] qsizetype pendingCount() const;

private:
    QList<QPointer<QTimer>> _pending;
    bool _closed = false;
};
