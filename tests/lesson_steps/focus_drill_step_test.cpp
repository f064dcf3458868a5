// The focus-drill and deep-dive steps in the application's window against the stand-in: the
// drill done in scramble mode sentence by sentence, the deep dive card by card, each opening
// its gate and moving the lesson on.
#include <QLabel>

#include "lesson/ui/deep_dive_step_body.h"
#include "lesson/ui/focus_drill_step_body.h"
#include "lesson/ui/lesson_page_fixture.h"
#include "localcloud/operations/lesson_content_operations.h"
#include "practice/ui/practice_controls.h"
#include "ui/vamu_button.h"
#include "vocabulary/ui/scramble_board.h"

using namespace Qt::StringLiterals;

namespace {

// Both steps are reached through a real lesson page, so a body can appear some time after the step
// changes. The helpers poll for it, and a test has to call endTour before it clicks a step whose
// tour covers the window.
class DrillStepsTest : public LessonPageTest {
protected:
    // Null both when no page is open and when the page shows another step's body, because
    // qobject_cast checks the type. That lets it serve as a polling condition while steps change.
    template <typename Body>
    Body *body() const {
        return page() ? qobject_cast<Body *>(page()->content()) : nullptr;
    }
    // A timeout is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
    // value. The answer is then null, so callers must check it before use.
    template <typename Body>
    Body *waitForBody() {
        Body *found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (found = body<Body>()) != nullptr; }, kPatience));
        return found;
    }
    // The step's tour shows the first time the step does; the test ends it.
    static void endTour() {
        // The wait has to come first: a dismissal made before the tour exists would leave it to
        // come up later over the controls being clicked.
        ASSERT_TRUE(
            QTest::qWaitFor([] { return CoachTourMixin::currentTour() != nullptr; }, kPatience));
        CoachTourMixin::dismissActiveTour();
    }
};

TEST_F(DrillStepsTest, AFocusDrillDoneInScrambleModeOpensItsGate) {
    LessonFlowPage *lesson = openLesson();
    ASSERT_NE(lesson, nullptr);
    lesson->lesson().jumpToStep(LessonStep::FocusDrill);
    auto *drill = waitForBody<FocusDrillStepBody>();
    ASSERT_NE(drill, nullptr);
    endTour();
    const int count = shown().sentenceCount();
    // At least two sentences are needed, as the forward arrow below must have somewhere to go and
    // come back from.
    ASSERT_GT(count, 1);
    EXPECT_EQ(drill->progressText()->text(), u"Sentence 1 of %1"_s.arg(count));
    EXPECT_FALSE(drill->previousArrow()->isEnabled());

    // Speak mode on this device: the microphone says it is not available.
    EXPECT_TRUE(drill->recordButton()->isVisible());
    click(drill->recordButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drill->errorText().isEmpty(); }, kPatience));
    EXPECT_EQ(drill->errorText(), u"Speech practice is not available on this device yet."_s);

    // The forward arrow passes a sentence by without reporting it.
    click(drill->nextArrow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown().currentSentenceIndex == 1; }, kPatience));
    // Fetched again after the index moved, so the next click does not go through a pointer taken
    // before the change.
    drill = waitForBody<FocusDrillStepBody>();
    EXPECT_TRUE(shown().progressOf(LessonStep::FocusDrill).isEmpty());
    click(drill->previousArrow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown().currentSentenceIndex == 0; }, kPatience));

    for (int sentence = 0; sentence < count; ++sentence) {
        SCOPED_TRACE(sentence);
        // The wait reads the index from the body's own drill and fetches the body anew on each
        // poll, so no click lands on the board of the sentence before.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                drill = body<FocusDrillStepBody>();
                return drill && drill->drill().currentIndex() == sentence;
            },
            kPatience));
        EXPECT_EQ(drill->originalPanel(), nullptr) << "a new sentence hides the original";
        click(drill->scrambleSegment());
        ScrambleBoard *board = drill->board();
        ASSERT_TRUE(board->isVisible());
        EXPECT_FALSE(drill->checkButton()->isEnabled());
        // The words go over in their original order: the first tries the last word first and
        // is told to try again.
        const auto placeInOrder = [&](bool lastFirst) {
            // With four words and lastFirst the order is 3, 0, 1, 2: the last word, then the
            // others in sequence. Without it the order is 0, 1, 2, 3.
            const qsizetype words = drill->drill().tokens().size();
            for (qsizetype n = 0; n < words; ++n) {
                const qsizetype wanted = lastFirst ? (n == 0 ? words - 1 : n - 1) : n;
                // Chips are matched by original index and not by text, so a word that occurs twice
                // in a sentence is still placed correctly. The walk stops at the click, because
                // that moves the chip out of the bank.
                for (ScrambleChip *chip : board->bankChips())
                    if (chip->word().originalIndex == wanted) {
                        click(chip);
                        break;
                    }
            }
        };
        // A sentence of one word has no wrong order, so the failed attempt is made only when there
        // are at least two.
        const bool wrongFirst = sentence == 0 && drill->drill().tokens().size() > 1;
        placeInOrder(wrongFirst);
        EXPECT_TRUE(board->showsAllWordsUsed());
        click(drill->checkButton());
        if (wrongFirst) {
            EXPECT_FALSE(drill->drill().state().scrambleCorrect);
            EXPECT_TRUE(board->showsCorrectSentence());
            EXPECT_FALSE(drill->checkButton()->isEnabled());
            click(drill->retryButton());
            // The first chip is read again on each pass because every click takes one out of the
            // answer. On an empty answer value(0) gives null, which ends the loop.
            for (ScrambleChip *chip = board->answerChips().value(0); chip;
                 chip = board->answerChips().value(0))
                click(chip);
            placeInOrder(false);
            click(drill->checkButton());
        }
        ASSERT_TRUE(drill->drill().state().scrambleCorrect);
        ASSERT_NE(drill->originalPanel(), nullptr) << "a right answer shows the original";
        EXPECT_TRUE(drill->originalPanel()->isVisible());
        // The same button that checked the answer now leads on: to the next sentence, or out of
        // the step after the last one.
        click(drill->checkButton());
    }
    // The last sentence done moves the lesson on through the met gate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return step() == LessonStep::Exercises; }, kPatience));
    const QVariantMap progress = shown().progressOf(LessonStep::FocusDrill);
    // The count equals the number of sentences, so neither the wrong first try nor the sentence
    // passed by with the arrow is counted extra.
    EXPECT_EQ(progress.value(u"completedSentences"_s).toInt(), count);
    EXPECT_EQ(progress.value(u"lastMode"_s).toString(), u"scramble"_s);
    EXPECT_TRUE(shown().completedSteps.contains(LessonStep::FocusDrill));
}

TEST_F(DrillStepsTest, ADeepDiveDoneCardByCardOpensItsGate) {
    LessonFlowPage *lesson = openLesson();
    ASSERT_NE(lesson, nullptr);
    key(Qt::Key_Right);
    ASSERT_EQ(step(), LessonStep::DeepDive);
    auto *dive = waitForBody<DeepDiveStepBody>();
    ASSERT_NE(dive, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dive->face() == DeepDiveStepBody::Face::card; }, kPatience));
    const int cards = int(dive->drill().state().phrases.size());
    ASSERT_GT(cards, 0);
    EXPECT_FALSE(lesson->lesson().isStepGateMet(LessonStep::DeepDive));

    // The gate holds while the cards are not done.
    key(Qt::Key_Right);
    EXPECT_EQ(step(), LessonStep::DeepDive);
    EXPECT_EQ(snackText(), Transloco::tr("lesson_flow.locked_step_hint",
                                         {{u"step"_s, tr("progress_bar.focus_drill")}}));
    clearSnack();

    bool saved = false;
    for (int done = 0; done < cards; ++done) {
        SCOPED_TRACE(done);
        ASSERT_EQ(dive->face(), DeepDiveStepBody::Face::card);
        // Taken as a copy, since the drill moves to another card on the save or continue click
        // while the checks below still need this one.
        const PhraseCard card = *dive->drill().state().currentCard();
        // The mark is required only where phraseSpan finds the phrase in the sentence; a card
        // whose sentence lacks the exact phrase passes without it.
        EXPECT_TRUE(dive->sentenceLabel()->text().contains(u"<span"_s) ||
                    !phraseSpan(card.sentenceTarget, card.phrase))
            << "the expression is marked in its sentence";
        if (!dive->optionTiles().isEmpty()) {
            EXPECT_EQ(dive->translationLabel(), nullptr);
            // The last tile is picked whether it is right or wrong. Either way the translation
            // appears and the card counts as attempted, as the final count shows.
            click(dive->optionTiles().last());
            ASSERT_NE(dive->translationLabel(), nullptr);
            EXPECT_EQ(dive->translationLabel()->text(), card.sentenceSource);
            EXPECT_EQ(dive->wordChips().size(), card.wordBreakdown.size());
        }
        // The first card is left through the save button and the others through continue. No
        // continue click follows the save, so saving must itself move on to the next card.
        if (!saved) {
            saved = true;
            click(dive->saveButton());
            // For target language es and the phrase Por Favor this gives phrase_es_por favor.
            const QString id =
                u"phrase_"_s + shown().scenario.targetLanguage + u'_' + card.phrase.toLower();
            // The lesson keeps one word per form: a phrase it has already stays as it was.
            EXPECT_TRUE(std::any_of(shown().vocabulary.begin(), shown().vocabulary.end(),
                                    [&](const VocabularyWord &word) {
                                        return word.id == id ||
                                               word.word.toLower() == card.phrase.toLower();
                                    }));
        } else {
            click(dive->continueButton());
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return step() == LessonStep::FocusDrill; }, kPatience));
    const QVariantMap progress = shown().progressOf(LessonStep::DeepDive);
    EXPECT_EQ(progress.value(u"attemptedCount"_s).toInt(), cards);
    EXPECT_EQ(progress.value(u"totalPhrases"_s).toInt(), cards);
    EXPECT_TRUE(shown().completedSteps.contains(LessonStep::DeepDive));
}

TEST_F(DrillStepsTest, ADrillThatDoesNotComeCanBeSkipped) {
    // Set before the lesson opens, so that it is in place before the step can ask whether its
    // drill is ready.
    cloud.hook(localcloud::kExerciseReadinessHook.toString(),
               {{u"exerciseType"_s, u"phraseDrill"_s}, {u"notReadyAsks"_s, -1}});
    LessonFlowPage *lesson = openLesson();
    ASSERT_NE(lesson, nullptr);
    key(Qt::Key_Right);
    auto *dive = waitForBody<DeepDiveStepBody>();
    ASSERT_NE(dive, nullptr);
    EXPECT_EQ(dive->face(), DeepDiveStepBody::Face::loading);
    EXPECT_EQ(dive->skipButton(), nullptr);
    // The skip shows from the second poll, six seconds in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dive->skipButton() != nullptr; }, kPatience));
    click(dive->skipButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return step() == LessonStep::FocusDrill; }, kPatience));
    // The whole map is compared, so a skipped drill reports a total of zero and no attempted
    // count, and the lesson still moves on.
    EXPECT_EQ(shown().progressOf(LessonStep::DeepDive), (QVariantMap{{u"totalPhrases"_s, 0}}));
}

}  // namespace
