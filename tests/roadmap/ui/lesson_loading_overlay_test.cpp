/*
 * Drives a loading overlay with a hand-moved clock to check its seconds counter, the change of
 * message at 45 seconds and the automatic cancel at 90.
 */
#include "roadmap/ui/lesson_loading_overlay.h"

#include <gtest/gtest.h>

#include "roadmap/ui/roadmap_painted.h"
#include "ui/ui_test_support.h"

using namespace Qt::StringLiterals;

namespace {

TEST(LessonLoadingOverlayTest, CountsAdmitsTheLongWaitAndCancelsOnceAtNinetySeconds) {
    HandClock clock;
    int cancels = 0;
    LessonLoadingOverlay overlay([&] { ++cancels; });
    overlay.resize(800, 600);
    overlay.show();
    EXPECT_EQ(overlay.counterText(), u"0s"_s);
    // Advances a second at a time, as real time would pass, and stops just short of the new
    // message.
    for (int second = 1; second <= 44; ++second) clock.advance(1000);
    EXPECT_EQ(overlay.counterText(), u"44s"_s);
    EXPECT_EQ(overlay.message(), u"Preparing your lesson\u2026"_s);
    clock.advance(1000);
    EXPECT_EQ(overlay.message(), u"This is taking longer than usual.\nKeep waiting or cancel?"_s);
    for (int second = 46; second < 90; ++second) clock.advance(1000);
    EXPECT_EQ(cancels, 0);
    clock.advance(1000);
    EXPECT_EQ(cancels, 1);
    for (int second = 0; second < 10; ++second) clock.advance(1000);
    EXPECT_EQ(cancels, 1) << "once per overlay, while it stays";
    EXPECT_EQ(overlay.counterText(), u"100s"_s);
    // The button still calls the same callback after the automatic cancel, so the count goes from
    // 1 to 2.
    overlay.cancelButton()->click();
    EXPECT_EQ(cancels, 2);
}

}  // namespace
