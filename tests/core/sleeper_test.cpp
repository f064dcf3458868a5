#include "core/sleeper.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

QCoro::Task<> sleepThenMark(Sleeper &sleeper, std::chrono::milliseconds duration, bool &woke) {
    co_await sleeper.sleep(duration);
    woke = true;
}

}  // namespace

TEST(ScopedSleeper, SleepsForItsDuration) {
    ScopedSleeper sleeper;
    bool woke = false;
    QElapsedTimer elapsed;
    elapsed.start();
    auto task = sleepThenMark(sleeper, 30ms, woke);
    EXPECT_FALSE(woke);
    ASSERT_TRUE(QTest::qWaitFor([&] { return woke; }, 5000));
    EXPECT_GE(elapsed.elapsed(), 25);
}

// A service's wait must not outlive the composition that started it: the wake-up comes on the
// next turn of the event loop, not an hour later.
TEST(ScopedSleeper, ClosingOrDestroyingWakesPendingSleepsAndLaterOnesReturnAtOnce) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        auto sleeper = std::make_unique<ScopedSleeper>();
        bool first = false;
        bool second = false;
        auto one = sleepThenMark(*sleeper, 1h, first);
        auto two = sleepThenMark(*sleeper, 1h, second);
        EXPECT_EQ(sleeper->pendingCount(), 2);
        if (destroy) {
            sleeper.reset();
        } else {
            sleeper->close();
        }
        EXPECT_FALSE(first);
        ASSERT_TRUE(QTest::qWaitFor([&] { return first && second; }, 2000));
        if (!destroy) {
            bool late = false;
            auto three = sleepThenMark(*sleeper, 1h, late);
            EXPECT_TRUE(late);
        }
    }
}
