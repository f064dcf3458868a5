/*
 * Checks that guardSlot runs a callable and keeps its exceptions from the caller: a runtime_error
 * becomes one log line that starts with the component's name, while ReleasedError ends the run
 * without a line.
 */
#include "core/slot_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/diagnostics.h"
#include "core/lifetime.h"

TEST(SlotGuard, LogsWhatEscapesWithTheComponentAndReturns) {
    diag::ScopedCapture capture;
    bool after = false;
    guardSlot(u"LoginPage", [] { throw std::runtime_error("boom"); });
    // Reached only if guardSlot swallowed the exception.
    after = true;
    EXPECT_TRUE(after);
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines().front().startsWith(u"[LoginPage] "));
    EXPECT_TRUE(capture.lines().front().contains(u"boom"));
}

TEST(SlotGuard, ARunThatEndsNormallyOrByReleaseLogsNothing) {
    diag::ScopedCapture capture;
    int runs = 0;
    guardSlot(u"Page", [&] { ++runs; });
    guardSlot(u"Page", [] { throw ReleasedError(); });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(capture.lines().isEmpty());
}
