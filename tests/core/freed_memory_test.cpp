#include "core/freed_memory.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

namespace {

// The release waits for the burst of work that asked for it, whose frames it would hold up.
TEST(FreedMemory, ABurstOfRequestsReleasesOnceAfterTheBurst) {
    QCoreApplication::processEvents();
    const int before = freedMemoryReleasesForTesting();

    for (int request = 0; request < 3; ++request) {
        releaseFreedMemorySoon();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(freedMemoryReleasesForTesting(), before) << "within the burst";
    ASSERT_TRUE(QTest::qWaitFor([&] { return freedMemoryReleasesForTesting() > before; }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(freedMemoryReleasesForTesting(), before + 1);

    // A request after the release is a release of its own.
    releaseFreedMemorySoon();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return freedMemoryReleasesForTesting() > before + 1; }, 5000));
}

}  // namespace
