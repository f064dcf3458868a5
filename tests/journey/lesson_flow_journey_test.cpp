/*
 * Takes one generated lesson from loading to completion through the lesson flow's state holder,
 * then checks the result on the device, in the in-process cloud and on a second installation. The
 * roadmap is saved first, content is made for one of its steps, and the lesson is opened with that
 * roadmap and step so that finishing it can complete the step. Each installation has its own
 * temporary folder, so what the second one knows of the lesson has come through the cloud. Pending
 * cloud writes must therefore settle before another installation reads.
 */
#include <memory>

#include "data/lesson_progress/lesson_progress_repository.h"
#include "data/progress/progress_repository.h"
#include "journey/journey_fixture.h"
#include "lesson/lesson_flow_cubit.h"
#include "lesson/lesson_flow_cubit_factory.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_cubit.h"

using namespace Qt::StringLiterals;

namespace {

// Must equal the number of games in the loop of workThroughTheLesson(), because the expected award
// adds 10 for each: 50 + 10 * 3 = 80.
constexpr int kGames = 3;

class LessonFlowJourneyTest : public JourneyTest {
protected:
    // Returns a reference, so the fallback is static and outlives the call. A lesson that is not
    // active records a failure and the caller goes on with empty content.
    static const LessonFlowState::Active &shown(const LessonFlowCubit &lesson) {
        static const LessonFlowState::Active none;
        const auto *active = lesson.state().asActive();
        EXPECT_TRUE(active) << lesson.state().toString().toStdString();
        return active ? *active : none;
    }

    // A failed assertion leaves just this helper: the test is marked as failed, but the caller
    // still runs its next line.
    static void run(QCoro::Task<> task) {
        const auto outcome = runTask(std::move(task));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    }

    // The learner works through every step the way the lesson screen reports it.
    static void workThroughTheLesson(LessonFlowCubit &lesson) {
        const auto &sentences = shown(lesson).scenario.sentences;
        run(lesson.updateStepProgress(LessonStep::Reading, {{u"durationInSeconds"_s, 42}}));
        ASSERT_TRUE(lesson.nextStep());
        run(lesson.updateStepProgress(LessonStep::DeepDive,
                                      {{u"totalPhrases"_s, 3}, {u"attemptedCount"_s, 3}}));
        ASSERT_TRUE(lesson.nextStep());
        for (const Sentence &sentence : sentences)
            run(lesson.recordFocusDrillSentence(sentence.id, u"speak"_s, 88));
        ASSERT_TRUE(lesson.nextStep());
        // Three games are played here; a game added or removed changes the expected XP through
        // kGames.
        for (const ExerciseType type :
             {ExerciseType::sentenceScramble, ExerciseType::fillInBlank, ExerciseType::swipe}) {
            run(lesson.startExercise(type));
            ASSERT_EQ(shown(lesson).activeExercise, type) << "the game's content is there";
            run(lesson.completeExercise());
        }
        ASSERT_TRUE(lesson.nextStep());
        // The list is copied, so the loop keeps its own words while the reviews are recorded in
        // the lesson.
        const QList<VocabularyWord> words = shown(lesson).vocabulary;
        for (const VocabularyWord &word : words) run(lesson.recordFlashcardReview(word.id, 4));
        ASSERT_TRUE(lesson.nextStep());
        const SpeechAssessment good{u"Clear and natural."_s, 86, 80, {}};
        // One call for each sentence, the last one included. No nextStep() follows, so the last
        // call itself has to bring the lesson to Summary, where the test expects it.
        for (int i = 0; i < sentences.size(); ++i) run(lesson.goToNextSentence(good));
    }
};

TEST_F(LessonFlowJourneyTest, AGeneratedStepsLessonRunsFromLoadToCompletion) {
    const QString userId = u"learner-lesson"_s;
    JourneyApp app(cloud, userId);
    const Roadmap roadmap = saveRoadmap(app.get<IRoadmapRepository>(), userId);
    ASSERT_TRUE(roadmap.id);
    // Step 1 has no satellites in the draft roadmap, unlike step 0, so the lesson alone is
    // expected to complete it.
    const ContentGenerationJob job = readyContent(app.get<IRoadmapRepository>(), *roadmap.id, 1);
    ASSERT_TRUE(job.scenarioContentId);
    const QString scenarioId = *job.scenarioContentId;
    RoadmapCubit &roadmapHolder = app.get<RoadmapCubit>();
    // The holder must have the roadmap before the lesson ends, since its copy of step 1 is checked
    // for the new status at the end.
    run(roadmapHolder.loadRoadmap(u"de"_s));
    ASSERT_TRUE(roadmapHolder.state().roadmap);

    const auto lesson = app.get<LessonFlowCubitFactory>().make(false, true);
    run(lesson->loadScenario(scenarioId, roadmap.id, 1));
    const LessonFlowState::Active &opened = shown(*lesson);
    EXPECT_EQ(opened.scenario.id, scenarioId);
    EXPECT_EQ(opened.scenario.targetLanguage, u"de"_s);
    EXPECT_EQ(opened.scenario.cefrLevel, u"A1"_s) << "the roadmap's level";
    EXPECT_FALSE(opened.scenario.sentences.isEmpty());
    ASSERT_FALSE(opened.vocabulary.isEmpty());
    // Pronunciations may arrive after loading, so the state is read afresh on each poll. An empty
    // vocabulary would pass at once, which is why it is ruled out above.
    EXPECT_TRUE(waitUntil([&] {
        for (const VocabularyWord &word : shown(*lesson).vocabulary)
            if (!word.ipa || word.ipa->isEmpty()) return false;
        return true;
    })) << "the dictionary gives every lesson word its pronunciation";

    run(lesson->updateStepProgress(LessonStep::Reading, {{u"durationInSeconds"_s, 42}}));
    // Without this wait the second installation could read before the reading step has reached the
    // cloud.
    run(app.get<LessonProgressRepository>().cloudWritesSettled());
    {
        JourneyApp otherDevice(cloud, userId);
        const auto read =
            runTask(otherDevice.get<LessonProgressRepository>().getProgress(scenarioId)).value;
        ASSERT_TRUE(read && *read);
        EXPECT_EQ((*read)->completedSteps, QStringList{u"reading"_s});
        EXPECT_EQ((*read)->stepProgress.value(u"reading"_s).value(u"durationInSeconds"_s), 42);
        EXPECT_FALSE((*read)->isFullyCompleted);
    }

    workThroughTheLesson(*lesson);
    const LessonFlowState::Active &finished = shown(*lesson);
    EXPECT_EQ(finished.currentStep, LessonStep::Summary);
    for (const LessonStep step :
         {LessonStep::Reading, LessonStep::DeepDive, LessonStep::FocusDrill, LessonStep::Exercises,
          LessonStep::Flashcards, LessonStep::Practice})
        EXPECT_TRUE(finished.isCompleted(step)) << lessonStepName(step).toStdString();
    const auto completed = runTask(lesson->finishLessonIfCoreComplete());
    ASSERT_TRUE(completed.ok());
    EXPECT_TRUE(*completed.value);

    // One "lesson_complete" award besides the games'; the step completed in the cloud and on
    // the roadmap shown.
    const qint64 expectedXp = 50 + 10 * kGames;
    // The total is checked exactly: 80 means that the lesson's award came once and each game's
    // once.
    ASSERT_TRUE(app.get<ILearningProgressService>().currentProgress());
    EXPECT_EQ(app.get<ILearningProgressService>().currentProgress()->totalXp, expectedXp);
    const auto cloudRoadmap =
        runTask(app.get<IRoadmapRepository>().getRoadmapById(*roadmap.id)).value;
    ASSERT_TRUE(cloudRoadmap && *cloudRoadmap);
    EXPECT_EQ((*cloudRoadmap)->steps[1].status, u"completed"_s);
    EXPECT_EQ(roadmapHolder.state().roadmap->steps[1].status, u"completed"_s);

    // Opened again on another device and finished again: no second award.
    run(app.get<LessonProgressRepository>().cloudWritesSettled());
    JourneyApp otherDevice(cloud, userId);
    const auto again = otherDevice.get<LessonFlowCubitFactory>().make(false, true);
    run(again->loadScenario(scenarioId, roadmap.id, 1));
    // Six steps, Reading to Practice, come back from the cloud; Summary is not counted among them.
    EXPECT_EQ(shown(*again).completedSteps.size(), 6);
    const auto second = runTask(again->finishLessonIfCoreComplete());
    ASSERT_TRUE(second.ok());
    // True again although no XP is added, so the answer means that the lesson is complete, not
    // that an award was given.
    EXPECT_TRUE(*second.value);
    const auto progress = runTask(otherDevice.get<IProgressRepository>().getProgress(u"de"_s));
    ASSERT_TRUE(progress.ok() && *progress.value);
    EXPECT_EQ((*progress.value)->totalXp, expectedXp);
    EXPECT_TRUE(
        *runTask(otherDevice.get<LessonProgressRepository>().isCompleted(scenarioId)).value);
    // Both lessons are closed while the installations that made them still exist.
    again->close();
    lesson->close();
}

}  // namespace
