// The exercises step in the application's window against the stand-in: the hub while the games
// are generated and once they are there, each game played to its finished card from the mouse
// and the keyboard, the done marks and the shortcut, and the gate that opens after three games.
#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>

#include "lesson/lesson_gates.h"
#include "lesson/ui/exercise_games.h"
#include "lesson/ui/exercises_hub_view.h"
#include "lesson/ui/lesson_page_fixture.h"
#include "lesson/ui/swipe_game.h"
#include "localcloud/operations/lesson_content_operations.h"
#include "ui/vamu_button.h"
#include "vocabulary/ui/scramble_board.h"

using namespace Qt::StringLiterals;

namespace {

// Enter presses the focused button as a click that shows itself first.
void pressEnter(QAbstractButton *button) {
    // A failed ASSERT leaves only this helper, and the calling test goes on, so callers check the
    // outcome for themselves.
    ASSERT_NE(button, nullptr);
    button->setFocus();
    // The spy is attached before the key goes out, so a click emitted at once is counted too.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keyClick(button, Qt::Key_Return);
    // The count is looked at first because wait() notices only later signals: a click that had
    // already come would otherwise run into the two seconds and fail.
    ASSERT_TRUE(clicked.count() > 0 || clicked.wait(2000));
    QCoreApplication::processEvents();
}

// Carries a test from the lesson to the hub, from a hub card into a game and back again. The view
// pointers last only as long as the page shows that view, so they are fetched anew after each
// change.
class LessonGamesTest : public LessonPageTest {
protected:
    // Jumps straight to the exercises, so the steps before them need not be played. Null if the
    // lesson does not open or the grid does not appear in time.
    ExercisesHubView *openHub(int width = 1000) {
        LessonFlowPage *lesson = openLesson(width);
        if (!lesson) return nullptr;
        lesson->lesson().jumpToStep(LessonStep::Exercises);
        return waitForHub();
    }

    // Null while a game or another step fills the page, which is how waitForHub tells that the hub
    // is back.
    ExercisesHubView *hub() const { return qobject_cast<ExercisesHubView *>(page()->content()); }

    // The face matters as well as the view: the same hub view shows either the generating text or
    // the grid of cards.
    ExercisesHubView *waitForHub(ExercisesHubView::Face face = ExercisesHubView::Face::grid) {
        const bool shown =
            QTest::qWaitFor([&] { return hub() && hub()->face() == face; }, kPatience);
        EXPECT_TRUE(shown);
        return shown ? hub() : nullptr;
    }

    // Opens a game from its card in the hub, by the keyboard.
    template <typename Game>
    Game *startFromCard(ExerciseType type) {
        ExercisesHubView *shown = waitForHub();
        if (!shown) return nullptr;
        // Pressed after the search: the game it starts takes the hub, and its cards, away.
        ExerciseCard *chosen = nullptr;
        for (ExerciseCard *card : shown->cards())
            if (card->type() == type) chosen = card;
        if (!chosen) return nullptr;
        chosen->setFocus();
        QTest::keyClick(chosen, Qt::Key_Space);
        Game *game = nullptr;
        // The condition assigns as it tests, so the game is kept from the poll that found it. On a
        // timeout the failure is recorded and null returned.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (game = qobject_cast<Game *>(page()->content())) != nullptr; },
            kPatience));
        return game;
    }

    // The finished card's button takes the learner back to the hub.
    void finish(ExerciseGame *game) {
        // Waits for the finished card, then for the lesson to drop its active exercise. The hub
        // may still be on its way after that, so callers follow with waitForHub.
        ASSERT_TRUE(QTest::qWaitFor([&] { return game->finishButton() != nullptr; }, kPatience));
        click(game->finishButton());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown().activeExercise; }, kPatience));
    }

    template <typename Content>
    [[nodiscard]] Content dataOf() const {
        // Call it only while a game of this content is active: the optional is dereferenced
        // unchecked, and std::get throws if another type is held.
        return std::get<Content>(*shown().activeExerciseData);
    }

    // Read from the cards on screen, so it is empty whenever the hub is not shown; wait for the
    // hub before comparing.
    [[nodiscard]] QSet<ExerciseType> marked() const {
        QSet<ExerciseType> done;
        if (ExercisesHubView *shownHub = hub())
            for (ExerciseCard *card : shownHub->cards())
                if (card->isDone()) done.insert(card->type());
        return done;
    }
};

// Answers every question through the view, choosing by keyboard and checking by mouse. With
// firstWrong only question 0 is missed, and the game must still move on to the next one.
void playFillInBlank(FillInBlankGameView *game, bool firstWrong) {
    const FillInBlankExercises exercises = game->game().exercises;
    ASSERT_FALSE(exercises.exercises.isEmpty());
    for (int i = 0; i < exercises.exercises.size(); ++i) {
        SCOPED_TRACE(i);
        const FillInBlankExercise &question = exercises.exercises[i];
        EXPECT_EQ(game->findChild<QLabel *>(u"exerciseQuestionCounter"_s)->text(),
                  questionCountText(i + 1, int(exercises.exercises.size())));
        EXPECT_FALSE(game->actionButton()->isEnabled()) << "nothing chosen yet";
        const bool wrong = firstWrong && i == 0;
        // The buttons are taken to stand in the order of the question's options, so one index
        // serves both.
        qsizetype pick = question.options.indexOf(question.correctAnswer);
        // Picks a neighbour that is surely wrong: a right answer at 0 gives 1, and one at 2 gives
        // 0. The question needs at least two options.
        if (wrong) pick = pick == 0 ? 1 : 0;
        QAbstractButton *option = game->options().at(pick);
        option->setFocus();
        QTest::keyClick(option, Qt::Key_Space);
        EXPECT_TRUE(game->actionButton()->isEnabled());
        QTest::mouseClick(game->actionButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_NE(game->feedback(), nullptr);
        EXPECT_EQ(game->game().correct, !wrong);
        // The option is fetched again after the check, and its look is read from a dynamic
        // property that holds the enum as a number.
        const auto look = [&](qsizetype at) {
            return FillInBlank::OptionLook(game->options().at(at)->property("optionLook").toInt());
        };
        EXPECT_EQ(look(pick),
                  wrong ? FillInBlank::OptionLook::wrong : FillInBlank::OptionLook::right);
        EXPECT_EQ(game->actionButton()->text(),
                  Transloco::tr(wrong ? "welcome.got_it" : "common.continue"));
        // The same button that checked the answer now leads on, to the next question or, after the
        // last, to the finished card.
        pressEnter(game->actionButton());
    }
}

TEST_F(LessonGamesTest, TheHubWaitsForTheGamesAndShowsTheGridOnceTheyAreThere) {
    // Set before the lesson opens, so that the very first readiness check is already answered with
    // not ready.
    cloud.hook(localcloud::kExerciseReadinessHook.toString(),
               {{u"exerciseType"_s, u"fillInBlank"_s}, {u"notReadyAsks"_s, 1}});
    LessonFlowPage *lesson = openLesson();
    ASSERT_NE(lesson, nullptr);
    lesson->lesson().jumpToStep(LessonStep::Exercises);
    ASSERT_NE(waitForHub(ExercisesHubView::Face::generating), nullptr);
    EXPECT_NE(visible<QLabel>(hub(), u"exercisesGeneratingText"_s), nullptr);
    // The second check, three seconds in, finds them.
    ExercisesHubView *grid = waitForHub();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->cards().size(), 4);
    auto *cards = grid->findChild<QWidget *>(u"exercisesCards"_s);
    ASSERT_NE(cards, nullptr);
    // The cards get their size only when the layout has run. Asking for a width above 0 keeps the
    // rule from being compared with a container that has none yet.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return cards->width() > 0 &&
                   grid->cards().first()->width() == ExercisesHub::cardWidth(cards->width());
        },
        kPatience))
        << cards->width() << " " << grid->cards().first()->width();
    EXPECT_EQ(grid->cardsPerRow(), ExercisesHub::cardsPerRow(cards->width()));
    for (ExerciseCard *card : grid->cards()) EXPECT_EQ(card->countText(), u"0 / 1"_s);
    EXPECT_EQ(grid->shortcutPill(), nullptr);
    EXPECT_EQ(grid->shortcutButton(), nullptr);
    // Asks the page directly to move on, since without a finished game the hub offers no shortcut
    // to press.
    page()->advanceStep();
    EXPECT_EQ(step(), LessonStep::Exercises) << "no game done: the gate holds";
}

TEST_F(LessonGamesTest, ThreeGamesPlayedToTheirEndOpenTheGateAndTheShortcut) {
    ASSERT_NE(openHub(), nullptr);

    // Fill in the blank, one answer wrong: no retry, the finished card after the last question.
    auto *fill = startFromCard<FillInBlankGameView>(ExerciseType::fillInBlank);
    ASSERT_NE(fill, nullptr);
    playFillInBlank(fill, true);
    // Also catches an assertion that ended playFillInBlank early, since that would not stop this
    // test.
    EXPECT_TRUE(fill->isFinished());
    EXPECT_EQ(shown().activeExercise, ExerciseType::fillInBlank) << "the card ends the game";
    finish(fill);
    ASSERT_NE(waitForHub(), nullptr);
    EXPECT_EQ(marked(), (QSet{ExerciseType::fillInBlank}));

    // Matching pairs: a wrong pair is let go, the right ones leave their columns.
    auto *matching = startFromCard<MatchingPairsGameView>(ExerciseType::matchingPairs);
    ASSERT_NE(matching, nullptr);
    const MatchingPairsExercise pairs = dataOf<MatchingPairsExercise>();
    // The wrong pair below joins the source of the first pair to the target of the second, so two
    // pairs are needed.
    ASSERT_GE(pairs.correctPairs.size(), 2);
    const auto cardOf = [&](const QString &name) {
        return matching->findChild<QAbstractButton *>(name);
    };
    // Finds the card by name at the moment of the click and waits until it can be seen, as cards
    // leave their columns during play.
    const auto pick = [&](const QString &name) {
        QAbstractButton *card = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (card = cardOf(name)) && card->isVisible() && !card->isHidden(); },
            kPatience));
        click(card);
    };
    pick(u"matchSource_"_s + pairs.correctPairs[0].sourceId);
    pick(u"matchTarget_"_s + pairs.correctPairs[1].targetId);
    // Read straight after the click, because the flash goes away by itself.
    EXPECT_EQ(matching->rules().state().flash, MatchingPairsState::Flash::wrong);
    // The next picks wait until the wrong pair has been let go, so that they start from no
    // selection.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return matching->rules().state().flash == MatchingPairsState::Flash::none; },
        kPatience));
    EXPECT_EQ(matching->sourceCards().size(), pairs.sourceWords.size()) << "both stay";
    for (const CorrectPair &pair : pairs.correctPairs) {
        pick(u"matchSource_"_s + pair.sourceId);
        pick(u"matchTarget_"_s + pair.targetId);
        // Each match is awaited before the next pair is begun, so no pick falls into the handling
        // of the one before.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return matching->rules().state().matchedSourceIds.contains(pair.sourceId); },
            kPatience));
    }
    finish(matching);
    ASSERT_NE(waitForHub(), nullptr);
    // The outer parentheses keep the macro from taking the comma between the two values as the end
    // of an argument.
    EXPECT_EQ(marked(), (QSet{ExerciseType::fillInBlank, ExerciseType::matchingPairs}));
    EXPECT_EQ(hub()->shortcutPill(), nullptr) << "two of four";

    // Swipe, from the arrow keys: every card judged right, then the summary.
    auto *swipe = startFromCard<SwipeGameView>(ExerciseType::swipe);
    ASSERT_NE(swipe, nullptr);
    const int total = int(swipe->deck().cards.size());
    ASSERT_GT(total, 0);
    for (int i = 0; i < total; ++i) {
        // Asked for anew each round, since every judgement brings up the next card. The right key
        // approves a correct card and the left key turns down a wrong one.
        const SwipeCard *card = swipe->deck().current();
        ASSERT_NE(card, nullptr);
        swipe->stack()->setFocus();
        QTest::keyClick(swipe->stack(), card->isCorrect ? Qt::Key_Right : Qt::Key_Left);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return swipe->isFinished(); }, kPatience));
    EXPECT_EQ(swipe->deck().correctCount(), total);
    auto *message = swipe->findChild<QLabel *>(u"exerciseFinishedMessage"_s);
    ASSERT_NE(message, nullptr);
    // Every card was judged right, so both numbers in the message are the total.
    EXPECT_EQ(message->text(),
              Transloco::tr("exercises.got_correct_text", {{u"correct"_s, QString::number(total)},
                                                           {u"total"_s, QString::number(total)}}));
    // Pressed by keyboard here, while finish() covers the mouse.
    pressEnter(swipe->finishButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown().activeExercise; }, kPatience));

    // Three of four: the shortcut beside the title moves on through the gate.
    ExercisesHubView *grid = waitForHub();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(marked(),
              (QSet{ExerciseType::fillInBlank, ExerciseType::matchingPairs, ExerciseType::swipe}));
    // The stored progress must agree with the three marks on the cards.
    EXPECT_EQ(LessonGates::integer(shown().progressOf(LessonStep::Exercises), u"completedCount"_s),
              3);
    ASSERT_NE(grid->shortcutPill(), nullptr);
    // Takes the way that advanceStep was refused with no game done, and the step also counts as
    // completed.
    click(grid->shortcutPill());
    ASSERT_TRUE(QTest::qWaitFor([&] { return step() == LessonStep::Flashcards; }, kPatience));
    EXPECT_TRUE(shown().completedSteps.contains(LessonStep::Exercises));
}

TEST_F(LessonGamesTest, TheScrambleIsPlayedFromTheKeyboardAndARightFlingEndsIt) {
    ASSERT_NE(openHub(600), nullptr);
    EXPECT_EQ(hub()->cardsPerRow(), 2);
    auto *scramble = startFromCard<SentenceScrambleGameView>(ExerciseType::sentenceScramble);
    ASSERT_NE(scramble, nullptr);
    ASSERT_FALSE(scramble->isUnusable());
    const int sentences = int(scramble->game().exercises.exercises.size());
    // More than one sentence is needed, because solving the first must lead to a second and not to
    // the finished card.
    ASSERT_GT(sentences, 1);

    // The first sentence: the words tapped in the wrong order, checked, tried again and put
    // right, all from the keyboard.
    const QList<qint64> order = SentenceScramble::correctOrder(*scramble->game().current());
    // Places words by their original index. The bank is read again for each word and left right
    // after the press, since placing a chip changes the bank.
    const auto place = [&](const QList<qint64> &indexes) {
        for (qint64 index : indexes)
            for (ScrambleChip *chip : scramble->board()->bankChips())
                if (chip->word().originalIndex == index) {
                    chip->setFocus();
                    QTest::keyClick(chip, Qt::Key_Space);
                    QCoreApplication::processEvents();
                    break;
                }
    };
    QList<qint64> wrong = order;
    // Swaps the first two words only, so a right order of 2, 0, 1 is placed as 0, 2, 1 and a
    // single move can mend it.
    wrong.swapItemsAt(0, 1);
    place(wrong);
    ASSERT_NE(scramble->actionButton(), nullptr);
    EXPECT_EQ(scramble->actionButton()->text(), Transloco::tr("exercises.check_answer"));
    pressEnter(scramble->actionButton());
    EXPECT_TRUE(scramble->game().checked);
    EXPECT_FALSE(scramble->game().correct);
    EXPECT_EQ(scramble->actionButton()->text(), Transloco::tr("practice.controls.try_again"));
    pressEnter(scramble->actionButton());
    // Trying again lifts the verdict but keeps the placed words, which the move below relies on.
    EXPECT_FALSE(scramble->game().checked);
    // Alt+Down moves the first answer word one place down.
    ScrambleChip *first = scramble->board()->answerChips().first();
    first->setFocus();
    // Undoes the swap: 0, 2, 1 becomes 2, 0, 1.
    QTest::keyClick(first, Qt::Key_Down, Qt::AltModifier);
    QCoreApplication::processEvents();
    pressEnter(scramble->actionButton());
    EXPECT_TRUE(scramble->game().correct);
    EXPECT_EQ(scramble->actionButton()->text(), Transloco::tr("exercises.next_question"));
    pressEnter(scramble->actionButton());
    // The index counts from 0, so 1 is the second sentence.
    EXPECT_EQ(scramble->game().currentIndex, 1);

    // A fast fling to the right over the game ends it, whatever is left.
    drag(200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown().activeExercise; }, kPatience));
    ASSERT_NE(waitForHub(), nullptr);
    // The game is marked done although only its first sentence was solved.
    EXPECT_EQ(marked(), (QSet{ExerciseType::sentenceScramble}));

    // Over the fill in the blank a right swipe only closes the game: nothing is counted.
    auto *fill = startFromCard<FillInBlankGameView>(ExerciseType::fillInBlank);
    ASSERT_NE(fill, nullptr);
    drag(200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown().activeExercise; }, kPatience));
    ASSERT_NE(waitForHub(), nullptr);
    // The hub looks as it did before: fill in the blank stays unmarked, and the stored count is
    // still the scramble's one.
    EXPECT_EQ(marked(), (QSet{ExerciseType::sentenceScramble}));
    EXPECT_EQ(LessonGates::integer(shown().progressOf(LessonStep::Exercises), u"completedCount"_s),
              1);
}

}  // namespace
