#pragma once

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <vector>

#include "core/composition_lifetime.h"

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

// The sleeps of one composition. Releasing the composition wakes every pending sleep on the
// next turn of the event loop and makes it raise ReleasedError, so no wait outlives the
// services that started it; later sleeps raise at once.
class ScopedSleeper final : public Sleeper {
public:
    explicit ScopedSleeper(CompositionLifetime &composition);
    ScopedSleeper(const ScopedSleeper &) = delete;
    ScopedSleeper &operator=(const ScopedSleeper &) = delete;
    // A sleeper that goes wakes its pending sleeps too.
    ~ScopedSleeper() override { wakeAll(); }

    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
    [[nodiscard]] qsizetype pendingCount() const;

private:
    void wakeAll();

    // A watch, not the composition: the sleeper may outlive it.
    Lifetime::Watch _alive;
    QList<QPointer<QTimer>> _pending;
    CompositionLifetime::Subscription _released;
};
