// The lesson page in the application's window against the stand-in: opened from the roadmap,
// moved through by keys, swipes and the step navigators, left by the system back, the header
// and the summary's dialog; the placement lesson from the skip dialog to the level decision;
// the XP pop-up.
#include <QLabel>
#include <QScopeGuard>

#include "account/ui/placement_lifesaver.h"
#include "data/storage/local_preferences_service.h"
#include "lesson/lesson_gates.h"
#include "lesson/ui/deep_dive_step_body.h"
#include "lesson/ui/exercise_games.h"
#include "lesson/ui/exercises_hub_view.h"
#include "lesson/ui/focus_drill_step_body.h"
#include "lesson/ui/lesson_chrome.h"
#include "lesson/ui/lesson_page_fixture.h"
#include "lesson/ui/lesson_summary_component.h"
#include "lesson/ui/placement_calibration_sheet.h"
#include "lesson/ui/practice_step_body.h"
#include "lesson/ui/xp_award_overlay.h"
#include "practice/ui/practice_controls.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_cubit.h"
#include "roadmap/ui/roadmap_page.h"
#include "roadmap/ui/roadmap_timeline.h"
#include "ui/frame_button.h"
#include "ui/motion.h"
#include "ui/state_views.h"
#include "ui/vamu_button.h"
#include "ui/window_overlay.h"
#include "vocabulary/ui/flashcards_widget.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Turns and rates every card of the deck from the keyboard with that rating's digit.
void rateTheDeck(FlashcardsWidget &deck, Qt::Key rating) {
    for (qsizetype i = 0; i < deck.flashcards().size(); ++i) {
        ASSERT_NE(deck.card(), nullptr);
        deck.card()->setFocus();
        QTest::keyClick(deck.card(), Qt::Key_Space);
        QTest::keyClick(deck.card(), rating);
    }
}

bool sheetOpen(LessonFlowPage *lesson) {
    WindowOverlay *sheet = lesson->navigationBar() ? lesson->navigationBar()->menuSheet() : nullptr;
    return sheet && !sheet->isClosing();
}

QString lockedHint(const char *stepKey) {
    return Transloco::tr("lesson_flow.locked_step_hint", {{u"step"_s, Transloco::tr(stepKey)}});
}

// The deep dive, the focus drill and the games are walked by their own tests; here their gates
// are met by
// the reports their bodies would send, and the page moves on.
void passByReport(LessonFlowPage *lesson) {
    const LessonFlowState::Active *shown = lesson->lesson().state().asActive();
    ASSERT_NE(shown, nullptr);
    const LessonStep step = shown->currentStep;
    // The deep dive reports its own phrase count once its drill arrives, which would undo a
    // report sent before it; wait for that first.
    if (auto *dive = qobject_cast<DeepDiveStepBody *>(lesson->content())) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dive->drill().state().loading; }, 20'000));
    }
    shown = lesson->lesson().state().asActive();
    ASSERT_NE(shown, nullptr);
    const QVariantMap report = step == LessonStep::DeepDive ? QVariantMap{{u"totalPhrases"_s, 0}}
                               : step == LessonStep::Exercises
                                   ? QVariantMap{{u"completedCount"_s, 3}}
                                   : QVariantMap{{u"completedSentences"_s, shown->sentenceCount()}};
    ASSERT_TRUE(runTask(lesson->lesson().updateStepProgress(step, report)).ok());
    lesson->advanceStep();
    QCoreApplication::processEvents();
}

TEST_F(LessonPageTest, FromTheRoadmapThroughEveryStepAndBackToTheStepDone) {
    router().go(locationOf(RoutePaths::kRoadmap));
    RoadmapPage *roadmap = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            roadmap = qobject_cast<RoadmapPage *>(screen());
            return roadmap && roadmap->face() == RoadmapPage::Face::roadmap &&
                   roadmap->timeline() && roadmap->timeline()->cardOf(0);
        },
        kPatience));
    roadmap->timeline()->scrollToStep(0, 0ms);
    click(roadmap->timeline()->cardOf(0));
    LessonFlowPage *lesson = waitForActivePage();
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(AppLocation::text(router().location()), AppLocation::text(lessonLocation()));
    EXPECT_FALSE(lesson->isWideLayout());
    EXPECT_EQ(lesson->header()->label(), tr("lesson_flow.lesson").toUpper() + u" · EN → DE"_s);
    EXPECT_EQ(lesson->header()->name(), shown().scenario.name);
    ASSERT_NE(lesson->navigationBar(), nullptr);
    EXPECT_EQ(lesson->navigationBar()->card()->counterText(), u"STEP 1 / 7"_s);
    EXPECT_EQ(lesson->navigationBar()->card()->stepName(), tr("progress_bar.reading"));

    // Reading lets the learner on at once; the deep dive holds them with the hint naming the
    // step they tried to reach.
    key(Qt::Key_Right);
    EXPECT_EQ(step(), LessonStep::DeepDive);
    EXPECT_EQ(lesson->navigationBar()->card()->counterText(), u"STEP 2 / 7"_s);
    key(Qt::Key_Right);
    EXPECT_EQ(step(), LessonStep::DeepDive);
    EXPECT_EQ(snackText(), lockedHint("progress_bar.focus_drill"));
    EXPECT_NE(qobject_cast<DeepDiveStepBody *>(lesson->content()), nullptr);
    passByReport(lesson);
    ASSERT_EQ(step(), LessonStep::FocusDrill);
    EXPECT_NE(qobject_cast<FocusDrillStepBody *>(lesson->content()), nullptr);
    passByReport(lesson);
    ASSERT_EQ(step(), LessonStep::Exercises);
    // The exercises step is the hub of the lesson's games; its gate holds until enough of them
    // are done, and has no forced way on once the games are there.
    auto *hub = qobject_cast<ExercisesHubView *>(lesson->content());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(visible(page(), u"stepContinueButton"_s), nullptr);
    page()->advanceStep();
    EXPECT_EQ(step(), LessonStep::Exercises);
    EXPECT_EQ(snackText(), lockedHint("progress_bar.flashcards"));
    clearSnack();
    passByReport(lesson);
    ASSERT_EQ(step(), LessonStep::Flashcards);
    // The flashcards step is the lesson's words as a deck, turned and rated from the keyboard;
    // every rating counts towards the gate and the end of the deck moves on.
    auto *deck = lesson->content()->findChild<FlashcardsWidget *>();
    ASSERT_NE(deck, nullptr);
    const qsizetype cards = deck->flashcards().size();
    ASSERT_GT(cards, 0);
    EXPECT_EQ(cards, shown().vocabulary.size());
    EXPECT_EQ(visible(page(), u"stepContinueButton"_s), nullptr);
    rateTheDeck(*deck, Qt::Key_3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return step() == LessonStep::Practice; }, kPatience));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return LessonGates::integer(shown().progressOf(LessonStep::Flashcards),
                                        u"reviewedCount"_s) == cards;
        },
        kPatience));
    EXPECT_TRUE(shown().completedSteps.contains(LessonStep::Flashcards));
    EXPECT_EQ(LessonGates::integer(shown().progressOf(LessonStep::Flashcards), u"flippedCount"_s),
              cards);
    // The practice step is the real one: on this device the microphone tells the learner
    // so, and the step moves on only through its gate, once the sentences are assessed.
    auto *practice = qobject_cast<PracticeStepBody *>(lesson->content());
    ASSERT_NE(practice, nullptr);
    EXPECT_EQ(visible(page(), u"stepContinueButton"_s), nullptr);
    endPracticeTour();
    click(practice->recordButton());
    EXPECT_EQ(practice->errorText(), u"Speech practice is not available on this device yet."_s);
    page()->advanceStep();
    EXPECT_EQ(step(), LessonStep::Practice) << "the gate holds";
    clearSnack();
    const SpeechAssessment passed{u"Clear."_s, 90, 90, {}};
    for (int i = 0; i < shown().sentenceCount() && step() == LessonStep::Practice; ++i)
        ASSERT_TRUE(runTask(lesson->lesson().goToNextSentence(passed)).ok());
    ASSERT_EQ(step(), LessonStep::Summary);
    EXPECT_EQ(shown().completedSteps.size(), 6);
    auto *summary = qobject_cast<LessonSummaryComponent *>(lesson->content());
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->scores().pronunciation, 90) << "every sentence passed in practice";
    const QList<QWidget *> items = summary->findChildren<QWidget *>(u"feedbackItem"_s);
    EXPECT_EQ(items.size(), shown().scenario.sentences.size());
    EXPECT_FALSE(summary->findChildren<QWidget *>(u"wordChip"_s).isEmpty());

    // The first summary asks once about a daily reminder; declining switches it off.
    AlertDialog *reminder = dialog();
    ASSERT_NE(reminder, nullptr);
    click(reminder->button(u"decline"_s));
    EXPECT_TRUE(noDialog());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return *runTask(registry()->get<LocalPreferencesService>().hasPromptedReminderOptIn())
                        .value;
        },
        kPatience));

    // The header's back asks before leaving; a dismissal keeps the learner on the summary.
    click(lesson->header()->backButton());
    AlertDialog *exit = dialog();
    ASSERT_NE(exit, nullptr);
    QTest::keyClick(exit, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(noDialog());
    EXPECT_EQ(step(), LessonStep::Summary);
    EXPECT_EQ(path(), u"/conversation/"_s + scenarioId);

    key(Qt::Key_Escape);
    exit = dialog();
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(qobject_cast<QLabel *>(exit->findChild<QLabel *>(u"alertDialogTitle"_s))->text(),
              tr("summary.exit_title"));
    click(exit->button(u"continue"_s));
    ASSERT_TRUE(waitForPath(u"/roadmap"_s));
    RoadmapCubit &roadmaps = registry()->get<RoadmapCubit>();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto &shownRoadmap = roadmaps.state().roadmap;
            return shownRoadmap && shownRoadmap->steps[0].status == u"completed"_s;
        },
        kPatience));
    const auto stored =
        runTask(registry()->get<IRoadmapRepository>().getRoadmapById(roadmapId)).value;
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->steps[0].status, u"completed"_s);
}

TEST_F(LessonPageTest, BackSwipesAndTheSystemBack) {
    LessonFlowPage *lesson = openLesson();
    ASSERT_NE(lesson, nullptr);

    // A right swipe at reading has nowhere to go; a left one needs 300 logical pixels a second
    // (29 pixels in the last 100 ms are 290).
    drag(30);
    EXPECT_EQ(step(), LessonStep::Reading);
    drag(-29);
    EXPECT_EQ(step(), LessonStep::Reading);
    drag(-30);
    EXPECT_EQ(step(), LessonStep::DeepDive);
    drag(-30);
    EXPECT_EQ(step(), LessonStep::DeepDive) << "the deep dive's gate holds the swipe too";
    EXPECT_EQ(snackText(), lockedHint("progress_bar.focus_drill"));
    drag(29);
    EXPECT_EQ(step(), LessonStep::DeepDive);
    drag(30);
    EXPECT_EQ(step(), LessonStep::Reading);

    // Back one step with the mouse's back button and the header's arrow.
    key(Qt::Key_Right);
    passByReport(lesson);
    ASSERT_EQ(step(), LessonStep::FocusDrill);
    mouseBack();
    EXPECT_EQ(step(), LessonStep::DeepDive);
    click(lesson->header()->backButton());
    EXPECT_EQ(step(), LessonStep::Reading);

    // No swipes at the flashcards.
    lesson->lesson().jumpToStep(LessonStep::Flashcards);
    QCoreApplication::processEvents();
    drag(30);
    EXPECT_EQ(step(), LessonStep::Flashcards);

    // A game replaces the step's content; back and a right swipe close it, a left one does
    // nothing.
    lesson->lesson().jumpToStep(LessonStep::Exercises);
    ASSERT_TRUE(runTask(lesson->lesson().startExercise(ExerciseType::fillInBlank)).ok());
    ASSERT_EQ(shown().activeExercise, ExerciseType::fillInBlank);
    ASSERT_NE(qobject_cast<FillInBlankGameView *>(lesson->content()), nullptr);
    drag(-30);
    EXPECT_EQ(shown().activeExercise, ExerciseType::fillInBlank);
    drag(30);
    EXPECT_FALSE(shown().activeExercise);
    EXPECT_EQ(step(), LessonStep::Exercises);
    ASSERT_TRUE(runTask(lesson->lesson().startExercise(ExerciseType::swipe)).ok());
    drag(30);
    EXPECT_EQ(shown().activeExercise, ExerciseType::swipe) << "no swipes over the swipe game";
    key(Qt::Key_Escape);
    EXPECT_FALSE(shown().activeExercise);
    EXPECT_EQ(step(), LessonStep::Exercises);

    // At reading the system back pops the lesson off the roadmap.
    lesson->lesson().jumpToStep(LessonStep::Reading);
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitForPath(u"/roadmap"_s));
    EXPECT_FALSE(router().canPop());
}

TEST_F(LessonPageTest, TheHeaderBackAtReadingGoesToTheRoadmapAndAFailedLoadShowsThePlaceholder) {
    root->resize(1000, 800);
    router().go(lessonLocation());
    ASSERT_NE(waitForActivePage(), nullptr);
    EXPECT_FALSE(router().canPop());
    EXPECT_EQ(page()->header()->backButton()->accessibleName(), tr("common.back"));
    click(page()->header()->backButton());
    ASSERT_TRUE(waitForPath(u"/roadmap"_s));

    router().push(ConversationArgs{u"no-such-lesson"_s, roadmapId, 0, std::nullopt}.toLocation());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page() && page()->face() == LessonFlowPage::Face::error; }, kPatience));
    ASSERT_NE(page()->errorPlaceholder(), nullptr);
    EXPECT_TRUE(page()->errorPlaceholder()->isVisible());
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitForPath(u"/roadmap"_s));
}

TEST_F(LessonPageTest, TheStepNavigatorsJumpAndNameLockedSteps) {
    LessonFlowPage *lesson = openLesson(1000);
    ASSERT_NE(lesson, nullptr);

    // Narrow: the lesson plan opens from the progress card; a locked row closes it and names
    // its step, an open row jumps there.
    EXPECT_EQ(lesson->sidebar(), nullptr);
    click(lesson->navigationBar()->card()->menuButton());
    WindowOverlay *sheet = lesson->navigationBar()->menuSheet();
    ASSERT_NE(sheet, nullptr);
    auto *plan = sheet->findChild<LessonMenuSheet *>();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(visible<QLabel>(plan->row(LessonStep::Reading), u"stepXp"_s)->text(), u"+80 XP"_s);
    EXPECT_EQ(visible<QLabel>(plan->row(LessonStep::Practice), u"stepXp"_s)->text(), u"—"_s);
    click(plan->row(LessonStep::Exercises));
    EXPECT_FALSE(sheetOpen(lesson));
    EXPECT_EQ(snackText(), lockedHint("progress_bar.exercises"));
    EXPECT_EQ(step(), LessonStep::Reading);

    key(Qt::Key_Right);
    clearSnack();
    click(lesson->navigationBar()->card()->menuButton());
    plan = lesson->navigationBar()->menuSheet()->findChild<LessonMenuSheet *>();
    click(plan->row(LessonStep::Reading));
    EXPECT_FALSE(sheetOpen(lesson));
    EXPECT_EQ(step(), LessonStep::Reading);
    EXPECT_TRUE(snackText().isEmpty());

    // Wide: the sidebar stays through a locked tap.
    root->resize(1700, 900);
    QCoreApplication::processEvents();
    ASSERT_TRUE(lesson->isWideLayout());
    ASSERT_NE(lesson->sidebar(), nullptr);
    EXPECT_EQ(lesson->navigationBar(), nullptr);
    LessonStepsSidebar *sidebar = lesson->sidebar();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !sidebar->row(LessonStep::FocusDrill)->visibleRegion().isEmpty(); },
        kPatience));
    click(sidebar->row(LessonStep::FocusDrill));
    EXPECT_EQ(snackText(), lockedHint("progress_bar.focus_drill"));
    EXPECT_EQ(lesson->sidebar(), sidebar);
    click(sidebar->row(LessonStep::DeepDive));
    EXPECT_EQ(step(), LessonStep::DeepDive);

    // A game gives the sidebar's place to the navigation bar for its duration.
    lesson->lesson().jumpToStep(LessonStep::Exercises);
    ASSERT_TRUE(runTask(lesson->lesson().startExercise(ExerciseType::matchingPairs)).ok());
    QCoreApplication::processEvents();
    EXPECT_FALSE(lesson->isWideLayout());
    EXPECT_NE(lesson->navigationBar(), nullptr);
    ASSERT_NE(qobject_cast<MatchingPairsGameView *>(lesson->content()), nullptr);
    click(lesson->header()->backButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown().activeExercise; }, kPatience));
    QCoreApplication::processEvents();
    EXPECT_TRUE(lesson->isWideLayout());
    EXPECT_NE(lesson->sidebar(), nullptr);
}

TEST_F(LessonPageTest, APlacementLessonEndsInTheLevelDecision) {
    UserProfileCubit &profile = registry()->get<UserProfileCubit>();
    ASSERT_TRUE(runTask(profile.markPlacementPending()).ok());
    LessonFlowPage *lesson = openLesson();
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(lesson->xpOverlay(), nullptr);
    EXPECT_TRUE(lesson->lifesaver()->isVisible());

    // Reading never asks; an unmet gate asks why, and staying or dismissing counts nothing.
    key(Qt::Key_Right);
    ASSERT_EQ(step(), LessonStep::DeepDive);
    EXPECT_TRUE(noDialog());
    key(Qt::Key_Right);
    AlertDialog *skip = dialog();
    ASSERT_NE(skip, nullptr);
    QTest::keyClick(skip, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(step(), LessonStep::DeepDive);
    key(Qt::Key_Right);
    skip = dialog();
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->button(u"stay"_s)->text(), tr("placement.skip.stay"));
    click(skip->button(u"stay"_s));
    EXPECT_EQ(step(), LessonStep::DeepDive);
    EXPECT_TRUE(snackText().isEmpty()) << "no locked-step hint in placement";
    key(Qt::Key_Right);
    click(dialog()->button(u"hard"_s));
    EXPECT_EQ(step(), LessonStep::FocusDrill);
    drag(-30);
    click(dialog()->button(u"skip"_s));
    EXPECT_EQ(step(), LessonStep::Exercises);
    ASSERT_NE(qobject_cast<ExercisesHubView *>(lesson->content()), nullptr);
    drag(-30);
    click(dialog()->button(u"skip"_s));
    ASSERT_EQ(step(), LessonStep::Flashcards);

    // The flashcards brief, once per page.
    AlertDialog *brief = dialog();
    ASSERT_NE(brief, nullptr);
    auto *card = brief->findChild<QWidget *>(u"flashcardsBrief"_s);
    ASSERT_NE(card, nullptr);
    click(card->findChild<QWidget *>(u"coachNext"_s));
    EXPECT_TRUE(noDialog());
    auto *deck = lesson->content()->findChild<FlashcardsWidget *>();
    ASSERT_NE(deck, nullptr);
    rateTheDeck(*deck, Qt::Key_1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return step() == LessonStep::Practice; }, kPatience));
    endPracticeTour();
    page()->advanceStep();
    click(dialog()->button(u"skip"_s));
    ASSERT_EQ(step(), LessonStep::Summary);

    // The summary is the calibration: its pill waits for both answers.
    auto *sheet = qobject_cast<PlacementCalibrationSheet *>(lesson->content());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(noDialog()) << "no reminder opt-in in placement";
    click(sheet->continueButton());
    EXPECT_EQ(path(), u"/conversation/"_s + scenarioId);
    click(sheet->option(FeelAnswer::tooEasy));
    click(sheet->option(FeelAnswer::hard));
    EXPECT_EQ(sheet->feel(), FeelAnswer::hard);
    click(sheet->continueButton());
    EXPECT_EQ(path(), u"/conversation/"_s + scenarioId);
    EXPECT_TRUE(profile.state().placementPending);
    click(sheet->option(SelfAnswer::justStarting));
    ASSERT_TRUE(sheet->canContinue());
    click(sheet->continueButton());

    ASSERT_TRUE(waitForPath(u"/roadmap"_s));
    EXPECT_FALSE(profile.state().placementPending);
    EXPECT_EQ(profile.state().cefrLevel, u"A1"_s) << "a hard lesson for a beginner keeps A1";
    EXPECT_FALSE(runTask(registry()->get<LocalPreferencesService>().getPlacementSignals())
                     .value->has_value())
        << "the signals are spent";
}

TEST_F(LessonPageTest, TheXpPopUpShowsWhatARaiseAdds) {
    Motion::ManualClock clock;
    Motion::setClockForTesting(&clock);
    Motion::setReduced(false);
    const auto restore = qScopeGuard([] {
        Motion::setReduced(true);
        Motion::setClockForTesting(nullptr);
    });
    LessonFlowPage *lesson = openLesson();
    ASSERT_NE(lesson, nullptr);
    XpAwardOverlay *overlay = lesson->xpOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isShowing());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));

    ILearningProgressService &progress = registry()->get<ILearningProgressService>();
    const qint64 before = progress.currentProgress() ? progress.currentProgress()->totalXp : 0;
    ASSERT_TRUE(runTask(progress.recordActivity(u"practice_step"_s, {})).ok());
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->lastTotal() == before + 10; }, kPatience));
    EXPECT_EQ(overlay->amount(), 10);
    clock.advance(20ms);
    EXPECT_TRUE(overlay->isShowing());
    clock.advance(1400ms);
    EXPECT_TRUE(overlay->isShowing());
    clock.advance(200ms);
    EXPECT_FALSE(overlay->isShowing());

    // The same total again shows nothing.
    const qint64 total = overlay->lastTotal();
    Q_EMIT progress.progressChanged(*progress.currentProgress());
    clock.advance(20ms);
    EXPECT_FALSE(overlay->isShowing());
    EXPECT_EQ(overlay->lastTotal(), total);

    // While the placement is pending there is no pop-up; it comes back once it ends.
    UserProfileCubit &profile = registry()->get<UserProfileCubit>();
    ASSERT_TRUE(runTask(profile.markPlacementPending()).ok());
    EXPECT_EQ(lesson->xpOverlay(), nullptr);
    ASSERT_TRUE(runTask(profile.clearPlacementPending()).ok());
    ASSERT_NE(lesson->xpOverlay(), nullptr);
}

}  // namespace
