/*
 * Drives a LessonFlowCubit from loading to the summary over in-memory collaborators, and checks
 * the states it publishes, the calls it makes and the progress it saves. A test seeds the fakes
 * first, then loads the lesson, acts through the cubit and reads active() or states(). Operations
 * that return a task are awaited with run(). settle() lets work that was started without a task
 * finish, so it belongs before counting saves or publications. Timing cases hand a TestGate to a
 * fake, which keeps its answer back until gate.open().
 */
#include <gtest/gtest.h>

#include <functional>

#include "lesson/lesson_flow_fixture.h"
#include "lesson/lesson_gates.h"

using namespace Qt::StringLiterals;

namespace {

using Active = LessonFlowState::Active;

// Adds no members of its own: the cubit, the recorder, the fakes and the helpers such as load(),
// open(), run() and settle() come from the fixture.
class LessonFlowCubitTest : public LessonFlowFixture {};

// --- loading -------------------------------------------------------------------------------

TEST_F(LessonFlowCubitTest, LoadsTheLessonThenItsSavedProgressAlwaysAtReading) {
    // The saved row mixes two step names the lesson knows with "warmUp", which it does not. Three
    // saved names therefore become two completed steps below, and the warmUp progress disappears
    // along with its name instead of failing the load.
    lessonProgress.rows.insert(u"scenario-1"_s, {false,
                                                 {u"reading"_s, u"practice"_s, u"warmUp"_s},
                                                 {{u"practice"_s, {{u"completedSentences"_s, 8}}},
                                                  {u"warmUp"_s, {{u"x"_s, 1}}}}});
    LessonFlowCubit &lesson = load();

    // The lesson is published twice after the loading state: once bare, so it can be shown early,
    // and once with its saved progress merged in. The second state must therefore have no
    // completed steps yet.
    ASSERT_EQ(states().size(), 3);
    EXPECT_TRUE(states()[0].isLoading());
    const Active *first = states()[1].asActive();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->scenario, germanLesson());
    EXPECT_TRUE(first->completedSteps.isEmpty());
    QStringList ids;
    // Ids are compared as an ordered list, so a reordered vocabulary fails as surely as a changed
    // id scheme.
    for (const VocabularyWord &word : first->vocabulary) ids.append(word.id);
    EXPECT_EQ(ids, (QStringList{u"word_wort0_de"_s, u"word_wort1_de"_s, u"word_wort2_de"_s}));

    // Reading and Practice are both already done in the saved row, yet the lesson still opens at
    // Reading on sentence 0: saved progress restores what was achieved, not the position.
    const Active &shown = active();
    EXPECT_EQ(shown.currentStep, LessonStep::Reading);
    EXPECT_EQ(shown.currentSentenceIndex, 0);
    EXPECT_EQ(shown.completedSteps, (QList{LessonStep::Reading, LessonStep::Practice}));
    EXPECT_EQ(shown.stepProgress,
              (LessonStepProgress{{LessonStep::Practice, {{u"completedSentences"_s, 8}}}}));
    EXPECT_EQ(lesson.state(), states().last());

    EXPECT_EQ(progress.loaded, QStringList{u"de"_s});
    ASSERT_EQ(history.items.size(), 1);
    const HistoryItem &entry = history.items.front();
    EXPECT_EQ(entry.scenarioId, u"scenario-1"_s);
    // The cubit hands the entry over with both ids empty, while category and topic carry the same
    // text.
    EXPECT_TRUE(entry.id.isEmpty() && entry.userId.isEmpty());
    EXPECT_EQ(entry.category, u"Food"_s);
    EXPECT_EQ(entry.topic, u"Food"_s);
    EXPECT_EQ(entry.targetLang, u"de"_s);
    ASSERT_EQ(vocabulary.enrolled.size(), 1);
    EXPECT_EQ(vocabulary.enrolled.front().first, u"scenario-1"_s);
    // Enrolment must get the same word list the state shows, so a difference between what is
    // displayed and what is enrolled fails here.
    EXPECT_EQ(vocabulary.enrolled.front().second, shown.vocabulary);
    const auto stored = run(localVocabulary.getAllWords(u"de"_s, u"en"_s));
    EXPECT_EQ(stored.size(), 3) << "the lesson words are saved on the device";
}

// Saved progress is merged into the live state and does not replace it. The row knows only
// Practice, the learner finishes Reading and reports DeepDive while loading is under way, and all
// three have to survive.
TEST_F(LessonFlowCubitTest, MovesMadeWhileTheSavedProgressIsReadStay) {
    lessonProgress.rows.insert(
        u"scenario-1"_s,
        {false, {u"practice"_s}, {{u"practice"_s, {{u"completedSentences"_s, 8}}}}});
    TestGate gate;
    // In this fake the gate holds the dictionary and review answers only; reading the saved
    // progress has no gate.
    vocabulary.gate = &gate;
    LessonFlowCubit &lesson = open();
    // The task is kept and not run, so the moves below are made before anyone waits for the load
    // to end.
    auto loading = lesson.loadScenario(u"scenario-1"_s);
    settle();
    ASSERT_NE(lesson.state().asActive(), nullptr) << "the lesson shows before its words are in";
    // Leaving Reading completes it, which gives the live state a finished step that the saved row
    // lacks.
    ASSERT_TRUE(lesson.nextStep());
    run(lesson.updateStepProgress(LessonStep::DeepDive,
                                  {{u"totalPhrases"_s, 3}, {u"attemptedCount"_s, 1}}));
    gate.open();
    run(std::move(loading));

    EXPECT_EQ(active().currentStep, LessonStep::DeepDive);
    // The union of both sources: Reading from the live move, Practice from the saved row. The
    // current step stays where the learner went, not back at Reading.
    EXPECT_EQ(active().completedSteps, (QList{LessonStep::Reading, LessonStep::Practice}));
    EXPECT_EQ(active().progressOf(LessonStep::DeepDive),
              (QVariantMap{{u"totalPhrases"_s, 3}, {u"attemptedCount"_s, 1}}));
    EXPECT_EQ(active().progressOf(LessonStep::Practice),
              (QVariantMap{{u"completedSentences"_s, 8}}));
    EXPECT_EQ(active().vocabulary.size(), 3);
}

TEST_F(LessonFlowCubitTest, AMissingScenarioEndsInItsErrorAndWritesNothing) {
    run(open().loadScenario(u"nowhere"_s));
    // Exactly two publications, with the error as the last. The whole list is compared, so a stray
    // active state in between would fail.
    EXPECT_EQ(states(),
              (QList{LessonFlowState::loading(), LessonFlowState::error(u"Scenario not found"_s)}));
    EXPECT_EQ(cubit->state().toString(), u"LessonFlowState.error(message: Scenario not found)"_s);
    EXPECT_TRUE(history.items.isEmpty());
    EXPECT_TRUE(vocabulary.enrolled.isEmpty());
    EXPECT_TRUE(lessonProgress.saves.isEmpty());
}

TEST_F(LessonFlowCubitTest, ALessonWithoutWordsStartsWithItsFlashcardsDone) {
    // Four sentences and no words. With nothing to review, the flashcards gate counts as met on
    // load, without any action by the learner.
    scenarios.scenarios.insert(u"quiet"_s, germanLesson(4, 0, u"quiet"_s));
    lessonProgress.rows.insert(u"quiet"_s,
                               {false, {}, {{u"flashcards"_s, {{u"flippedCount"_s, 2}}}}});
    load(u"quiet"_s);
    EXPECT_EQ(active().completedSteps, QList{LessonStep::Flashcards});
    // The saved flippedCount of 2 is kept, and the two zero counts are added beside it: filling in
    // the empty deck merges into the saved map.
    EXPECT_EQ(active().progressOf(LessonStep::Flashcards),
              (QVariantMap{{u"flippedCount"_s, 2}, {u"reviewedCount"_s, 0}, {u"totalCards"_s, 0}}));
    EXPECT_TRUE(vocabulary.enrolled.isEmpty());
    EXPECT_TRUE(tts.prewarmed.isEmpty()) << "no words, no word warm-up";
}

TEST_F(LessonFlowCubitTest, UnreadableSavedProgressStartsTheLessonAfresh) {
    // The fake throws this from getProgress. The load has to absorb it and end in the same state
    // as a lesson that has no saved row at all.
    lessonProgress.readFailure = std::make_exception_ptr(StateError(u"disk"_s));
    load();
    EXPECT_TRUE(active().completedSteps.isEmpty());
    EXPECT_TRUE(active().stepProgress.isEmpty());
}

TEST_F(LessonFlowCubitTest, AHolderClosedBeforeTheAnswerPublishesNothingMore) {
    TestGate gate;
    scenarios.gate = &gate;
    LessonFlowCubit &lesson = open();
    auto loading = lesson.loadScenario(u"scenario-1"_s);
    // The close lands while getScenario is still waiting at the gate. Only the loading state is
    // out by then, so anything further in the list was published after the close.
    lesson.close();
    gate.open();
    settle();
    EXPECT_EQ(states(), QList{LessonFlowState::loading()});
    EXPECT_TRUE(history.items.isEmpty());
    // Forced, so an unmet step gate cannot be the reason for the refusal.
    EXPECT_FALSE(lesson.nextStep(true));
}

// One operation that stops at a gate. Every entry is run against both ways of losing the holder,
// closing and destroying.
struct ClosedMidwayCase {
    const char *name;
    // Holds the awaited answer back, then starts the operation.
    std::function<QCoro::Task<>(TestGate *)> start;
};

// Each operation is left waiting on its collaborator, the page closes (or destroys) the holder,
// the answer comes: nothing more is published and the operation ends (a destroyed holder's
// operation may end by raising ReleasedError, which touches nothing of it).
TEST_F(LessonFlowCubitTest, AHolderClosedMidOperationPublishesNothingMore) {
    // Each lambda installs the gate itself, after the round's load() is over, so that only the
    // operation under test is held back.
    const QList<ClosedMidwayCase> cases{
        {"a_review_awaiting_the_cloud",
         [this](TestGate *gate) {
             vocabulary.gate = gate;
             return cubit->recordFlashcardReview(u"word_wort0_de"_s, 5);
         }},
        {"a_next_sentence_awaiting_its_save",
         [this](TestGate *gate) {
             // From Practice, the assessed sentence leads to the save that the gate then holds.
             cubit->setStep(LessonStep::Practice);
             lessonProgress.saveGate = gate;
             return cubit->goToNextSentence(SpeechAssessment{u"ok"_s, 90, 80, {}});
         }},
        {"a_game_awaiting_its_content",
         [this](TestGate *gate) {
             // The content is there so that the late answer would open a game, and publish it, if
             // the holder were still alive.
             exercises.contents.insert(ExerciseType::swipe, SwipeExercise{});
             exercises.gate = gate;
             return cubit->startExercise(ExerciseType::swipe);
         }},
        {"a_finished_game_awaiting_its_save",
         [this](TestGate *gate) {
             exercises.contents.insert(ExerciseType::swipe, SwipeExercise{});
             // The game is opened completely before the save gate goes in. What waits is then the
             // finish and not the start.
             run(cubit->startExercise(ExerciseType::swipe));
             lessonProgress.saveGate = gate;
             return cubit->completeExercise();
         }},
        {"a_focus_drill_sentence_awaiting_its_save",
         [this](TestGate *gate) {
             lessonProgress.saveGate = gate;
             return cubit->recordFocusDrillSentence(u"s0"_s, u"speak"_s, 90);
         }},
    };
    for (const ClosedMidwayCase &c : cases) {
        for (const bool destroyed : {false, true}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(destroyed ? "holder destroyed" : "holder closed");
            TestGate gate;
            // Every round needs a new load, because the previous one left the cubit closed or
            // destroyed. Settling afterwards keeps leftover loading work out of the count taken
            // below.
            load();
            settle();
            bool ended = false;
            // Wraps the operation so its end can be observed without blocking on it. The lambda
            // captures nothing and takes all it needs as parameters, which are copied into the
            // coroutine frame. A ReleasedError counts as an end only when the holder was
            // destroyed; after a plain close it is rethrown, the flag stays false and the wait
            // below fails.
            auto watch = [](QCoro::Task<> task, bool *done, bool released) -> QCoro::Task<> {
                try {
                    co_await std::move(task);
                } catch (const ReleasedError &) {
                    if (!released) throw;
                }
                *done = true;
            };
            // A QCoro task starts running at once, so by the end of settle() the operation has
            // reached its gate.
            auto running = watch(c.start(&gate), &ended, destroyed);
            settle();
            ASSERT_FALSE(ended) << "the operation waits on its collaborator";
            const qsizetype published = states().size();
            if (destroyed) {
                // The recorder goes before the cubit. With it gone there is no list to compare,
                // which is why destroyed rounds check only that the operation ends.
                recorder.reset();
                cubit.reset();
            } else {
                cubit->close();
                // Calls that do not wait for anything must be just as silent on a closed holder.
                // They come after the count was taken, so any state they published would show up.
                cubit->addDefinedWord({.id = u"w"_s, .word = u"Brot"_s});
                cubit->recordFlashcardInteraction();
            }
            gate.open();
            // Being silent is not enough: the suspended operation must also run to its end and not
            // hang once the holder is gone.
            EXPECT_TRUE(waitUntil([&] { return ended; }));
            settle();
            if (!destroyed) {
                EXPECT_EQ(states().size(), published);
            }
            // The fakes serve every round, while this gate dies with the current one, so they are
            // detached before the next load().
            vocabulary.gate = nullptr;
            lessonProgress.saveGate = nullptr;
            exercises.gate = nullptr;
        }
    }
}

TEST_F(LessonFlowCubitTest, EnrichmentAnsweredAfterTheCloseChangesNothing) {
    TestGate gate;
    vocabulary.gate = &gate;
    // The entry matches the first lesson word and carries an ipa, so applying the answer would
    // leave a visible trace in the state.
    vocabulary.dictionary = {
        {.id = u"dict-1"_s, .word = u"Wort0"_s, .translation = u"word"_s, .ipa = u"vɔʁt"_s}};
    // load() comes back although the dictionary answer is still held: the lookup runs beside the
    // load and is applied later, if the holder is still open.
    load();
    settle();
    ASSERT_EQ(vocabulary.lookups.size(), 1) << "the dictionary is asked";
    cubit->close();
    const qsizetype published = states().size();
    gate.open();
    settle();
    EXPECT_EQ(states().size(), published);
    // The last state stays readable after the close, and its first word is still without the
    // dictionary's ipa.
    EXPECT_FALSE(active().vocabulary.front().ipa);
}

// --- step moves ----------------------------------------------------------------------------

struct ForwardCase {
    const char *name;
    // Entered with setStep(), which places the learner there without passing through the gates of
    // the earlier steps.
    LessonStep from;
    QVariantMap progress;  // reported for `from` first
    // Passed to nextStep(): moves on even if the gate of the step is unmet.
    bool force = false;
    // Passed to load(): a placement lesson passes unmet gates without force, but counts them.
    bool placement = false;
    // The expected answer of nextStep(); false also means that the state must stay untouched.
    bool moved = false;
    // The expected gateBypasses afterwards. It rises only in a placement lesson and only for an
    // unmet gate, forced or not.
    qint64 bypasses = 0;
};

// Each gate judges the progress of the step being left. DeepDive refuses while totalPhrases is
// unknown but passes when it is 0; Exercises passes with 3 of 4 games, while 2 need force. Reading
// has nothing to bypass, so placement does not count it, and Summary cannot be left even with
// force and placement together.
TEST_F(LessonFlowCubitTest, ForwardByTheGateOfTheStepLeft) {
    const QList<ForwardCase> cases{
        {"reading_moves_on_before_its_30_seconds", LessonStep::Reading, {}, false, false, true, 0},
        {"deep_dive_without_phrase_count_is_refused",
         LessonStep::DeepDive,
         {},
         false,
         false,
         false,
         0},
        {"deep_dive_without_phrases_moves_on",
         LessonStep::DeepDive,
         {{u"totalPhrases"_s, 0}},
         false,
         false,
         true,
         0},
        {"forced_past_an_unmet_gate",
         LessonStep::Exercises,
         {{u"completedCount"_s, 2}},
         true,
         false,
         true,
         0},
        {"exercises_three_of_four",
         LessonStep::Exercises,
         {{u"completedCount"_s, 3}},
         false,
         false,
         true,
         0},
        {"placement_passes_an_unmet_gate_and_counts_it",
         LessonStep::FocusDrill,
         {},
         false,
         true,
         true,
         1},
        {"placement_counts_a_forced_bypass_too", LessonStep::Flashcards, {}, true, true, true, 1},
        {"placement_with_the_gate_met_counts_nothing",
         LessonStep::Practice,
         {{u"completedSentences"_s, 10}},
         false,
         true,
         true,
         0},
        {"placement_reading_never_counts", LessonStep::Reading, {}, false, true, true, 0},
        {"summary_is_the_end", LessonStep::Summary, {}, true, true, false, 0},
    };
    for (const ForwardCase &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one scenario id. Without clearing, steps saved by one case would be
        // loaded as completed in the next and hide an unmet gate.
        lessonProgress.rows.clear();
        LessonFlowCubit &lesson = load(u"scenario-1"_s, c.placement);
        // Progress is reported before the step is entered: updateStepProgress() goes by the step
        // it is given, not by the current one.
        if (!c.progress.isEmpty()) run(lesson.updateStepProgress(c.from, c.progress));
        lesson.setStep(c.from);
        const Active before = active();
        const qsizetype savesBefore = lessonProgress.saves.size();

        EXPECT_EQ(lesson.nextStep(c.force), c.moved);
        EXPECT_EQ(lesson.placementCounters().gateBypasses, c.bypasses);
        if (!c.moved) {
            // A refused move changes nothing at all, not even the sentence index.
            EXPECT_EQ(active(), before);
            continue;
        }
        // Relies on LessonStep values being consecutive in lesson order. Summary is refused and
        // leaves the loop body above, so the cast never runs past the last step.
        const auto next = static_cast<LessonStep>(static_cast<int>(c.from) + 1);
        EXPECT_EQ(active().currentStep, next);
        EXPECT_EQ(active().currentSentenceIndex, 0);
        EXPECT_TRUE(active().completedSteps.contains(c.from));
        // nextStep() returns a bool and not a task, so the save it starts has to be given time
        // before it can be counted.
        settle();
        // Moving on saves once, and only if it completes the step. If the reported progress had
        // already completed it, the move adds no second save.
        EXPECT_EQ(lessonProgress.saves.size(), savesBefore + (before.isCompleted(c.from) ? 0 : 1));
    }
}

TEST_F(LessonFlowCubitTest, BackOneStepAtTheFirstSentenceAndNothingBeforeReading) {
    LessonFlowCubit &lesson = load();
    lesson.previousStep();
    EXPECT_EQ(active().currentStep, LessonStep::Reading);

    lesson.setStep(LessonStep::Practice);
    // A sentence other than 0 and some practice progress are set up first, so that the index reset
    // and the untouched completion list can be told apart from the initial values.
    lesson.goToSentence(4);
    run(lesson.updateStepProgress(LessonStep::Practice, {{u"completedSentences"_s, 9}}));
    const QList<LessonStep> completed = active().completedSteps;
    lesson.previousStep();
    EXPECT_EQ(active().currentStep, LessonStep::Flashcards);
    EXPECT_EQ(active().currentSentenceIndex, 0);
    // Going back neither withdraws completed steps nor adds the step that was left.
    EXPECT_EQ(active().completedSteps, completed);
}

TEST_F(LessonFlowCubitTest, JumpingKeepsTheSentenceClosesTheGameAndRunsTheCompletionAtTheSummary) {
    exercises.contents.insert(ExerciseType::swipe, SwipeExercise{});
    LessonFlowCubit &lesson = load();
    lesson.setStep(LessonStep::Practice);
    // Sentence 3 and an open game give the jump something to keep and something to close.
    lesson.goToSentence(3);
    run(lesson.startExercise(ExerciseType::swipe));
    ASSERT_EQ(active().activeExercise, ExerciseType::swipe);

    // Unlike nextStep(), a jump keeps the sentence index. The open game is dropped entirely, both
    // its type and its content.
    lesson.jumpToStep(LessonStep::Summary);
    EXPECT_EQ(active().currentStep, LessonStep::Summary);
    EXPECT_EQ(active().currentSentenceIndex, 3);
    EXPECT_FALSE(active().activeExercise);
    EXPECT_FALSE(active().activeExerciseData);
    EXPECT_TRUE(active().completedSteps.isEmpty()) << "no gate is checked";
}

TEST_F(LessonFlowCubitTest, OnlyTheJumpToTheSummaryCompletesALessonWhoseCoreIsDone) {
    QStringList core;
    // The names come from kCoreSteps itself, so the saved row stays a finished core if that list
    // changes. The row is not marked as fully completed, which leaves the completion still to be
    // done.
    for (LessonStep step : LessonGates::kCoreSteps) core.append(lessonStepName(step));
    lessonProgress.rows.insert(u"scenario-1"_s, {false, core, {}});
    LessonFlowCubit &lesson = load();
    lesson.setStep(LessonStep::Practice);
    lesson.goToSentence(2);
    settle();
    const qsizetype saves = lessonProgress.saves.size();
    // Reaches the same Summary step as the jump, but without saving, asking whether the lesson is
    // completed, or marking it, although the core is done.
    lesson.endIncompleteSession();
    settle();
    EXPECT_EQ(active().currentStep, LessonStep::Summary);
    EXPECT_EQ(active().currentSentenceIndex, 2);
    EXPECT_EQ(lessonProgress.saves.size(), saves);
    EXPECT_TRUE(lessonProgress.completionChecks.isEmpty());

    // Leaves the Summary first, so that the second jump is a real move onto it.
    lesson.jumpToStep(LessonStep::Practice);
    lesson.jumpToStep(LessonStep::Summary);
    settle();
    // The jump marks the lesson and reports lesson_complete exactly once.
    EXPECT_EQ(lessonProgress.marked, QStringList{u"scenario-1"_s});
    EXPECT_EQ(progress.count(u"lesson_complete"_s), 1);
}

// --- sentences -----------------------------------------------------------------------------

TEST_F(LessonFlowCubitTest, SentenceIndexesOutsideTheLessonAreIgnored) {
    LessonFlowCubit &lesson = load();
    settle();
    const qsizetype published = states().size();
    // The lesson has ten sentences, so 0 to 9 are valid: -1 lies just below the range, 10 just
    // above it and 999 far outside. Such indexes are dropped, not clamped to the nearest end.
    for (int index : {-1, 10, 999}) {
        SCOPED_TRACE(index);
        lesson.goToSentence(index);
        lesson.updateSentenceIndex(index);
        EXPECT_EQ(active().currentSentenceIndex, 0);
    }
    lesson.goToPreviousSentence();
    EXPECT_EQ(active().currentSentenceIndex, 0);
    // Moves that change nothing publish nothing either.
    lesson.goToSentence(0);
    lesson.previousStep();
    lesson.cancelExercise();
    // The count dates from before the loop, so this covers the rejected indexes as well as the
    // moves that would change nothing.
    EXPECT_EQ(states().size(), published);
    // 9 is the last valid index and must be accepted, the counterpart to 10 being ignored.
    lesson.updateSentenceIndex(9);
    EXPECT_EQ(active().currentSentenceIndex, 9);
    lesson.goToPreviousSentence();
    EXPECT_EQ(active().currentSentenceIndex, 8);
}

TEST_F(LessonFlowCubitTest, ALessonWithoutSentencesNeverCrashesItsSentenceSteps) {
    // No sentences and no words, so index 0 is already out of range and every total is zero.
    scenarios.scenarios.insert(u"empty"_s, germanLesson(0, 0, u"empty"_s));
    LessonFlowCubit &lesson = load(u"empty"_s);
    lesson.goToSentence(0);
    lesson.updateSentenceIndex(3);
    lesson.goToFirstSkipped();
    lesson.goToPreviousSentence();
    run(lesson.recordFocusDrillSentence(u"ghost"_s, u"speak"_s, 80));
    lesson.setStep(LessonStep::Practice);
    EXPECT_FALSE(active().currentSentence());
    // There is no sentence id to file the assessment under, so it is dropped. There is no next
    // sentence either, so this single call ends Practice and moves to the Summary.
    run(lesson.goToNextSentence(SpeechAssessment{u"fine"_s, 90, 80, {}}));
    EXPECT_TRUE(active().assessmentHistory.isEmpty());
    EXPECT_TRUE(active().completedSteps.contains(LessonStep::Practice))
        << "no sentences: the practice gate is met";
    EXPECT_EQ(active().currentStep, LessonStep::Summary);
    EXPECT_EQ(active().currentSentenceIndex, 0);
}

TEST_F(LessonFlowCubitTest, FirstSkippedIsTheFirstSentenceWithoutAssessment) {
    LessonFlowCubit &lesson = load();
    lesson.setStep(LessonStep::Practice);
    const SpeechAssessment good{u"good"_s, 90, 85, {}};
    run(lesson.goToNextSentence(good));
    // Moving on without an assessment is what skipping means. After three moves s0 and s2 are
    // assessed and s1 is not, so the search from the start stops at index 1.
    run(lesson.goToNextSentence());
    run(lesson.goToNextSentence(good));
    EXPECT_EQ(active().currentSentenceIndex, 3);
    lesson.goToFirstSkipped();
    EXPECT_EQ(active().currentSentenceIndex, 1);
}

struct LastSentenceCase {
    const char *name;
    // How many of the first nine sentences get an assessment; the tenth always gets one, so 6
    // becomes 7 of 10 and 5 becomes 6.
    int assessedBefore;
    bool passes;
};

TEST_F(LessonFlowCubitTest, TheLastPracticeSentenceEndsPracticeByItsGate) {
    for (const LastSentenceCase &c : {LastSentenceCase{"seven_of_ten_pass", 6, true},
                                      LastSentenceCase{"six_of_ten_stay", 5, false}}) {
        SCOPED_TRACE(c.name);
        lessonProgress.rows.clear();
        LessonFlowCubit &lesson = load();
        lesson.setStep(LessonStep::Practice);
        const SpeechAssessment good{u"good"_s, 90, 85, {}};
        // Nine moves lead from index 0 to 9. The first assessedBefore of them carry an assessment
        // and the rest are skips.
        for (int i = 0; i < 9; ++i) {
            std::optional<SpeechAssessment> assessment;
            if (i < c.assessedBefore) assessment = good;
            run(lesson.goToNextSentence(assessment));
        }
        ASSERT_EQ(active().currentSentenceIndex, 9);
        const qsizetype checks = lessonProgress.completionChecks.size();

        // On the last sentence there is nowhere to advance to, so the gate decides: 7 of 10 leads
        // to the Summary at sentence 0, while 6 of 10 leaves the learner in Practice at sentence
        // 9.
        run(lesson.goToNextSentence(good));
        const QVariantMap practice = active().progressOf(LessonStep::Practice);
        // The progress keeps the index of the last sentence even when the state itself has gone
        // back to 0 for the Summary.
        EXPECT_EQ(practice.value(u"currentSentenceIndex"_s), 9);
        EXPECT_EQ(practice.value(u"totalSentences"_s), 10);
        EXPECT_EQ(active().assessmentHistory.size(), c.assessedBefore + 1);
        EXPECT_EQ(active().completedSteps.contains(LessonStep::Practice), c.passes);
        EXPECT_EQ(active().currentStep, c.passes ? LessonStep::Summary : LessonStep::Practice);
        EXPECT_EQ(active().currentSentenceIndex, c.passes ? 0 : 9);
        EXPECT_FALSE(practice.contains(u"completed"_s)) << "saved, not kept in the state";
        if (c.passes) {
            EXPECT_TRUE(lessonProgress.saves.last()
                            .stepProgress.value(u"practice"_s)
                            .value(u"completed"_s)
                            .toBool());
        }
        EXPECT_EQ(lessonProgress.completionChecks.size(), checks)
            << "the core is not done: no completion starts";
    }
}

TEST_F(LessonFlowCubitTest, ASecondAssessmentOfOneSentenceChangesNothing) {
    LessonFlowCubit &lesson = load();
    lesson.setStep(LessonStep::Practice);
    const SpeechAssessment good{u"good"_s, 90, 85, {}};
    run(lesson.goToNextSentence(good));
    // Back on s0, which already has its 90 and 85.
    lesson.goToSentence(0);
    const Active before = active();
    run(lesson.goToNextSentence(SpeechAssessment{u"again"_s, 40, 30, {}}));
    // The first assessment wins. The whole state is compared, so the repeated call must not
    // advance the sentence either: the index stays 0.
    EXPECT_EQ(active(), before);
    EXPECT_EQ(active().assessmentHistory.value(u"s0"_s), good);
}

// --- games and the focus drill ---------------------------------------------------------------

TEST_F(LessonFlowCubitTest, GamesOpenFromTheirContentAndEveryFinishCounts) {
    // Only this game has content; asking for any other type gets no answer from the fake.
    exercises.contents.insert(ExerciseType::fillInBlank, FillInBlankExercises{});
    LessonFlowCubit &lesson = load();
    lesson.setStep(LessonStep::Exercises);

    run(lesson.startExercise(ExerciseType::matchingPairs));
    EXPECT_FALSE(active().activeExercise) << "no content: nothing opens";

    // The same game is finished twice to separate the two tallies: completedCount grows to 1 and
    // then 2, while completedTypes lists fillInBlank just once.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        run(lesson.startExercise(ExerciseType::fillInBlank));
        EXPECT_EQ(active().activeExercise, ExerciseType::fillInBlank);
        EXPECT_EQ(active().activeExerciseData, ExerciseContent(FillInBlankExercises{}));
        run(lesson.completeExercise());
        EXPECT_FALSE(active().activeExercise);
        EXPECT_EQ(active().progressOf(LessonStep::Exercises),
                  (QVariantMap{{u"completedCount"_s, round},
                               {u"totalCount"_s, 4},
                               {u"completedTypes"_s, QVariantList{u"fillInBlank"_s}}}));
    }
    // Repeats are passed on too: both the exercise service and the activity log hear of each
    // finish.
    EXPECT_EQ(exercises.finished, (QList{ExerciseType::fillInBlank, ExerciseType::fillInBlank}));
    EXPECT_EQ(progress.count(u"practice_step"_s), 2);
    EXPECT_EQ(
        progress.activities.last().metadata,
        (QJsonObject{{u"scenarioId"_s, u"scenario-1"_s}, {u"exerciseType"_s, u"fillInBlank"_s}}));

    run(lesson.startExercise(ExerciseType::fillInBlank));
    lesson.cancelExercise();
    EXPECT_FALSE(active().activeExercise);
    EXPECT_EQ(active().progressOf(LessonStep::Exercises).value(u"completedCount"_s), 2)
        << "a cancelled game counts nothing";
}

TEST_F(LessonFlowCubitTest, FocusDrillSentencesCountOnceWithTheirModesAndScores) {
    LessonFlowCubit &lesson = load();
    run(lesson.recordFocusDrillSentence(u"s0"_s, u"speak"_s, 80));
    run(lesson.recordFocusDrillSentence(u"s1"_s, u"scramble"_s));
    // s0 comes back in another mode. It stays one completed sentence, so the count is 2, but it
    // joins the scramble list behind s1 and its score goes from 80 to 95. s1 was recorded without
    // a score and has no entry in the scores.
    run(lesson.recordFocusDrillSentence(u"s0"_s, u"scramble"_s, 95));
    EXPECT_EQ(active().progressOf(LessonStep::FocusDrill),
              (QVariantMap{
                  {u"completedSentenceIds"_s, QVariantList{u"s0"_s, u"s1"_s}},
                  {u"completedSentences"_s, 2},
                  {u"totalSentences"_s, 10},
                  {u"lastMode"_s, u"scramble"_s},
                  {u"scrambleSentenceIds"_s, QVariantList{u"s1"_s, u"s0"_s}},
                  {u"scores"_s, QVariantMap{{u"s0"_s, 95}}},
              }));
    EXPECT_FALSE(active().isCompleted(LessonStep::FocusDrill));
    // s2 to s6 add five sentences to the two already counted, which makes the 7 of 10 that
    // complete the step.
    for (int i = 2; i < 7; ++i) run(lesson.recordFocusDrillSentence(u"s%1"_s.arg(i), u"speak"_s));
    EXPECT_TRUE(active().isCompleted(LessonStep::FocusDrill)) << "7 of 10";
}

}  // namespace
