#include "roadmap/exercise_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QTest>

#include "core/diagnostics.h"
#include "data/lesson/amplify_exercise_repository.h"
#include "data/lesson/exercise_repository.h"
#include "localcloud/corpus/lesson_corpus.h"
#include "localcloud/operations/lesson_content_operations.h"
#include "support/fake_graphql_client.h"
#include "support/frame_fakes.h"
#include "support/local_cloud_fixture.h"
#include "support/manual_time.h"
#include "support/roadmap_test_support.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the enum's own
// namespace and not in the unnamed one below. Without it a failed comparison would not show the
// state's name.
inline void PrintTo(ExerciseAvailability value, std::ostream *out) {
    *out << exerciseAvailabilityText(value).toStdString();
}

namespace {

using Availability = ExerciseAvailability;

// The data text of a GetExerciseForScenario answer that carries `content` as JSON text.
QString answerWith(const OrderedJson &content) {
    // The content goes in as a string and not as a nested object, so a reader has to decode twice.
    // Empty content {} gives {"getExerciseForScenario":"{}"}.
    return OrderedJson::object({{u"getExerciseForScenario"_s, content.toJsonString()}})
        .toJsonString();
}

// Exercise documents by scenario and name, which the test adds as the backend generates them.
class GeneratedExercises final : public IExerciseRepository {
public:
    // Turns the type into its wire name and takes the path by name, so both kinds of ask are
    // logged, held back and answered alike.
    QCoro::Task<std::optional<QString>> getExercise(QString scenarioId,
                                                    ExerciseType type) override {
        return getExerciseByName(std::move(scenarioId), exerciseTypeWireName(type));
    }
    QCoro::Task<std::optional<QString>> getExerciseByName(QString scenarioId,
                                                          QString name) override {
        const QString key = scenarioId + u'/' + name;
        // Logged before the gate, so an ask counts from the moment it is made, even while its
        // answer is held back.
        asks.append(key);
        // Without a gate nothing here suspends, which lets a test look at the result right after
        // the call, with no event loop running.
        if (gate) co_await gate->pass();
        // Looked up after the gate, so a document added while the ask was waiting is still found.
        co_return documents.contains(key) ? std::optional(documents.value(key)) : std::nullopt;
    }

    void generate(const QString &scenarioId) {
        // The poll asks for this one game, so an empty document under its key is enough to make a
        // scenario ready.
        documents.insert(scenarioId + u"/fillInBlank", answerWith(FillInBlankExercises{}.toJson()));
    }

    QHash<QString, QString> documents;
    QStringList asks;
    // A gate that is local to a test dies before this repository does; the QPointer then turns
    // null instead of dangling.
    QPointer<TestGate> gate;
};

class ExerciseServiceTest : public ::testing::Test {
protected:
    // Every availability the listener of `scenarioId` hears, the replayed one first.
    QList<Availability> &listen(const QString &scenarioId) {
        QList<Availability> &heard = availabilities[scenarioId];
        service.listenToExerciseAvailability(scenarioId, &context,
                                             [&heard](Availability value) { heard.append(value); });
        return heard;
    }

    ManualTime time;
    GeneratedExercises exercises;
    // Built from the repository and the clock above, which have to be declared first so that they
    // exist before the service and outlive it.
    ExerciseService service{exercises, time};
    QObject context;
    QHash<QString, QList<Availability>> availabilities;
};

TEST_F(ExerciseServiceTest, ExercisesThatExistAlreadyAreReadyAtTheFirstCheck) {
    exercises.generate(u"s1"_s);
    QList<Availability> &heard = listen(u"s1"_s);

    // The first check finishes inside this call, so ready is heard without moving the clock, and
    // no timer is left behind.
    service.startPollingForExercises(u"s1"_s);

    EXPECT_EQ(heard, (QList{Availability::checking, Availability::ready}));
    EXPECT_FALSE(service.isPolling());
    EXPECT_EQ(time.pendingCount(), 0);
    EXPECT_EQ(exercises.asks, QStringList{u"s1/fillInBlank"_s}) << "only one game is asked";
}

TEST_F(ExerciseServiceTest, PollingEveryThreeSecondsFindsExercisesWhenTheyAppear) {
    QList<Availability> &heard = listen(u"s1"_s);
    service.startPollingForExercises(u"s1"_s);
    // Twelve seconds hold four ticks, at 3, 6, 9 and 12; with the check at the start that makes
    // five asks.
    time.advance(12s);
    EXPECT_EQ(exercises.asks.size(), 5);
    EXPECT_TRUE(service.isPolling());

    exercises.generate(u"s1"_s);
    // One millisecond short of the tick at 15 seconds the document exists but has not been seen;
    // the last millisecond sets off the ask that finds it.
    time.advance(2999ms);
    EXPECT_EQ(service.exerciseAvailability(u"s1"_s), Availability::checking);
    time.advance(1ms);

    // The fruitless asks in between leave no trace here, since a listener is not told the same
    // state again.
    EXPECT_EQ(heard, (QList{Availability::checking, Availability::ready}));
    EXPECT_FALSE(service.isPolling());
    EXPECT_EQ(time.pendingCount(), 0);
}

TEST_F(ExerciseServiceTest, AScenarioWithoutExercisesTimesOutAtTheTwentiethTickAndMayPollAgain) {
    QList<Availability> &heard = listen(u"s1"_s);
    service.startPollingForExercises(u"s1"_s);
    // 57 seconds hold 19 ticks, so with the first check 20 asks have been made and the run is
    // still open.
    time.advance(57s);
    EXPECT_EQ(exercises.asks.size(), 20);
    EXPECT_EQ(service.exerciseAvailability(u"s1"_s), Availability::checking);

    // The twentieth tick, at 60 seconds, still makes its ask, so the run ends with 21 asks and not
    // 20.
    time.advance(3s);
    EXPECT_EQ(exercises.asks.size(), 21) << "a minute: the first check and twenty ticks";
    EXPECT_EQ(heard, (QList{Availability::checking, Availability::timedOut}));
    EXPECT_FALSE(service.isPolling());
    EXPECT_EQ(time.pendingCount(), 0);

    // A time-out is not final: a new start goes back to checking and makes its own first check,
    // the 22nd ask.
    service.startPollingForExercises(u"s1"_s);
    EXPECT_EQ(heard.last(), Availability::checking);
    EXPECT_TRUE(service.isPolling());
    EXPECT_EQ(exercises.asks.size(), 22);
}

TEST_F(ExerciseServiceTest, StartingAgainForTheSameScenarioKeepsTheOneRun) {
    service.startPollingForExercises(u"s1"_s);
    // This call finds s1 already being polled and changes nothing. A second timer would show below
    // as two more asks after three seconds instead of one.
    service.startPollingForExercises(u"s1"_s);
    EXPECT_EQ(exercises.asks.size(), 1);
    EXPECT_EQ(time.pendingCount(), 1);
    time.advance(3s);
    EXPECT_EQ(exercises.asks.size(), 2);

    service.stopExercisePolling();
    EXPECT_FALSE(service.isPolling());
    EXPECT_EQ(time.pendingCount(), 0);
    // Stopping takes the timer away but is no time-out, so the state stays as it was.
    EXPECT_EQ(service.exerciseAvailability(u"s1"_s), Availability::checking);
}

TEST_F(ExerciseServiceTest, AnAnswerForAScenarioNoLongerPolledIsIgnored) {
    TestGate backend;
    // The gate holds both answers back, so that the answer for lesson-a arrives when the service
    // has already moved on to lesson-b.
    exercises.gate = &backend;
    exercises.generate(u"lesson-a"_s);
    QList<Availability> &heardA = listen(u"lesson-a"_s);
    QList<Availability> &heardB = listen(u"lesson-b"_s);

    service.startPollingForExercises(u"lesson-a"_s);
    // The service polls one scenario at a time, so starting another one replaces the run.
    service.startPollingForExercises(u"lesson-b"_s);
    EXPECT_EQ(time.pendingCount(), 1) << "the first run's timer is gone";
    backend.open();
    // Lets the held asks finish. The document for lesson-a exists, yet its late answer must
    // neither make lesson-a ready nor end the run for lesson-b.
    QCoreApplication::processEvents();

    EXPECT_EQ(exercises.asks, (QStringList{u"lesson-a/fillInBlank"_s, u"lesson-b/fillInBlank"_s}));
    EXPECT_EQ(heardA, QList{Availability::checking});
    EXPECT_EQ(heardB, QList{Availability::checking});
    EXPECT_EQ(service.polledScenarioId(), u"lesson-b"_s);
}

TEST_F(ExerciseServiceTest, OneLessonNeverShowsAnotherLessonsState) {
    exercises.generate(u"lesson-a"_s);
    service.startPollingForExercises(u"lesson-a"_s);
    ASSERT_EQ(service.exerciseAvailability(u"lesson-a"_s), Availability::ready);
    // Nobody has polled lesson-b, so its listener hears checking, the state a scenario starts in,
    // and not the ready of lesson-a.
    EXPECT_EQ(listen(u"lesson-b"_s), QList{Availability::checking});

    QList<QSet<ExerciseType>> heardA;
    QList<QSet<ExerciseType>> heardB;
    service.listenToCompletedExercises(u"lesson-a"_s, &context,
                                       [&](const QSet<ExerciseType> &set) { heardA.append(set); });
    service.listenToCompletedExercises(u"lesson-b"_s, &context,
                                       [&](const QSet<ExerciseType> &set) { heardB.append(set); });
    service.markExerciseCompleted(u"lesson-a"_s, ExerciseType::swipe);
    // Marking a game that is in the set already is no change, so the three calls add two entries
    // to heardA and not three.
    service.markExerciseCompleted(u"lesson-a"_s, ExerciseType::swipe);
    service.markExerciseCompleted(u"lesson-a"_s, ExerciseType::matchingPairs);

    EXPECT_EQ(heardA,
              (QList<QSet<ExerciseType>>{
                  {}, {ExerciseType::swipe}, {ExerciseType::swipe, ExerciseType::matchingPairs}}));
    // The one empty set is the replay on registration; nothing that was marked for lesson-a
    // reached this listener.
    EXPECT_EQ(heardB, QList<QSet<ExerciseType>>{{}});
    EXPECT_TRUE(service.completedExercises(u"lesson-b"_s).isEmpty());
    QList<QSet<ExerciseType>> replayed;
    service.listenToCompletedExercises(
        u"lesson-a"_s, &context, [&](const QSet<ExerciseType> &set) { replayed.append(set); });
    // A late listener gets the present set in one call and not the steps by which it grew.
    EXPECT_EQ(replayed,
              (QList<QSet<ExerciseType>>{{ExerciseType::swipe, ExerciseType::matchingPairs}}));
}

TEST_F(ExerciseServiceTest, GamesAreReadByTheirTypeAndUnreadableDocumentsGiveNothing) {
    const QString scenario = u"s1"_s;
    exercises.documents = {
        {u"s1/sentenceScramble"_s, answerWith(SentenceScrambleExercises{}.toJson())},
        {u"s1/fillInBlank"_s, answerWith(FillInBlankExercises{}.toJson())},
        {u"s1/matchingPairs"_s, answerWith(MatchingPairsExercise{}.toJson())},
        {u"s1/swipe"_s, answerWith(SwipeExercise{}.toJson())},
    };
    for (const ExerciseType type : {ExerciseType::sentenceScramble, ExerciseType::fillInBlank,
                                    ExerciseType::matchingPairs, ExerciseType::swipe}) {
        SCOPED_TRACE(exerciseTypeText(type).toStdString());
        const auto read = runTask(service.getExercise(scenario, type));
        ASSERT_TRUE(read.ok() && read.value->has_value());
        // The variant's alternatives have to stand in the same order as the enum's values, since
        // the index is compared with the type. Moving an entry in one of them alone breaks this.
        EXPECT_EQ((*read.value)->index(), static_cast<size_t>(type));
    }

    struct Case {
        const char *why;
        std::optional<QString> document;
        bool printed;
    };
    // The last column keeps missing apart from broken. No document, or a null one, is the normal
    // state before generation and stays quiet; text that cannot be read gives nothing either, but
    // leaves a line in the diagnostics.
    const Case rows[] = {
        {"no answer at all", std::nullopt, false},
        {"not generated yet", u"{\"getExerciseForScenario\":null}"_s, false},
        {"the content is not JSON", u"{\"getExerciseForScenario\":\"{oops\"}"_s, true},
        {"the content lacks its list", answerWith(OrderedJson::object({})), true},
        {"the answer is not JSON", u"<html>"_s, true},
    };
    for (const Case &row : rows) {
        SCOPED_TRACE(row.why);
        // The row without a document has to find an empty store and not what an earlier row put
        // there.
        exercises.documents.clear();
        if (row.document) exercises.documents.insert(u"s1/swipe"_s, *row.document);
        // A capture for this row alone, so a line printed by an earlier row cannot satisfy the
        // check below.
        diag::ScopedCapture capture;
        const auto read = runTask(service.getExercise(scenario, ExerciseType::swipe));
        ASSERT_TRUE(read.ok());
        EXPECT_FALSE(read.value->has_value());
        EXPECT_EQ(capture.contains(u"Error parsing exercise data: "), row.printed);
    }
}

TEST_F(ExerciseServiceTest, ThePhraseDrillIsReadWhenItIsAnObject) {
    const OrderedJson drill = OrderedJson::object(
        {{u"phrases"_s,
          OrderedJson::array({OrderedJson::object({{u"phrase"_s, u"¿Qué tal?"_s},
                                                   {u"sentence"_s, u"Hola, ¿qué tal?"_s},
                                                   {u"meaning"_s, u"How are you?"_s}})})}});
    struct Case {
        const char *why;
        QString document;
        bool drill;
        bool printed;
    };
    // Readable JSON that is no object, such as a list or 42, is quietly taken as no drill.
    // Malformed text, content that is not a string, and a phrase of the wrong type are reported as
    // parse errors.
    const Case rows[] = {
        {"a drill", answerWith(drill), true, false},
        {"a list is no drill", answerWith(OrderedJson::array({})), false, false},
        {"malformed text", u"{\"getExerciseForScenario\":\"[1,\"}"_s, false, true},
        {"text of the wrong type", u"{\"getExerciseForScenario\":7}"_s, false, true},
        {"an object where its text belongs", u"{\"getExerciseForScenario\":{}}"_s, false, true},
        {"JSON text that is no object", u"{\"getExerciseForScenario\":\"42\"}"_s, false, false},
        {"a card with a number for its phrase",
         answerWith(OrderedJson::object(
             {{u"phrases"_s, OrderedJson::array({OrderedJson::object({{u"phrase"_s, 3}})})}})),
         false, true},
        {"not generated yet", u"{\"getExerciseForScenario\":null}"_s, false, false},
    };
    for (const Case &row : rows) {
        SCOPED_TRACE(row.why);
        exercises.documents = {{u"s1/phraseDrill"_s, row.document}};
        diag::ScopedCapture capture;
        const auto read = runTask(service.getPhraseDrill(u"s1"_s));
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.value->has_value(), row.drill);
        EXPECT_EQ(capture.contains(u"Error parsing phrase drill data: "), row.printed);
    }
}

// The service against the stand-in, whose exercises take a few asks to be generated.
TEST(ExerciseServiceCloud, ALessonsGamesBecomeReadyWhileThePollRuns) {
    LocalCloudFixture lc;
    const std::unique_ptr<HttpGraphQLClient> http = lc.makeClient(u"learner-1"_s);
    FakeGraphQLClient cloud(*http);
    AmplifyExerciseRepository repository(cloud);
    ManualTime time;
    ExerciseService service(repository, time);
    // Set before the first ask, because the hook counts asks: the first two are answered as not
    // ready and the third finds the games.
    const RawHttpAnswer hooked =
        lc.post(u"/__test/"_s + localcloud::kExerciseReadinessHook, R"({"notReadyAsks":2})");
    ASSERT_EQ(hooked.status, 200);
    const QString lesson = LessonCorpus::scenarioIdFor(u"es"_s, u"A1"_s, 0);
    // These answers come over HTTP, which the manual clock cannot hurry, so this waits up to five
    // seconds of real time. Both conditions are needed: the number sent is reached before the
    // answer to the last request is in.
    const auto answered = [&](qsizetype asks) {
        return QTest::qWaitFor([&] { return cloud.sent().size() == asks && cloud.inFlight() == 0; },
                               5000);
    };

    service.startPollingForExercises(lesson);
    ASSERT_TRUE(answered(1));
    time.advance(3s);
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(service.exerciseAvailability(lesson), Availability::checking);
    time.advance(3s);
    ASSERT_TRUE(answered(3));

    EXPECT_EQ(service.exerciseAvailability(lesson), Availability::ready);
    EXPECT_FALSE(service.isPolling());
    const auto game = runTask(service.getExercise(lesson, ExerciseType::matchingPairs));
    ASSERT_TRUE(game.ok() && game.value->has_value());
    EXPECT_FALSE(std::get<MatchingPairsExercise>(**game.value).correctPairs.isEmpty());
}

// The stand-in can hold one exercise back on its own: the deep dive waits while the games are
// there.
TEST(ExerciseServiceCloud, APhraseDrillCanBeHeldBackWhileTheGamesAreReady) {
    LocalCloudFixture lc;
    const std::unique_ptr<HttpGraphQLClient> http = lc.makeClient(u"learner-1"_s);
    AmplifyExerciseRepository repository(*http);
    // No clock is passed, since this test asks for the documents itself and starts no poll.
    ExerciseService service(repository);
    (void)lc.hook(localcloud::kExerciseReadinessHook.toString(),
                  {{u"exerciseType"_s, u"phraseDrill"_s}, {u"notReadyAsks"_s, 2}});
    const QString lesson = LessonCorpus::scenarioIdFor(u"es"_s, u"A1"_s, 0);
    for (int ask = 1; ask <= 3; ++ask) {
        SCOPED_TRACE(ask);
        const auto drill = runTask(service.getPhraseDrill(lesson));
        ASSERT_TRUE(drill.ok());
        // With two asks held back, turns 1 and 2 give nothing and turn 3 gives the drill.
        EXPECT_EQ(drill.value->has_value(), ask == 3);
        if (ask == 3) {
            EXPECT_FALSE((*drill.value)->phrases.isEmpty());
        }
        const auto game = runTask(service.getExercise(lesson, ExerciseType::fillInBlank));
        ASSERT_TRUE(game.ok() && game.value->has_value()) << "the games are not held back";
    }
}

}  // namespace
