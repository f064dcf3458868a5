#include "core/freed_memory.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

TEST(FreedMemory, ARequestWaitsForTheTurnAndABurstReleasesOnce) {
    QCoreApplication::processEvents();
    const int before = freedMemoryReleasesForTesting();

    for (int request = 0; request < 3; ++request) releaseFreedMemorySoon();
    EXPECT_EQ(freedMemoryReleasesForTesting(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(freedMemoryReleasesForTesting(), before + 1);

    // A later turn's request is a release of its own.
    releaseFreedMemorySoon();
    QCoreApplication::processEvents();
    EXPECT_EQ(freedMemoryReleasesForTesting(), before + 2);
}

}  // namespace
