/*
 * Checks the record a placement lesson leaves in the preferences when the learner moves forward
 * into the summary. The lesson holder keeps running counts of ratings, skips and gates passed
 * unmet, and writes them as JSON together with the step progress and the elapsed time. The tests
 * drive the holder step by step, then read the stored text back. Other ways to the summary, and
 * lessons outside placement, must leave no record.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "lesson/lesson_flow_fixture.h"

using namespace Qt::StringLiterals;

namespace {

class LessonPlacementTest : public LessonFlowFixture {
protected:
    // The record is written without the caller waiting for it, so pending work runs first;
    // otherwise a missing record could just be a late one.
    std::optional<QString> storedSignals() {
        settle();
        return run(preferences.getPlacementSignals());
    }
};

TEST_F(LessonPlacementTest, LeavingEveryStepUnmetRecordsTheSignalsInTheirOrder) {
    LessonFlowCubit &lesson = load(u"scenario-1"_s, true);
    run(lesson.recordFlashcardReview(u"word_wort0_de"_s, 2));
    run(lesson.recordFlashcardReview(u"unknown"_s, 5));
    lesson.resolvePlacementSkipIntent(true);
    lesson.resolvePlacementSkipIntent(false);
    lesson.resolvePlacementSkipIntent(false);
    // Time moves after the load, so it counts as lesson time: 95.7 seconds are stored as 95 whole
    // seconds, while recordedAt keeps the milliseconds.
    time.advance(std::chrono::milliseconds(95'700));
    for (int step = 0; step < 6; ++step) EXPECT_TRUE(lesson.nextStep());
    EXPECT_EQ(active().currentStep, LessonStep::Summary);

    const std::optional<QString> stored = storedSignals();
    ASSERT_TRUE(stored);
    // Compared as text, so key order matters too. The unknown word's rating raises totalRatings to
    // 2 but not reviewedCount, which stays 1. The six steps are listed as completed although their
    // gates were left unmet.
    const QString expected =
        u"{\"scenarioId\":\"scenario-1\",\"gateBypasses\":5,\"declaredStruggles\":1,"
        u"\"neutralSkips\":2,\"hardRatings\":1,\"totalRatings\":2,"
        u"\"completedSteps\":[\"reading\",\"deepDive\",\"focusDrill\",\"exercises\","
        u"\"flashcards\",\"practice\"],"
        u"\"stepProgress\":{\"flashcards\":{\"hardCount\":1,\"reviewedCount\":1,"
        u"\"totalCards\":3}},"
        u"\"totalDurationSeconds\":95,\"recordedAt\":\"2026-03-07T09:01:35.700Z\"}"_s;
    EXPECT_EQ(*stored, expected);
}

TEST_F(LessonPlacementTest, TheSummaryReachedAgainReplacesTheRecordWithTheCountsSoFar) {
    LessonFlowCubit &lesson = load(u"scenario-1"_s, true);
    for (int step = 0; step < 6; ++step) lesson.nextStep();
    ASSERT_TRUE(storedSignals());
    lesson.previousStep();
    lesson.nextStep();
    const QJsonObject record = QJsonDocument::fromJson(storedSignals()->toUtf8()).object();
    // The counts carry on instead of starting over: six forward moves give 5 bypasses in the test
    // above, and the seventh, from practice back into the summary, makes 6.
    EXPECT_EQ(record.value(u"gateBypasses").toInt(), 6);
}

TEST_F(LessonPlacementTest, OnlyTheForwardMoveIntoTheSummaryRecords) {
    LessonFlowCubit &lesson = load(u"scenario-1"_s, true);
    // A direct jump ends on the same step as six forward moves but must not write the record, nor
    // may ending the session early.
    lesson.setStep(LessonStep::Summary);
    lesson.setStep(LessonStep::Practice);
    lesson.endIncompleteSession();
    EXPECT_FALSE(storedSignals());
}

TEST_F(LessonPlacementTest, OutsidePlacementNothingIsRecordedOrCounted) {
    LessonFlowCubit &lesson = load();
    run(lesson.recordFlashcardReview(u"word_wort0_de"_s, 1));
    lesson.resolvePlacementSkipIntent(true);
    for (int step = 0; step < 6; ++step) lesson.nextStep(true);
    EXPECT_EQ(active().currentStep, LessonStep::Summary);
    // One of the five counters is 1 even outside placement, while the hard rating and the six
    // forward moves add nothing.
    EXPECT_EQ(lesson.placementCounters(), (LessonPlacementCounters{0, 1, 0, 0, 0}));
    EXPECT_FALSE(storedSignals());
}

}  // namespace
