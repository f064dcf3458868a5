/*
 * Exercises the deep dive step of a lesson: polling for a phrase drill, working through its card
 * queue, and reporting progress that opens the step's gate. The fixture opens the step on a loaded
 * lesson and moves a test clock, while the step writes its progress map and saved phrases into the
 * lesson's state. The tests therefore look in two places, the step's own state for the queue and
 * the lesson for progress, gate and vocabulary. Asking to move on and meeting the gate are
 * separate signals, and some cases have one without the other.
 */
#include "lesson/deep_dive_cubit.h"

#include <gtest/gtest.h>

#include <memory>

#include "lesson_flow_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Builds a card whose right option is index 0. Without a question the card counts as complete from
// the start.
PhraseCard card(const QString &id, const QString &phrase, bool question = true) {
    PhraseCard made;
    made.id = id;
    made.phrase = phrase;
    made.sentenceTarget = u"Ich hätte gern "_s + phrase + u", bitte."_s;
    made.sentenceSource = u"I would like "_s + id + u", please."_s;
    made.naturalMeaning = u"meaning of "_s + id;
    made.explanation = u"A polite way to order."_s;
    made.wordBreakdown = {{u"ich"_s}, {u"gern"_s}};
    if (question) made.meaningChoice = {{u"right"_s, u"wrong"_s, u"other"_s}, 0};
    return made;
}

PhraseDrill threeCards() {
    return {{card(u"p1"_s, u"ein Brot"_s), card(u"p2"_s, u"zwei Brötchen"_s),
             card(u"p3"_s, u"Kuchen"_s)}};
}

class DeepDiveTest : public LessonFlowFixture {
protected:
    // The step borrows the fixture's services and the lesson cubit, so it must be destroyed before
    // them.
    ~DeepDiveTest() override { step.reset(); }

    // `scenarioId` a lesson of its own, so no saved progress of another case is restored.
    DeepDiveCubit &openStep(std::optional<PhraseDrill> drill, qsizetype afterAsks = 0,
                            const QString &scenarioId = u"scenario-1"_s) {
        // The answer is set up before the step opens, because open() asks for the drill at once.
        exercises.drill = std::move(drill);
        exercises.drillAfterAsks = afterAsks;
        // An existing lesson is left as it is, so a test can open the same one twice.
        if (!scenarios.scenarios.contains(scenarioId))
            scenarios.scenarios.insert(scenarioId, germanLesson(10, 3, scenarioId));
        load(scenarioId);
        return reopen();
    }

    // A new step on the same lesson, as when the learner comes back to it.
    DeepDiveCubit &reopen() {
        // The assignment destroys the previous step, so references returned by earlier openStep or
        // reopen calls dangle from here on.
        step = std::make_unique<DeepDiveCubit>(DeepDiveCubit::Services{exercises, time},
                                               cubit.get(), active().scenario);
        QObject::connect(step.get(), &DeepDiveCubit::continueRequested, [this] { ++continues; });
        // Cleared before open(), so that reports() sees only what this opening caused.
        recorder->clear();
        step->open();
        settle();
        return *step;
    }

    // Advances one poll interval at a time and settles after each, so an ask is answered before
    // the next one falls due. One large jump would not show that order.
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            time.advance(DeepDiveCubit::kPollInterval);
            settle();
        }
    }

    // The deep dive's progress maps the lesson was given, in order.
    [[nodiscard]] QList<QVariantMap> reports() const {
        QList<QVariantMap> maps;
        // Starts as an empty map, so states before the first report add nothing, and a run of
        // equal maps counts once.
        QVariantMap last;
        for (const LessonFlowState &state : states()) {
            const auto *shown = state.asActive();
            if (!shown) continue;
            const QVariantMap map = shown->progressOf(LessonStep::DeepDive);
            if (map != last) maps.append(map);
            last = map;
        }
        return maps;
    }
    [[nodiscard]] QVariantMap progress() const { return active().progressOf(LessonStep::DeepDive); }
    [[nodiscard]] bool gateMet() const { return cubit->isStepGateMet(LessonStep::DeepDive); }

    std::unique_ptr<DeepDiveCubit> step;
    int continues = 0;
};

// Opening asks once and each tick asks again while the drill is missing, so five ticks make six
// asks. With no drill at all, tick 20 makes the 21st ask and then gives up. Giving up reports zero
// phrases, which meets the gate without moving the learner on; a skip does both.
TEST_F(DeepDiveTest, ThePollWaitsForTheDrillSkipsAndGivesUp) {
    struct Case {
        const char *why;
        std::optional<PhraseDrill> drill;
        qsizetype afterAsks;
        int ticks;
        bool skipAt;  // skip after the ticks
        bool loading;
        int asks;
        QVariantMap progress;
        int continues;
    };
    const QVariantMap none;
    const QVariantMap zero{{u"totalPhrases"_s, 0}};
    const QVariantMap three{{u"totalPhrases"_s, 3}, {u"attemptedCount"_s, 0}};
    const Case rows[] = {
        {"ready at once: one ask and no more", threeCards(), 0, 4, false, false, 1, three, 0},
        {"ready at tick 5", threeCards(), 5, 5, false, false, 6, three, 0},
        {"still waiting at tick 4", threeCards(), 5, 4, false, true, 5, none, 0},
        {"still waiting at tick 19", std::nullopt, 0, 19, false, true, 20, none, 0},
        {"given up at tick 20, staying on the step", std::nullopt, 0, 20, false, false, 21, zero,
         0},
        {"no further asks after the give-up", std::nullopt, 0, 25, false, false, 21, zero, 0},
        {"no skip at tick 1", std::nullopt, 0, 1, true, true, 2, none, 0},
        {"the skip at tick 2 gives up and moves on", std::nullopt, 0, 2, true, false, 3, zero, 1},
    };
    int lesson = 0;
    for (const Case &row : rows) {
        SCOPED_TRACE(row.why);
        // The asks and the continue count belong to the fixture and would otherwise carry over
        // from the row before.
        exercises.drillAsks.clear();
        continues = 0;
        DeepDiveCubit &drill = openStep(row.drill, row.afterAsks, u"dive-%1"_s.arg(++lesson));
        tick(row.ticks);
        // Skipping is offered from the second tick, and only while still loading. The row that
        // skips at tick 1 calls skip() anyway, to show that it is ignored.
        EXPECT_EQ(drill.state().canSkip(), drill.state().loading && row.ticks >= 2);
        if (row.skipAt) drill.skip();
        settle();
        EXPECT_EQ(drill.state().loading, row.loading);
        EXPECT_EQ(exercises.drillAsks.size(), row.asks);
        EXPECT_EQ(progress(), row.progress);
        EXPECT_EQ(continues, row.continues);
        // Here only the give-up map meets the gate. A drill of three untouched cards does not, and
        // neither does a step still loading.
        EXPECT_EQ(gateMet(), row.progress == zero);
        step.reset();
    }
}

TEST_F(DeepDiveTest, ADrillWithNoPhrasesShowsTheEmptyViewAndMeetsTheGate) {
    DeepDiveCubit &drill = openStep(PhraseDrill{});
    EXPECT_TRUE(drill.state().showsEmpty());
    // Two reports come in this order: the total alone, then the total with an attempted count. A
    // give-up stops at the first, which is how the two cases differ in the lesson's progress.
    EXPECT_EQ(reports(), (QList<QVariantMap>{{{u"totalPhrases"_s, 0}},
                                             {{u"totalPhrases"_s, 0}, {u"attemptedCount"_s, 0}}}));
    EXPECT_TRUE(gateMet());
    EXPECT_EQ(continues, 0) << "the learner continues from the empty view";
}

TEST_F(DeepDiveTest, TheCardQueueMovesAsTheLearnerAnswersSavesAndPractisesAgain) {
    DeepDiveCubit &drill = openStep(threeCards());
    // Reads the front of the queue afresh on each call. It must not be called once the queue is
    // empty.
    const auto front = [&] { return drill.state().currentCard()->id; };
    ASSERT_EQ(front(), u"p1"_s);

    // Practice again with three queued sends the card to the back, answer cleared.
    drill.chooseOption(1);
    EXPECT_EQ(drill.state().optionState(0), DeepDiveState::OptionState::correct);
    EXPECT_EQ(drill.state().optionState(1), DeepDiveState::OptionState::wrong);
    EXPECT_EQ(drill.state().optionState(2), DeepDiveState::OptionState::neutral);
    drill.chooseOption(2);
    EXPECT_EQ(drill.state().chosenOption, 1) << "a second pick does nothing";
    drill.practiceAgain();
    // The queue holds card indexes, not ids: 0, 1, 2 becomes 1, 2, 0 as p1 goes to the back.
    EXPECT_EQ(drill.state().queue, (QList<int>{1, 2, 0}));
    EXPECT_FALSE(drill.state().chosenOption);
    EXPECT_TRUE(drill.state().attemptedIds.contains(u"p1"_s)) << "the pick counted";

    // Continue on a card that is not the last marks it even unanswered.
    drill.advance(false);
    EXPECT_EQ(front(), u"p3"_s);
    EXPECT_TRUE(drill.state().attemptedIds.contains(u"p2"_s));

    // Save leaves the card and adds its phrase once.
    drill.advance(true);
    EXPECT_EQ(front(), u"p1"_s);
    const auto words = [&] {
        // The lesson has vocabulary of its own, so only ids with the phrase prefix are counted.
        QStringList ids;
        for (const VocabularyWord &word : active().vocabulary)
            if (word.id.startsWith(u"phrase_"_s)) ids.append(word.id);
        return ids;
    };
    EXPECT_EQ(words(), QStringList{u"phrase_de_kuchen"_s});

    // The last card: continue with its question open moves on to the gate, unmarked.
    const int attempted = int(drill.state().attemptedIds.size());
    // All three count although just one question was answered, since a pick, a continue and a save
    // each mark their card.
    EXPECT_EQ(attempted, 3) << "p1 was picked, p2 continued, p3 saved";
    drill.practiceAgain();
    EXPECT_EQ(drill.state().queue, QList<int>{0}) << "one card: practice again only clears";
    EXPECT_EQ(continues, 0);

    // Coming back builds the step anew: the cards queue again and the count starts over, and
    // saving a phrase the lesson has adds nothing.
    exercises.drill = PhraseDrill{{card(u"p4"_s, u"Milch"_s), card(u"p3"_s, u"Kuchen"_s)}};
    // Only `again` may be used from here, as `drill` refers to the step just destroyed.
    DeepDiveCubit &again = reopen();
    EXPECT_EQ(progress(), (QVariantMap{{u"totalPhrases"_s, 2}, {u"attemptedCount"_s, 0}}));
    again.advance(false);
    EXPECT_EQ(again.state().currentCard()->id, u"p3"_s);
    // Saving the last card lets it leave even though its question is open, unlike a plain
    // continue. The queue empties, both cards count as attempted and the gate opens.
    again.advance(true);
    EXPECT_EQ(words(), QStringList{u"phrase_de_kuchen"_s}) << "the same phrase is not added twice";
    EXPECT_EQ(continues, 1) << "the last card left asks to move on";
    EXPECT_TRUE(gateMet());
    EXPECT_EQ(progress(), (QVariantMap{{u"totalPhrases"_s, 2}, {u"attemptedCount"_s, 2}}));
}

TEST_F(DeepDiveTest, TheLastUnansweredCardHoldsTheGateUntilAnOptionIsPicked) {
    DeepDiveCubit &drill = openStep(PhraseDrill{{card(u"p1"_s, u"ein Brot"_s)}});
    // With the question still open, continuing asks to move on but neither removes nor marks the
    // card. The later pick marks it, and the next continue empties the queue.
    drill.advance(false);
    EXPECT_EQ(continues, 1);
    EXPECT_EQ(drill.state().queue, QList<int>{0}) << "still there";
    EXPECT_FALSE(gateMet());
    drill.chooseOption(0);
    EXPECT_TRUE(gateMet());
    drill.advance(false);
    EXPECT_TRUE(drill.state().showsEmpty());
    EXPECT_EQ(continues, 2);

    // A card whose question cannot be asked leaves at once.
    step.reset();
    // Reset so that the count below covers only the card without a question.
    continues = 0;
    DeepDiveCubit &plain = openStep(PhraseDrill{{card(u"q"_s, u"Tee"_s, false)}});
    EXPECT_TRUE(plain.state().currentCardComplete());
    plain.advance(false);
    EXPECT_TRUE(plain.state().showsEmpty());
    EXPECT_EQ(continues, 1);
}

TEST_F(DeepDiveTest, ADrillArrivingAfterTheStepClosedIsDropped) {
    // Holds back the drill's answer, so the step is still loading when openStep returns and
    // close() comes before the drill arrives.
    TestGate gate;
    exercises.drillGate = &gate;
    DeepDiveCubit &drill = openStep(threeCards());
    drill.close();
    gate.open();
    settle();
    // The late drill must not reach the lesson, and the closed step keeps its loading state.
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_TRUE(drill.state().loading);
}

TEST(DeepDivePhrase, TheExpressionIsFoundInAnyCaseAndSavedUnderItsLanguage) {
    struct Case {
        QString sentence;
        QString phrase;
        std::optional<PhraseSpan> span;
    };
    // A span is a start and a length: "Ich sage: " takes 10 characters, so "Guten Tag" begins at
    // 10 and runs for 9. An empty phrase finds nothing instead of matching at 0.
    const Case rows[] = {
        {u"Guten Morgen, Anna!"_s, u"guten morgen"_s, PhraseSpan{0, 12}},
        {u"Ich sage: Guten Tag."_s, u"guten Tag"_s, PhraseSpan{10, 9}},
        {u"Hallo"_s, u"Tschüss"_s, std::nullopt},
        {u"Hallo"_s, {}, std::nullopt},
    };
    for (const Case &row : rows) EXPECT_EQ(phraseSpan(row.sentence, row.phrase), row.span);

    Scenario scenario = germanLesson(1, 0);
    PhraseCard saved = card(u"p1"_s, u"Ein Brot"_s);
    const VocabularyWord word = phraseWord(saved, scenario);
    // The phrase is lowercased in the id only, so spellings that differ in case share an id while
    // the word keeps its capitals.
    EXPECT_EQ(word.id, u"phrase_de_ein brot"_s);
    EXPECT_EQ(word.word, u"Ein Brot"_s);
    EXPECT_EQ(word.translation, u"meaning of p1"_s);
    EXPECT_EQ(word.definition, u"A polite way to order."_s);
    EXPECT_EQ(word.examples,
              QStringList{u"Ich hätte gern Ein Brot, bitte. | I would like p1, please."_s});
    // Empty text becomes an absent definition, not an empty one. Without the target sentence there
    // is no example, even though the source sentence is still set.
    saved.explanation.clear();
    saved.sentenceTarget.clear();
    EXPECT_FALSE(phraseWord(saved, scenario).definition);
    EXPECT_TRUE(phraseWord(saved, scenario).examples.isEmpty());
}

}  // namespace
