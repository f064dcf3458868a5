/*
 * Turns a timer callback into an awaitable wait by way of a shared outcome.
 */
#include "tutor/timer_wait.h"

#include <memory>

#include "core/time_limit.h"

QCoro::Task<> waitFor(TimerSource *timers, std::chrono::milliseconds duration) {
    auto done = std::make_shared<RaceOutcome>();
    const std::unique_ptr<ScheduledCall> call =
        timers->callAfter(duration, [done] { done->settle(); });
    // Skips the wait when the callback has already run.
    if (!done->isSettled()) co_await qCoro(done.get(), &RaceOutcome::settled);
}
