// What the summary asks beyond the lesson: the one-time reminder question, asked while it was
// never asked and answered once; and the way out, which finishes the lesson first.
#include "lesson/lesson_summary_cubit.h"

#include "lesson/lesson_flow_fixture.h"

using namespace Qt::StringLiterals;
using Ask = LessonSummaryState::ReminderOptIn;
using Exit = LessonSummaryState::Exit;

namespace {

// The lesson is loaded in the constructor because makeSummary hands the holder to the summary by
// reference and needs it to exist.
class LessonSummaryCubitTest : public LessonFlowFixture {
protected:
    LessonSummaryCubitTest() { load(); }

    std::unique_ptr<LessonSummaryCubit> makeSummary() {
        return std::make_unique<LessonSummaryCubit>(
            LessonSummaryCubit::Services{.preferences = preferences}, *cubit);
    }
};

TEST_F(LessonSummaryCubitTest, TheReminderIsAskedOnceAndTheAnswerIsKept) {
    for (const bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "accepted" : "declined");
        // Starts from the opposite of the coming answer, so the final check passes only if the
        // answer was really written, for a refusal as well.
        run(preferences.setLocalReminderEnabled(!accepted));
        // The first round leaves the question marked as asked; removing the mark lets the second
        // round start as a new learner. The assertion below confirms that the right key was
        // removed.
        run(storage.remove(u"profile.reminderOptInPrompted"_s));
        ASSERT_FALSE(run(preferences.hasPromptedReminderOptIn()));

        auto summary = makeSummary();
        run(summary->checkReminderOptIn(u"de"_s));
        ASSERT_EQ(summary->state().reminderOptIn, Ask::due);
        run(summary->answerReminderOptIn(accepted));
        EXPECT_EQ(summary->state().reminderOptIn, Ask::settled);
        EXPECT_TRUE(run(preferences.hasPromptedReminderOptIn()));
        EXPECT_EQ(run(preferences.getLocalReminderEnabled()), accepted);

        // A second summary shares only the stored preferences with the first, so finding the
        // question settled proves that the mark was kept there and not in the old object.
        auto later = makeSummary();
        run(later->checkReminderOptIn(u"de"_s));
        EXPECT_EQ(later->state().reminderOptIn, Ask::settled) << "asked once per learner";
    }
}

TEST_F(LessonSummaryCubitTest, LeavingFinishesTheLessonFirst) {
    auto summary = makeSummary();
    // Declared after the summary, so it is destroyed first and does not outlive the object it
    // listens to.
    StateRecorder<LessonSummaryState> states(*summary, &LessonSummaryCubit::stateChanged);
    const QUrl dashboard(u"/dashboard"_s);
    run(summary->finishThenLeave(dashboard));
    // Exactly two states are recorded: finishing while the lesson is being closed, then ready with
    // the destination. Leaving on the first would abandon the lesson before its work is done.
    ASSERT_EQ(states.states().size(), 2);
    EXPECT_EQ(states.states().first().exit, Exit::finishing);
    EXPECT_EQ(states.states().last().exit, Exit::ready);
    EXPECT_EQ(states.states().last().destination, dashboard);
}

}  // namespace
