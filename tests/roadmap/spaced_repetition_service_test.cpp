/*
 * Checks how a review's quality turns the old interval, repetition count and ease into the next
 * ones, first through the free function with a given time, then through the service, which adds
 * only the time of its clock.
 */
#include "roadmap/learning/spaced_repetition_service.h"

#include <gtest/gtest.h>

#include "support/fixed_time.h"

TEST(SpacedRepetition, Sm2Table) {
    const DateTime now = DateTime::local(2026, 3, 5, 9, 30);
    // In the first row 6 days times the old ease 2.5 gives 15. Quality 3 lowers the ease to 2.36,
    // yet the interval is still 15, because the new ease would give 14. In the third row 15 times
    // 2.5 is 37.5, rounded up to 38.
    const struct {
        const char *name;
        qint64 interval, quality, repetitions;
        double easeFactor;
        qint64 nextInterval, nextRepetitions;
        double nextEase;
        bool isHard;
    } cases[] = {
        {"good answer grows by the old ease", 6, 4, 2, 2.5, 15, 3, 2.5, false},
        {"quality 3 passes but marks hard", 6, 3, 2, 2.5, 15, 3, 2.36, true},
        {"half a day rounds up", 15, 5, 3, 2.5, 38, 4, 2.6, false},
        {"failure resets and floors the ease", 40, 0, 5, 1.4, 1, 0, 1.3, true},
        {"first success is one day", 0, 5, 0, 2.5, 1, 1, 2.6, false},
        {"second success is six days", 1, 4, 1, 2.5, 6, 2, 2.5, false},
        {"low ease is hard even for a perfect answer", 10, 5, 4, 2.1, 21, 5, 2.2, true},
        {"quality 2 fails", 20, 2, 6, 2.5, 1, 0, 2.18, true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const CardState state =
            scheduleReview(row.interval, row.quality, row.repetitions, row.easeFactor, now);
        EXPECT_EQ(state.interval, row.nextInterval);
        EXPECT_EQ(state.repetitions, row.nextRepetitions);
        EXPECT_NEAR(state.easeFactor, row.nextEase, 1e-9);
        EXPECT_EQ(state.isHard, row.isHard);
        EXPECT_EQ(state.nextReviewDate, now.addSeconds(row.nextInterval * 86400));
        EXPECT_FALSE(state.nextReviewDate.isUtc());
    }
}

TEST(SpacedRepetition, ServiceReadsItsClock) {
    const FixedClock clock(DateTime::utc(2026, 3, 5, 9, 30));
    const SpacedRepetitionService service(clock);
    EXPECT_EQ(service.calculate(6, 4, 2, 2.5), scheduleReview(6, 4, 2, 2.5, clock.now()));
    // 15 days after 5 March is 20 March; the clock runs in UTC, but the date comes back in local
    // time.
    EXPECT_EQ(service.calculate(6, 4, 2, 2.5).nextReviewDate,
              DateTime::utc(2026, 3, 20, 9, 30).toLocal());
}
