#include "core/sleeper.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <memory>

#include "support/run_task.h"

using namespace std::chrono_literals;

namespace {

QCoro::Task<> sleepThenMark(Sleeper &sleeper, std::chrono::milliseconds duration, bool &woke) {
    co_await sleeper.sleep(duration);
    woke = true;
}

}  // namespace

TEST(ScopedSleeper, SleepsForItsDuration) {
    CompositionLifetime composition;
    ScopedSleeper sleeper(composition);
    bool woke = false;
    QElapsedTimer elapsed;
    elapsed.start();
    auto task = startTask(sleepThenMark(sleeper, 30ms, woke));
    EXPECT_FALSE(woke);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task.finished(); }, 5000));
    EXPECT_TRUE(woke);
    EXPECT_GE(elapsed.elapsed(), 25);
}

// A service's wait must not outlive the composition that started it: the pending sleeps raise
// on the next turn of the event loop, not an hour later, and touch nothing after their wait,
// even when the sleeper went with the composition.
TEST(ScopedSleeper, ReleasingTheCompositionEndsPendingAndLaterSleepsWithReleasedError) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "composition destroyed" : "composition released");
        auto composition = std::make_unique<CompositionLifetime>();
        auto sleeper = std::make_unique<ScopedSleeper>(*composition);
        bool first = false;
        bool second = false;
        auto one = startTask(sleepThenMark(*sleeper, 1h, first));
        auto two = startTask(sleepThenMark(*sleeper, 1h, second));
        EXPECT_EQ(sleeper->pendingCount(), 2);
        if (destroy) {
            composition.reset();
            sleeper.reset();
        } else {
            composition->release();
        }
        EXPECT_FALSE(one.finished());
        ASSERT_TRUE(QTest::qWaitFor([&] { return one.finished() && two.finished(); }, 2000));
        EXPECT_TRUE(one.outcome->failedWith<ReleasedError>());
        EXPECT_TRUE(two.outcome->failedWith<ReleasedError>());
        EXPECT_FALSE(first || second);
        if (!destroy) {
            bool late = false;
            auto three = startTask(sleepThenMark(*sleeper, 1h, late));
            ASSERT_TRUE(three.finished());
            EXPECT_TRUE(three.outcome->failedWith<ReleasedError>());
            EXPECT_FALSE(late);
        }
    }
}

// The sleeper may outlive its composition (a service freed after it): a later sleep raises
// without touching the composition that went.
TEST(ScopedSleeper, ASleeperThatOutlivesItsCompositionRaisesAtOnce) {
    auto composition = std::make_unique<CompositionLifetime>();
    ScopedSleeper sleeper(*composition);
    composition.reset();
    bool woke = false;
    auto task = startTask(sleepThenMark(sleeper, 1h, woke));
    ASSERT_TRUE(task.finished());
    EXPECT_TRUE(task.outcome->failedWith<ReleasedError>());
    EXPECT_FALSE(woke);
}
