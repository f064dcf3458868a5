/*
 * Follows a lesson from its last met gate to the effects of completing it: the saved mark, the
 * lesson_complete activity, the roadmap write, the prefetch of a next level and the celebrations.
 * Step reports go through the lesson cubit, which starts the completion once the core gates are
 * met, and the fixture's fakes record what came out. The effects run asynchronously, so settle()
 * lets them finish before they are counted. Some tests hold the completion at a TestGate, to try
 * overlapping calls and a closed page in the middle of it.
 */
#include <gtest/gtest.h>

#include "lesson/lesson_flow_fixture.h"
#include "lesson/lesson_gates.h"

using namespace Qt::StringLiterals;

namespace {

using Write = MemoryRoadmapStore::ProgressWrite;

class LessonCompletionTest : public LessonFlowFixture {
protected:
    // What the roadmap heard, without the snapshots.
    QList<Write> writes() const {
        QList<Write> plain;
        // Taken by value, so dropping the snapshot leaves the recorded write as it was, and
        // expected writes can be listed without one.
        for (Write write : roadmapStore.progressWrites) {
            write.snapshot.reset();
            plain.append(write);
        }
        return plain;
    }

    QStringList celebrationKeys() const {
        QStringList keys;
        for (const CelebrationEvent &event : celebrated) keys.append(event.titleKey);
        return keys;
    }

    // Every core step but practice done; practice at its last sentence with six of ten
    // assessed, so the next assessment meets its gate.
    void reachTheLastPracticeSentence() {
        const QList<std::pair<LessonStep, QVariantMap>> reports{
            {LessonStep::Reading, {{u"durationInSeconds"_s, 45}}},
            {LessonStep::DeepDive, {{u"totalPhrases"_s, 2}, {u"attemptedCount"_s, 2}}},
            {LessonStep::FocusDrill, {{u"completedSentences"_s, 10}}},
            {LessonStep::Exercises, {{u"completedCount"_s, 4}}},
            {LessonStep::Flashcards, {{u"reviewedCount"_s, 3}}},
        };
        for (const auto &[step, report] : reports) run(cubit->updateStepProgress(step, report));
        cubit->setStep(LessonStep::Practice);
        const SpeechAssessment good{u"good"_s, 90, 80, {}};
        // Nine moves go from sentence 0 to sentence 9. The first six carry an assessment, which
        // makes 6 of 10; a seventh is what the practice gate still lacks.
        for (int i = 0; i < 9; ++i) {
            std::optional<SpeechAssessment> assessment;
            if (i < 6) assessment = good;
            run(cubit->goToNextSentence(assessment));
        }
        settle();
    }
};

// One way of opening the lesson and what completing it should leave behind. satelliteIndex counts
// within the satellites of the step at stepIndex. An empty list means that nothing may be written
// or prefetched.
struct CompletionCase {
    const char *name;
    std::optional<int> stepIndex;  // none: opened without a roadmap
    std::optional<int> satelliteIndex;
    bool savedComplete = false;
    QList<Write> roadmapWrites;
    QStringList prefetchedLevels;
};

TEST_F(LessonCompletionTest, TheCoreStepsCompleteTheLessonAndWhatItWasOpenedFrom) {
    const QString rm = u"rm-1"_s;
    const QString done = u"completed"_s;
    // The roadmap has ten steps, counted from 0: step 8 is the second to last and fetches B1
    // ahead, step 7 does not. The fourth case still writes to the roadmap although the lesson was
    // complete before; just the mark and the award are held back.
    const QList<CompletionCase> cases{
        {"without_a_roadmap_the_roadmap_is_never_touched", {}, {}, false, {}, {}},
        {"second_to_last_step_prefetches_the_next_level",
         8,
         {},
         false,
         {{rm, 8, {}, done, {}, {}}},
         {u"B1"_s}},
        {"an_earlier_step_prefetches_nothing", 7, {}, false, {{rm, 7, {}, done, {}, {}}}, {}},
        {"saved_as_complete_earns_no_second_award", 3, {}, true, {{rm, 3, {}, done, {}, {}}}, {}},
        {"a_conversation_satellite_completes_only_the_satellite",
         2,
         0,
         false,
         {{rm, 2, 0, done, {}, {}}},
         {}},
    };
    for (const CompletionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes live as long as the test, so they are emptied for each case; otherwise the
        // counts below would include earlier cases.
        lessonProgress = {};
        progress.activities.clear();
        genUi.prefetched.clear();
        showRoadmap(lessonRoadmap(10));
        roadmapStore.progressWrites.clear();
        // Saved before load(), so the lesson opens as one that is already complete.
        if (c.savedComplete) lessonProgress.rows[u"scenario-1"_s].isFullyCompleted = true;
        const std::optional<QString> roadmapId =
            c.stepIndex ? std::optional<QString>(rm) : std::nullopt;
        load(u"scenario-1"_s, false, roadmapId, c.stepIndex, c.satelliteIndex);

        completeCoreSteps();
        settle();
        EXPECT_EQ(lessonProgress.marked.size(), c.savedComplete ? 0 : 1);
        EXPECT_EQ(progress.count(u"lesson_complete"_s), c.savedComplete ? 0 : 1);
        if (!c.savedComplete) {
            EXPECT_EQ(progress.activities.last().metadata,
                      (QJsonObject{{u"scenarioId"_s, u"scenario-1"_s},
                                   {u"completionPolicy"_s, u"core_gates"_s}}));
        }
        EXPECT_EQ(writes(), c.roadmapWrites);
        EXPECT_EQ(genUi.prefetched, c.prefetchedLevels);

        // Besides the recorded writes, the roadmap on show has to change too, and in the completed
        // place alone.
        const Roadmap &shown = *roadmapHolder.state().roadmap;
        for (int i = 0; i < shown.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const RoadmapStep &step = shown.steps[i];
            // An empty stepIndex equals no i, so without a roadmap all steps are expected to stay
            // pending. A finished satellite leaves its main step pending.
            const bool mainDone = c.stepIndex == i && !c.satelliteIndex;
            const bool satelliteDone = c.stepIndex == i && c.satelliteIndex;
            EXPECT_EQ(step.status, mainDone ? done : u"pending"_s);
            EXPECT_EQ(step.satelliteSteps->front().status, satelliteDone ? done : u"pending"_s);
        }

        // Every later trigger only tells the roadmap again.
        EXPECT_TRUE(run(cubit->finishLessonIfCoreComplete()));
        settle();
        EXPECT_EQ(lessonProgress.marked.size(), c.savedComplete ? 0 : 1);
        EXPECT_EQ(progress.count(u"lesson_complete"_s), c.savedComplete ? 0 : 1);
        // The repeated call sends as many writes again, while the mark and the award are not
        // repeated.
        EXPECT_EQ(writes().size(), c.roadmapWrites.size() * 2);
    }
}

TEST_F(LessonCompletionTest, TwoChecksAtOnceShareOneCompletionAndOneAward) {
    showRoadmap(lessonRoadmap(10));
    load(u"scenario-1"_s, false, u"rm-1"_s, 4);
    reachTheLastPracticeSentence();
    ASSERT_EQ(active().currentSentenceIndex, 9);
    ASSERT_TRUE(lessonProgress.marked.isEmpty());

    TestGate gate;
    // Holds the completion check until open(), so that the calls below overlap.
    lessonProgress.gate = &gate;
    // The last assessment completes practice: its report starts one check, and the sentence
    // move waits for another; the screen's exit button asks a third time meanwhile.
    auto lastSentence = cubit->goToNextSentence(SpeechAssessment{u"good"_s, 90, 80, {}});
    auto exit = cubit->finishLessonIfCoreComplete();
    settle();
    // Later callers have to join the running completion; if each ran its own, the lesson would be
    // marked and awarded more than once.
    EXPECT_EQ(lessonProgress.completionChecks.size(), 1);
    gate.open();
    const auto exitOutcome = runTask(std::move(exit));
    ASSERT_TRUE(exitOutcome.ok());
    EXPECT_TRUE(*exitOutcome.value);
    run(std::move(lastSentence));
    settle();

    EXPECT_EQ(lessonProgress.completionChecks.size(), 1);
    EXPECT_EQ(lessonProgress.marked, QStringList{u"scenario-1"_s});
    EXPECT_EQ(progress.count(u"lesson_complete"_s), 1);
    EXPECT_EQ(writes(), (QList<Write>{{u"rm-1"_s, 4, {}, u"completed"_s, {}, {}}}));
    // The waiting sentence move ends on the summary, as there is no sentence after the last one
    // and the lesson is complete.
    EXPECT_EQ(active().currentStep, LessonStep::Summary);
}

TEST_F(LessonCompletionTest, ACompletionRunsToItsEndWhenThePageGoesMeanwhile) {
    showRoadmap(lessonRoadmap(10));
    load(u"scenario-1"_s, false, u"rm-1"_s, 2);
    TestGate gate;
    lessonProgress.gate = &gate;
    completeCoreSteps();
    // completeCoreSteps() has returned although the gate is shut: step reports do not wait for the
    // completion, which is now halfway.
    ASSERT_EQ(lessonProgress.completionChecks.size(), 1);
    cubit->close();
    recorder.reset();
    // The cubit is destroyed while the completion still waits, so from here on the completion must
    // not depend on the cubit being alive.
    cubit.reset();
    gate.open();
    settle();
    EXPECT_EQ(lessonProgress.marked, QStringList{u"scenario-1"_s});
    EXPECT_EQ(progress.count(u"lesson_complete"_s), 1);
    EXPECT_EQ(writes(), (QList<Write>{{u"rm-1"_s, 2, {}, u"completed"_s, {}, {}}}));
    EXPECT_EQ(roadmapHolder.state().roadmap->steps[2].status, u"completed"_s);
}

TEST_F(LessonCompletionTest, AFailedCompletionIsTriedAgainByTheNextTrigger) {
    load();
    lessonProgress.markFailure = std::make_exception_ptr(StateError(u"offline"_s));
    completeCoreSteps();
    settle();
    EXPECT_FALSE(run(cubit->finishLessonIfCoreComplete())) << "a second try fails the same way";
    // The list grows with each attempt, also a failing one: the first came from the step reports,
    // the second from the call above. The award comes after a successful mark, so it is still
    // missing.
    EXPECT_EQ(lessonProgress.marked.size(), 2);
    EXPECT_EQ(progress.count(u"lesson_complete"_s), 0);

    lessonProgress.markFailure = nullptr;
    EXPECT_TRUE(run(cubit->finishLessonIfCoreComplete()));
    EXPECT_EQ(lessonProgress.marked.size(), 3);
    EXPECT_EQ(progress.count(u"lesson_complete"_s), 1);
}

TEST_F(LessonCompletionTest, EachStepAndTheLessonAreCelebratedOnce) {
    load();
    completeCoreSteps();
    // The same reports a second time add nothing: five step celebrations and one for the lesson
    // remain. Reading has none of its own.
    completeCoreSteps();
    settle();
    EXPECT_EQ(celebrationKeys(), (QStringList{
                                     u"celebration.sub_step.deepDive_done"_s,
                                     u"celebration.sub_step.focusDrill_done"_s,
                                     u"celebration.sub_step.exercises_done"_s,
                                     u"celebration.sub_step.flashcards_done"_s,
                                     u"celebration.sub_step.practice_done"_s,
                                     u"celebration.main_done"_s,
                                 }));
    EXPECT_EQ(celebrated.last().kind, CelebrationKind::main);
}

TEST_F(LessonCompletionTest, ProgressFinishedOnAnEarlierVisitIsNotCelebratedAgain) {
    // The saved reports already meet the core gates, so what is sent below does not bring a gate
    // from open to met.
    lessonProgress.rows.insert(
        u"scenario-1"_s, {true,
                          {},
                          {{u"reading"_s, {{u"durationInSeconds"_s, 40}}},
                           {u"deepDive"_s, {{u"totalPhrases"_s, 2}, {u"attemptedCount"_s, 2}}},
                           {u"focusDrill"_s, {{u"completedSentences"_s, 10}}},
                           {u"exercises"_s, {{u"completedCount"_s, 4}}},
                           {u"flashcards"_s, {{u"reviewedCount"_s, 3}}},
                           {u"practice"_s, {{u"completedSentences"_s, 10}}}}});
    load();
    completeCoreSteps();
    run(cubit->updateStepProgress(LessonStep::DeepDive, {{u"attemptedCount"_s, 3}}));
    settle();
    EXPECT_TRUE(celebrated.isEmpty());
    EXPECT_TRUE(lessonProgress.marked.isEmpty()) << "saved as complete";
    EXPECT_EQ(progress.count(u"lesson_complete"_s), 0);
}

TEST_F(LessonCompletionTest, APlacementLessonCelebratesNothing) {
    load(u"scenario-1"_s, true);
    completeCoreSteps();
    settle();
    EXPECT_TRUE(celebrated.isEmpty());
    EXPECT_EQ(progress.count(u"lesson_complete"_s), 1) << "it still completes";
}

TEST_F(LessonCompletionTest, ADeepDiveWithoutPhrasesPassesButKeepsTheLessonFromItsCelebration) {
    load();
    // With 0 phrases the deep dive passes its gate and blocks nothing, but it earns no celebration
    // of its own, and main_done stays away as well. The practice report comes last and meets the
    // last gate.
    const QList<std::pair<LessonStep, QVariantMap>> reports{
        {LessonStep::DeepDive, {{u"totalPhrases"_s, 0}}},
        {LessonStep::Reading, {{u"durationInSeconds"_s, 45}}},
        {LessonStep::FocusDrill, {{u"completedSentences"_s, 10}}},
        {LessonStep::Exercises, {{u"completedCount"_s, 4}}},
        {LessonStep::Flashcards, {{u"reviewedCount"_s, 3}}},
        {LessonStep::Practice, {{u"completedSentences"_s, 10}}},
    };
    for (const auto &[step, report] : reports) run(cubit->updateStepProgress(step, report));
    settle();
    EXPECT_TRUE(active().isCompleted(LessonStep::DeepDive));
    EXPECT_EQ(progress.count(u"lesson_complete"_s), 1) << "the gates complete the lesson";
    EXPECT_EQ(celebrationKeys(), (QStringList{
                                     u"celebration.sub_step.focusDrill_done"_s,
                                     u"celebration.sub_step.exercises_done"_s,
                                     u"celebration.sub_step.flashcards_done"_s,
                                     u"celebration.sub_step.practice_done"_s,
                                 }));
}

}  // namespace
