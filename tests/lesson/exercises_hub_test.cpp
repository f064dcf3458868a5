/*
 * Checks how a lesson's games become available and how finished games add up to the shortcut. The
 * first two tests feed plain values to the hub's state and layout rules. The fixture tests run the
 * whole chain: a fake backend answers the exercise service, the service polls on the fixture's
 * clock, and a hub turns the answers and the lesson's progress into its state. A lesson has to be
 * loaded before a hub is made, since the hub is built on the current lesson cubit.
 */
#include <gtest/gtest.h>

#include "data/lesson/exercise_repository.h"
#include "lesson/exercises_hub_cubit.h"
#include "lesson/lesson_flow_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// GoogleTest finds PrintTo through the argument's own namespace, so it has to stay outside the
// unnamed namespace below to be used in failure messages.
inline void PrintTo(const ExercisesHubState &state, std::ostream *out) {
    *out << state.toString().toStdString();
}

namespace {

using Availability = ExerciseAvailability;
constexpr auto kScramble = ExerciseType::sentenceScramble;
constexpr auto kFill = ExerciseType::fillInBlank;
constexpr auto kMatch = ExerciseType::matchingPairs;
constexpr auto kSwipe = ExerciseType::swipe;

struct ShortcutRow {
    const char *name;
    QSet<ExerciseType> done;
    bool scrambleOptional;
    bool shortcut;
};

// With the scramble counted, three of four games are 75 % and enough, while two are 50 %. With
// scrambleOptional set, the count is out of the three others: two of three is about 67 %, so all
// three are needed. A finished scramble does not help there, as the last row shows: scramble, fill
// and swipe still count as two of three.
TEST(ExercisesHubState, TheShortcutTakesThreeQuartersOfTheGamesThatCount) {
    const QList<ShortcutRow> rows{
        {"nothing done", {}, false, false},
        {"two of four", {kFill, kMatch}, false, false},
        {"three of four", {kFill, kMatch, kSwipe}, false, true},
        {"three of four with the scramble", {kScramble, kFill, kMatch}, false, true},
        {"all four", {kScramble, kFill, kMatch, kSwipe}, false, true},
        {"optional scramble: the three others", {kFill, kMatch, kSwipe}, true, true},
        {"optional scramble: two of three", {kFill, kMatch}, true, false},
        {"optional scramble done alone counts nothing", {kScramble}, true, false},
        {"optional scramble and two others", {kScramble, kFill, kSwipe}, true, false},
    };
    for (const ShortcutRow &row : rows) {
        SCOPED_TRACE(row.name);
        ExercisesHubState state;
        state.availability = Availability::ready;
        state.completed = row.done;
        state.scrambleOptional = row.scrambleOptional;
        EXPECT_EQ(state.showsShortcut(), row.shortcut);
        EXPECT_EQ(state.isOptional(kScramble),
                  row.scrambleOptional && !row.done.contains(kScramble))
            << "optional until done";
        for (ExerciseType other : {kFill, kMatch, kSwipe}) EXPECT_FALSE(state.isOptional(other));
    }
}

TEST(ExercisesHubLayout, CardsPerRowAndWhereTheShortcutSits) {
    // 900 is the last width with two cards. They share one gap of 16, giving 442 each; at 1000
    // four cards share three gaps, giving 238 each.
    EXPECT_EQ(ExercisesHub::cardsPerRow(900), 2);
    EXPECT_EQ(ExercisesHub::cardsPerRow(901), 4);
    EXPECT_EQ(ExercisesHub::cardWidth(900), (900 - 16) / 2);
    EXPECT_EQ(ExercisesHub::cardWidth(1000), (1000 - 3 * 16) / 4);
    EXPECT_FALSE(ExercisesHub::shortcutAsPill(600)) << "600 wide: the button under the cards";
    EXPECT_TRUE(ExercisesHub::shortcutAsPill(601));
}

// Fill-in-the-blank documents of the scenarios the backend has generated so far.
class GeneratedGames final : public IExerciseRepository {
public:
    QCoro::Task<std::optional<QString>> getExercise(QString scenarioId,
                                                    ExerciseType type) override {
        return getExerciseByName(std::move(scenarioId), exerciseTypeWireName(type));
    }
    QCoro::Task<std::optional<QString>> getExerciseByName(QString scenarioId,
                                                          QString name) override {
        ++asks;
        // One game is enough to stand for a generated lesson: other names get nullopt even when
        // the scenario is ready.
        if (!ready.contains(scenarioId) || name != u"fillInBlank") co_return std::nullopt;
        const QString content = FillInBlankExercises{}.toJson().toJsonString();
        // The content is itself JSON text put in as a string value, so a reader has to parse
        // twice.
        co_return OrderedJson::object({{u"getExerciseForScenario"_s, content}}).toJsonString();
    }

    QSet<QString> ready;
    int asks = 0;
};

class ExercisesHubTest : public LessonFlowFixture {
protected:
    ExercisesHubTest() {
        scenarios.scenarios.insert(u"scenario-2"_s, germanLesson(10, 3, u"scenario-2"_s));
        exercises.contents.insert(kFill, FillInBlankExercises{});
        exercises.contents.insert(kMatch, MatchingPairsExercise{});
        exercises.contents.insert(kSwipe, SwipeExercise{});
    }

    std::unique_ptr<ExercisesHubCubit> hubFor(const QString &scenarioId) {
        auto hub = std::make_unique<ExercisesHubCubit>(service, *cubit, scenarioId);
        hub->open();
        settle();
        return hub;
    }

    // The ASSERT leaves just this helper: a game that did not start is not completed, but the
    // calling test goes on.
    void finish(ExerciseType type) {
        run(cubit->startExercise(type));
        ASSERT_EQ(active().activeExercise, type);
        run(cubit->completeExercise());
    }

    // Declared before service, which is built from it: members are made in this order and
    // destroyed in reverse.
    GeneratedGames games;
    ExerciseService service{games, time};
};

TEST_F(ExercisesHubTest, WaitsForTheGamesGivesUpAndTriesAgainOnRetry) {
    load();
    auto hub = hubFor(u"scenario-1"_s);
    EXPECT_EQ(hub->state().availability, Availability::checking) << "generating at first";
    EXPECT_TRUE(service.isPolling());
    // Settles after each interval, so that one poll's answer is handled before the clock moves to
    // the next.
    for (int tick = 0; tick < ExerciseService::kTimeoutTick; ++tick) {
        time.advance(ExerciseService::kPollInterval);
        settle();
    }
    EXPECT_EQ(hub->state().availability, Availability::timedOut);
    EXPECT_FALSE(service.isPolling());

    games.ready.insert(u"scenario-1"_s);
    hub->retry();
    settle();
    EXPECT_EQ(hub->state().availability, Availability::ready);
    EXPECT_FALSE(service.isPolling()) << "the poll ends once the games are there";
}

TEST_F(ExercisesHubTest, AHubMadeAgainWhileTheOldOneGoesKeepsThePoll) {
    load();
    auto first = hubFor(u"scenario-1"_s);
    auto second = hubFor(u"scenario-1"_s);
    first.reset();
    EXPECT_TRUE(service.isPolling()) << "the newer hub still waits for the games";
    games.ready.insert(u"scenario-1"_s);
    time.advance(ExerciseService::kPollInterval);
    settle();
    EXPECT_EQ(second->state().availability, Availability::ready);

    games.ready.clear();
    // The poll ended when the games arrived, so it is started again by hand to see what the last
    // hub's departure does.
    service.startPollingForExercises(u"scenario-1"_s);
    second.reset();
    EXPECT_FALSE(service.isPolling()) << "the last hub to go ends the poll";
}

TEST_F(ExercisesHubTest, MarksAndShortcutComeFromThisLessonsFinishedGamesOnly) {
    games.ready = {u"scenario-1"_s, u"scenario-2"_s};
    load();
    cubit->setStep(LessonStep::Exercises);
    auto hub = hubFor(u"scenario-1"_s);
    ASSERT_EQ(hub->state().availability, Availability::ready);
    finish(kFill);
    // The same game a second time: completed is a set, so the total stays at two of four.
    finish(kFill);
    finish(kMatch);
    EXPECT_EQ(hub->state().completed, (QSet{kFill, kMatch}));
    EXPECT_FALSE(hub->state().showsShortcut());
    finish(kSwipe);
    EXPECT_TRUE(hub->state().showsShortcut());
    hub.reset();

    load(u"scenario-2"_s);
    auto other = hubFor(u"scenario-2"_s);
    EXPECT_TRUE(other->state().completed.isEmpty())
        << "games finished in another lesson are not done here";
    EXPECT_FALSE(other->state().scrambleOptional);
    // One sentence scrambled in the focus drill makes the scramble game optional, and the open hub
    // picks that up without being opened again.
    run(cubit->recordFocusDrillSentence(u"s0"_s, u"scramble"_s, std::nullopt));
    EXPECT_TRUE(other->state().scrambleOptional);
    EXPECT_TRUE(other->state().isOptional(kScramble));
}

TEST_F(ExercisesHubTest, TheExercisesGateCountsTheGamesOfThisLesson) {
    load();
    LessonFlowCubit &lesson = *cubit;
    lesson.setStep(LessonStep::Exercises);
    finish(kFill);
    finish(kMatch);
    // A refused nextStep() leaves the step where it was. The third game opens the gate, so the
    // scramble is not needed.
    EXPECT_FALSE(lesson.nextStep()) << "two of four games";
    EXPECT_EQ(active().currentStep, LessonStep::Exercises);
    finish(kSwipe);
    EXPECT_TRUE(lesson.nextStep());
    EXPECT_EQ(active().currentStep, LessonStep::Flashcards);
}

}  // namespace
