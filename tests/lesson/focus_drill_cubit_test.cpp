/*
 * Drives the focus drill on a small lesson: scrambled sentences are put together, checked and
 * reported, the arrows move between sentences, and two helpers decide the record button and the
 * scroll position. The drill keeps the board itself, while the lesson cubit holds the sentence
 * index and the step's progress, so tests look at both. A scramble goes through setMode, addWord,
 * check and then markComplete; without a check nothing is reported. The loaded lesson is kept
 * between drills of one test, so its progress adds up.
 */
#include "lesson/focus_drill_cubit.h"

#include <gtest/gtest.h>

#include <memory>

#include "lesson_flow_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// Sentences of the drill's own: one word, a repeated word, and a long one cut into chunks.
Scenario drillLesson() {
    Scenario scenario = germanLesson(4, 0, u"drill"_s);
    scenario.sentences[0].target.text = u"Hallo"_s;
    scenario.sentences[1].target.text = u"the cat saw the dog"_s;
    scenario.sentences[2].target.text =
        u"one two three four five six seven eight nine ten eleven"_s;
    // Three chunks of 3, 4 and 4 words, which joined by spaces give the eleven words of the text.
    scenario.sentences[2].target.chunks = {u"one two three"_s, u"four five six seven"_s,
                                           u"eight nine ten eleven"_s};
    return scenario;
}

class FocusDrillTest : public LessonFlowFixture {
protected:
    FocusDrillTest() { scenarios.scenarios.insert(u"drill"_s, drillLesson()); }
    // Drops the drill while random and the fixture's objects it was built from still exist.
    ~FocusDrillTest() override { drill.reset(); }

    FocusDrillCubit &openAt(int index, const QString &scenarioId = u"drill"_s) {
        if (!cubit || active().scenario.id != scenarioId) load(scenarioId);
        // Replaces the previous drill, so a reference returned by an earlier openAt() is dangling
        // from here on.
        drill = std::make_unique<FocusDrillCubit>(
            FocusDrillCubit::Services{*cubit, nullptr, &tts, &random}, active().scenario, index,
            std::nullopt);
        QObject::connect(drill.get(), &FocusDrillCubit::finished, [this] { ++finishes; });
        drill->open();
        return *drill;
    }

    // Places the bank's words in the order of these original indexes.
    void place(const QList<qsizetype> &order) {
        for (const qsizetype index : order) {
            // Read again for each word, since addWord() takes the word out of the bank. The search
            // goes by original index because the text alone cannot tell a repeated word's two
            // places apart.
            const QList<ScrambledToken> bank = drill->state().wordBank;
            const auto found = std::find_if(bank.begin(), bank.end(), [&](const auto &word) {
                return word.originalIndex == index;
            });
            ASSERT_NE(found, bank.end()) << index;
            drill->addWord(*found);
        }
    }

    [[nodiscard]] QVariantMap progress() const {
        return active().progressOf(LessonStep::FocusDrill);
    }

    SeededRandomSource random{7};
    std::unique_ptr<FocusDrillCubit> drill;
    int finishes = 0;
};

// In "the cat saw the dog" the word "the" has the indexes 0 and 3. The order 3, 1, 2, 0, 4 reads
// the same, yet it is judged wrong because indexes are compared, not texts. Four of five words in
// the right order are wrong too, and the check still counts as made.
TEST_F(FocusDrillTest, TheScrambleJudgesOriginalPositions) {
    struct Case {
        const char *why;
        int sentence;
        QList<qsizetype> order;
        bool right;
    };
    const Case rows[] = {
        {"one word stays in order and is right", 0, {0}, true},
        {"a repeated word in its occurrence order", 1, {0, 1, 2, 3, 4}, true},
        {"the second 'the' first reads the same but is wrong", 1, {3, 1, 2, 0, 4}, false},
        {"a long sentence goes by its chunks", 2, {0, 1, 2}, true},
        {"chunks out of order", 2, {1, 0, 2}, false},
        {"a word short", 1, {0, 1, 2, 3}, false},
    };
    for (const Case &row : rows) {
        SCOPED_TRACE(row.why);
        FocusDrillCubit &shown = openAt(row.sentence);
        if (row.sentence == 0) {
            EXPECT_EQ(shown.state().wordBank, (QList<ScrambledToken>{{0, u"Hallo"_s}}));
        }
        // The indexes of this sentence count chunks, not words: three tokens stand for eleven
        // words.
        if (row.sentence == 2) {
            EXPECT_EQ(shown.tokens().size(), 3);
        }
        shown.setMode(FocusDrillState::Mode::scramble);
        place(row.order);
        shown.check();
        EXPECT_TRUE(shown.state().scrambleChecked);
        EXPECT_EQ(shown.state().scrambleCorrect, row.right);
        EXPECT_EQ(shown.state().showOriginal, row.right) << "a right answer opens the original";
    }
}

TEST_F(FocusDrillTest, AfterAWrongCheckTheBoardIsFrozenUntilTryAgain) {
    FocusDrillCubit &shown = openAt(1);
    shown.setMode(FocusDrillState::Mode::scramble);
    shown.check();
    EXPECT_FALSE(shown.state().scrambleChecked) << "nothing placed, nothing to check";
    place({1, 0});
    shown.check();
    ASSERT_TRUE(shown.state().scrambleChecked);
    // Copied so that the three calls below can be compared with the state before them; none of
    // them may change the board.
    const FocusDrillState frozen = shown.state();
    shown.addWord(frozen.wordBank.first());
    shown.removeWord(frozen.answer.first());
    shown.reorder(0, 2);
    EXPECT_EQ(shown.state(), frozen);
    shown.retry();
    EXPECT_FALSE(shown.state().scrambleChecked);
    EXPECT_EQ(shown.state().answer, frozen.answer) << "the placed words stay";
    // The answer holds the indexes 1, 0. Moving place 0 to 2 puts that word behind the other,
    // giving 0, 1.
    shown.reorder(0, 2);
    EXPECT_EQ(shown.state().answer.first().originalIndex, 0);
    shown.removeWord(shown.state().answer.first());
    EXPECT_EQ(shown.state().wordBank.last().originalIndex, 0) << "back at the end of the bank";
    EXPECT_EQ(shown.state().answer.size(), 1);
}

TEST_F(FocusDrillTest, ARightScrambleIsReportedAndMovesOnOrFinishes) {
    struct Case {
        int sentence;
        std::optional<int> index;
        int finishes;
    };
    // From sentence 2 the report moves the lesson on to 3. Sentence 3 is the last, so the index
    // stays and finished is emitted once instead.
    const Case rows[] = {{2, 3, 0}, {3, std::nullopt, 1}};
    for (const Case &row : rows) {
        SCOPED_TRACE(row.sentence);
        finishes = 0;
        FocusDrillCubit &shown = openAt(row.sentence);
        shown.setMode(FocusDrillState::Mode::scramble);
        run(shown.markComplete(FocusDrillCubit::kScramble, 100));
        // On the second pass the progress already holds the first sentence, so the check looks for
        // this sentence's id and not for an empty report.
        EXPECT_FALSE(progress().contains(u"completedSentences"_s) &&
                     progress()
                         .value(u"completedSentenceIds"_s)
                         .toStringList()
                         .contains(active().scenario.sentences[row.sentence].id))
            << "an unchecked board reports nothing";
        // Original indexes in rising order are the right answer, whatever order the bank shows
        // them in.
        QList<qsizetype> order;
        for (qsizetype i = 0; i < shown.tokens().size(); ++i) order.append(i);
        place(order);
        shown.check();
        const int before = active().currentSentenceIndex;
        run(shown.markComplete(FocusDrillCubit::kScramble, 100));
        const QString id = active().scenario.sentences[row.sentence].id;
        EXPECT_TRUE(progress().value(u"completedSentenceIds"_s).toStringList().contains(id));
        EXPECT_TRUE(progress().value(u"scrambleSentenceIds"_s).toStringList().contains(id));
        EXPECT_EQ(progress().value(u"scores"_s).toMap().value(id).toDouble(), 100.0);
        EXPECT_EQ(progress().value(u"lastMode"_s).toString(), u"scramble"_s);
        EXPECT_EQ(active().currentSentenceIndex, row.index.value_or(before));
        EXPECT_EQ(finishes, row.finishes);
    }
    EXPECT_EQ(progress().value(u"completedSentences"_s).toInt(), 2);
    EXPECT_FALSE(cubit->isStepGateMet(LessonStep::FocusDrill)) << "2 of 4 is under 70 %";
}

TEST_F(FocusDrillTest, TheArrowsMoveWithoutReporting) {
    openAt(0).goBack();
    EXPECT_EQ(active().currentSentenceIndex, 0) << "nothing before the first";
    openAt(0).goForward();
    EXPECT_EQ(active().currentSentenceIndex, 1);
    openAt(1).goBack();
    EXPECT_EQ(active().currentSentenceIndex, 0);
    openAt(3).goForward();
    EXPECT_EQ(finishes, 1) << "past the last, the step is asked to end";
    // The arrows change the sentence index and can ask for the end of the step, but they write no
    // progress.
    EXPECT_TRUE(progress().isEmpty());
}

TEST_F(FocusDrillTest, ALessonWithoutSentencesHasNothingToScrambleAndItsGateIsMet) {
    scenarios.scenarios.insert(u"empty"_s, germanLesson(0, 0, u"empty"_s));
    // Index 0 is out of range here, so sentence() is null and code that uses it has to check
    // first.
    FocusDrillCubit &shown = openAt(0, u"empty"_s);
    EXPECT_EQ(shown.sentence(), nullptr);
    EXPECT_TRUE(shown.state().wordBank.isEmpty());
    run(shown.markComplete(FocusDrillCubit::kScramble, 100));
    shown.goForward();
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(cubit->isStepGateMet(LessonStep::FocusDrill));
}

TEST(FocusDrillSpeak, TheRecordButtonFollowsThePracticeState) {
    using A = FocusDrillSpeak::Action;
    using T = FocusDrillSpeak::Tone;
    // 70 and 69 sit on either side of the pass mark; the 80 is the same in both, so it cannot be
    // what decides.
    const SpeechAssessment passed{u"Good"_s, 70, 80, {}};
    const SpeechAssessment failed{u"Again"_s, 69, 80, {}};
    struct Case {
        const char *why;
        RecordingState recording;
        std::optional<SpeechAssessment> assessment;
        FocusDrillSpeak::Controls controls;
    };
    // The first row has a passing assessment as well, so looking at the assessment before the
    // recording state would offer to continue too early.
    const Case rows[] = {
        {"evaluating comes first",
         RecordingState::processing,
         passed,
         {A::none, "practice.controls.evaluating", T::neutral}},
        {"70 passes", RecordingState::idle, passed, {A::complete, "common.continue", T::passed}},
        {"recording stops",
         RecordingState::recording,
         std::nullopt,
         {A::stop, "focus_drill.stop_recording", T::neutral}},
        {"idle starts",
         RecordingState::idle,
         std::nullopt,
         {A::start, "focus_drill.start_recording", T::neutral}},
        {"69 tries again",
         RecordingState::idle,
         failed,
         {A::retry, "practice.controls.try_again", T::failed}},
    };
    for (const Case &row : rows) {
        SCOPED_TRACE(row.why);
        PracticeState state;
        state.recordingState = row.recording;
        state.assessment = row.assessment;
        const FocusDrillSpeak::Controls controls = FocusDrillSpeak::controls(state);
        EXPECT_EQ(controls.action, row.controls.action);
        EXPECT_STREQ(controls.labelKey, row.controls.labelKey);
        EXPECT_EQ(controls.tone, row.controls.tone);
    }
}

TEST(FocusDrillReveal, TheActionRowScrollsIntoViewWithRoomToSpare) {
    struct Case {
        int height, top, row, offset, max, target;
    };
    // The view is 400 high and the row 40. In the second case the row ends at 420, so the offset
    // grows by 20 + 12 to 82. In the fourth it would be 450 + 552 = 1002 and stops at 500; in the
    // last it would be 10 - 42 = -32 and stops at 0.
    const Case rows[] = {
        {400, 100, 40, 50, 500, 50},    // inside: nothing
        {400, 380, 40, 50, 500, 82},    // clipped below: 380 + 40 - 400 + 12 more
        {400, -30, 40, 100, 500, 58},   // clipped above: 30 + 12 less
        {400, 900, 40, 450, 500, 500},  // clamped to the range
        {400, -30, 40, 10, 500, 0},
    };
    for (const Case &row : rows)
        EXPECT_EQ(FocusDrillReveal::scrollTarget(row.height, row.top, row.row, row.offset, row.max),
                  row.target);
}

}  // namespace
