/*
 * Drives the service that has the cloud generate a learning roadmap: it sends the learner's
 * context in a start request, asks for the job's status every three seconds, and returns the
 * decoded roadmap or, for a prefetch, stores it. Cloud answers are queued beforehand, the start
 * answer first and then those for the polls. Waiting goes through a sleeper: one moves the clock
 * itself, for runs that go straight through, and a manual one lets a test act while a job waits.
 * Many tests also count quota signals, which a failed start can raise and a prefetch must not.
 */
#include "roadmap/gen_ui_service.h"

#include <QCoreApplication>

#include "core/diagnostics.h"
#include "data/graphql/backend_exception.h"
#include "data/quota/quota_signal.h"
#include "data/roadmap/amplify_roadmap_generation_repository.h"
#include "roadmap/roadmap_fakes.h"
#include "roadmap/roadmap_learner_fixture.h"
#include "support/fake_graphql_client.h"
#include "support/roadmap_test_support.h"
#include "support/test_time.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The field holds JSON text inside JSON, so the id job-7 comes out after a second decoding.
const QString kStarted = uR"({"startRoadmapGeneration":"{\"jobId\":\"job-7\"}"})"_s;

QString statusData(const QString &status) {
    return dataOf(u"getRoadmapStatus"_s, OrderedJson::object({{u"status"_s, status}}));
}

QString completedData(const QString &title = u"Spanish A1"_s) {
    const OrderedJson roadmap = OrderedJson::object(
        {{u"title"_s, title}, {u"steps"_s, OrderedJson::array({OrderedJson::object({})})}});
    return dataOf(u"getRoadmapStatus"_s,
                  OrderedJson::object({{u"status"_s, u"COMPLETED"_s}, {u"roadmap"_s, roadmap}}));
}

// The generation service over canned cloud answers, for a learner of German from English at A2.
class GenUiServiceTest : public RoadmapLearnerFixture {
protected:
    GenUiServiceTest() : RoadmapLearnerFixture(u"de"_s) {}

    GenUiService &service(Sleeper &sleeper) {
        // Replaces the service of an earlier call, and references to that one dangle. A test that
        // needs two calls on the same service has to call this once and keep the reference.
        _service =
            std::make_unique<GenUiService>(progress, history, *userContext, store, generation,
                                           QuotaSignal::instance(), time, sleeper);
        return *_service;
    }

    std::optional<Roadmap> generate(std::optional<QString> level, const QString &language,
                                    int offset = 0) {
        GenUiService &generator = service(advancing);
        auto outcome = runTask(generator.generateStartRoadmap(level, language, offset));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        // Lets queued events run, so that a signal delivered that way is counted before the test
        // reads quotaEvents.
        QCoreApplication::processEvents();
        // A failed task gives nullopt too, but the expectation above has then marked the test as
        // failed, so it cannot pass for a quiet answer of nothing.
        return outcome.ok() ? *outcome.value : std::nullopt;
    }

    // The context sent with the generation request, as JSON text.
    QString sentContext(qsizetype index = 0) const {
        return cloud.sent().at(index).json().value(u"contextData").toString();
    }

    FakeLearningProgressService progress;
    FixedHistory history;
    MemoryRoadmapStore store;
    FakeGraphQLClient cloud;
    // Shares the fixture's clock: a wait moves it on at once, so ninety seconds of polling take no
    // real time.
    AdvancingSleeper advancing{time};
    AmplifyRoadmapGenerationRepository generation{cloud};

private:
    // Declared last and so destroyed first, while the fakes it was built from are still alive.
    std::unique_ptr<GenUiService> _service;
};

TEST(GenUiNormalizeToCefr, KeepsALabelAndOtherwiseTakesTheBandOfTheXpLevel) {
    struct Case {
        const char *why;
        QString value;
        qint64 userLevel;
        QString label;
    };
    // The level matters when the text is no label: b2 stays B2 even at level 1. The rows sit on
    // the edges of bands, where 10 is still A1, 50 is still C1 and 51 is already C2.
    for (const Case &row : {
             Case{"a label in any case is kept", u"b2"_s, 1, u"B2"_s},
             Case{"a name is not a label: level 1 is A1", u"Intermediate"_s, 1, u"A1"_s},
             Case{"level 10 is the top of A1", u"Intermediate"_s, 10, u"A1"_s},
             Case{"level 35 is B2", u"Intermediate"_s, 35, u"B2"_s},
             Case{"level 50 is the top of C1", u""_s, 50, u"C1"_s},
             Case{"above 50 is C2", u"Intermediate"_s, 51, u"C2"_s},
             Case{"padding is no label", u" a1"_s, 21, u"B1"_s},
         }) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(GenUiService::normalizeToCefr(row.value, row.userLevel), row.label);
    }
}

TEST_F(GenUiServiceTest, TheGenerationContextDescribesTheLearnerInTwelveKeys) {
    await(profile.setMotivation(u"career"_s));
    await(profile.setInterests({u"travel_adventure"_s}));
    LearningProgress known;
    known.totalXp = 1250;
    known.level = 35;
    progress.current = known;
    HistoryItem cafe;
    cafe.topic = u"Food and drink"_s;
    HistoryItem untopical;
    untopical.category = u"Travel"_s;
    HistoryItem again;
    again.topic = u"Food and drink"_s;
    HistoryItem blank;
    blank.topic = QString();
    // All four items count as lessons, but they give two topics: the second item falls back to its
    // category, the third repeats the first, and the fourth has an empty topic that is dropped.
    history.items = {cafe, untopical, again, blank};
    cloud.enqueueData(kStarted);
    cloud.enqueueData(completedData());

    const std::optional<Roadmap> roadmap = generate(u"Intermediate"_s, u"de"_s, 2);

    ASSERT_TRUE(roadmap.has_value());
    EXPECT_EQ(roadmap->title, u"Spanish A1"_s);
    EXPECT_EQ(history.reads, QStringList{u"de"_s});
    const QString interests = userContext->personalizationInput()[u"interests"].toJsonString();
    // Comparing the text and not a parsed object also fixes the order of the keys. "Intermediate"
    // is no label, so level 35 gives B2; the code de goes out as the name German, and the offset 2
    // as stepOffset.
    EXPECT_EQ(sentContext(),
              uR"({"cefrLevel":"B2","userXP":1250,"userLevel":35,"targetLang":"German",)"
              uR"("motivation":"career","interests":)"_s +
                  interests +
                  uR"(,"profession":null,"completedLessonsCount":4,)"
                  uR"("topicsCompleted":["Food and drink","Travel"],"nativeLang":"English",)"
                  uR"("stepOffset":2,"stepLimit":1})");
    EXPECT_EQ(cloud.operationNames(),
              (QStringList{u"StartRoadmapGeneration"_s, u"GetRoadmapStatus"_s}));
    EXPECT_EQ(quotaEvents, 0);
}

TEST_F(GenUiServiceTest, AnUnreadableHistoryAndAMissingLevelStillGenerate) {
    LearningProgress known;
    known.level = 45;
    progress.current = known;
    // A history that cannot be read must not stop the generation; the request goes out with a
    // count of 0 and no topics.
    history.failure = std::make_exception_ptr(Exception(u"offline"_s));
    cloud.enqueueData(kStarted);
    cloud.enqueueData(completedData());

    ASSERT_TRUE(generate(std::nullopt, u"fr"_s).has_value());

    const QJsonObject context = QJsonDocument::fromJson(sentContext().toUtf8()).object();
    // "A1" is a label already, so the XP level does not replace it.
    EXPECT_EQ(context.value(u"cefrLevel").toString(), u"A1"_s);
    EXPECT_EQ(context.value(u"targetLang").toString(), u"French"_s);
    // The default of -1 tells a 0 that was sent from a key that is missing.
    EXPECT_EQ(context.value(u"completedLessonsCount").toInt(-1), 0);
    EXPECT_EQ(context.value(u"topicsCompleted").toArray(), QJsonArray());
    // A missing key would read as undefined, which is not equal to null, so this also proves that
    // the key is sent.
    EXPECT_EQ(context.value(u"motivation"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(context.value(u"interests").toArray(), QJsonArray());
}

TEST_F(GenUiServiceTest, AJobIsPolledEveryThreeSecondsAndGivenUpAfterNinety) {
    diag::ScopedCapture capture;
    cloud.enqueueData(kStarted);
    // More answers than the run can use, so that it ends at its time limit and not because the
    // queue ran dry.
    for (int i = 0; i < 40; ++i) cloud.enqueueData(statusData(u"IN_PROGRESS"_s));
    const DateTime started = time.now();

    EXPECT_EQ(generate(u"A1"_s, u"es"_s), std::nullopt);

    // Thirty waits of three seconds make the ninety. One poll follows each wait, and with the
    // start request that gives 31 requests.
    EXPECT_EQ(advancing.waits(), std::vector<std::chrono::milliseconds>(30, 3s));
    EXPECT_EQ(cloud.sent().size(), 31);
    EXPECT_EQ(time.now(), started.addSeconds(90));
    EXPECT_TRUE(hasDebugLine(capture,
                             u"[GenUI] Roadmap job job-7 timed out after 90s (last status: "
                             u"IN_PROGRESS)"));
    EXPECT_EQ(quotaEvents, 0);
}

TEST_F(GenUiServiceTest, OnlyThreeFailedPollsInARowEndTheWait) {
    struct Case {
        const char *why;
        QList<std::optional<QString>> polls;  // none: the poll fails
        bool generated;
        qsizetype pollsSent;
    };
    const std::optional<QString> failure;
    const std::optional<QString> running = statusData(u"RUNNING"_s);
    const std::optional<QString> done = completedData();
    // In the first row the count of failures runs 1, 2, back to 0, then 1, 2, and the sixth poll
    // completes. In the second it runs 1, 2, 0, 1, 2, 3, so the wait ends at the sixth poll and
    // the completed answer behind it is not fetched.
    for (const Case &row : {
             Case{"a good poll between two pairs of failures resets the count",
                  {failure, failure, running, failure, failure, done},
                  true,
                  6},
             Case{"the third failure in a row ends the wait",
                  {failure, failure, running, failure, failure, failure, done},
                  false,
                  6},
         }) {
        SCOPED_TRACE(row.why);
        cloud.reset();
        cloud.enqueueData(kStarted);
        // A failure at an even position is an error answer and one at an odd position a broken
        // connection, so both kinds must add to the same count. The last three failures of the
        // second row are connection, error, connection.
        for (qsizetype i = 0; i < row.polls.size(); ++i) {
            if (row.polls[i])
                cloud.enqueueData(*row.polls[i]);
            else if (i % 2 == 0)
                cloud.enqueueErrors({{u"Service unavailable"_s, u"InternalFailure"_s}});
            else
                cloud.enqueueFailure(NetworkException(u"GetRoadmapStatus: connection reset"_s));
        }
        EXPECT_EQ(generate(u"A1"_s, u"es"_s).has_value(), row.generated);
        // One request is the start and not a poll.
        EXPECT_EQ(cloud.sent().size() - 1, row.pollsSent);
    }
}

TEST_F(GenUiServiceTest, AnswersThatCarryJsonTextAreDecodedAgain) {
    const QString roadmap = uR"({"title":"Twice","steps":[{"title":"Only step"}]})"_s;
    // The roadmap goes into the job as text, and the job is passed on as text as well, so the
    // title is reached after decoding at both levels.
    const QString job =
        OrderedJson::object({{u"status"_s, u"COMPLETED"_s}, {u"roadmap"_s, roadmap}})
            .toJsonString();
    cloud.enqueueData(kStarted);
    cloud.enqueueData(dataOf(u"getRoadmapStatus"_s, job));

    const std::optional<Roadmap> generated = generate(u"A1"_s, u"es"_s);

    ASSERT_TRUE(generated.has_value());
    EXPECT_EQ(generated->title, u"Twice"_s);
    ASSERT_EQ(generated->steps.size(), 1);
    EXPECT_EQ(generated->steps[0].title, u"Only step"_s);
}

TEST_F(GenUiServiceTest, FailuresAnswerNothingAndOnlyRaisedQuotaFailuresSignal) {
    struct Case {
        const char *why;
        std::function<void(FakeGraphQLClient &)> answer;
        QString language;
        int quotaEvents;
        qsizetype requests;
    };
    const auto quotaText = u"HTTP 429 Too Many Requests: Monthly AI quota exceeded"_s;
    // Where a refusal turns up decides whether it signals: error entries in an answer that arrived
    // end quietly, while an exception from the start request is tested for the quota. The number
    // of requests tells how far a row got: 0 stops before the start, 1 at the start, and 2 after
    // one poll.
    for (const Case &row : {
             Case{"an empty target language sends nothing", [](FakeGraphQLClient &) {}, QString(),
                  0, 0},
             Case{"errors on the start answer end quietly, even a quota refusal",
                  [](FakeGraphQLClient &c) {
                      c.enqueueErrors({{u"Monthly AI quota exceeded"_s, u"QuotaExceededError"_s}});
                  },
                  u"es"_s, 0, 1},
             Case{"a start that fails before any answer is tested for the quota",
                  [&quotaText](FakeGraphQLClient &c) {
                      c.enqueueFailure(HttpStatusException(429, u"Too Many Requests"_s, quotaText));
                  },
                  u"es"_s, 1, 1},
             Case{"an undecodable start answer is tested for the quota and is none",
                  [](FakeGraphQLClient &c) { c.enqueueData(u"{\"startRoadmapGeneration\":"_s); },
                  u"es"_s, 0, 1},
             Case{"no job id",
                  [](FakeGraphQLClient &c) {
                      c.enqueueData(uR"({"startRoadmapGeneration":{"status":"PENDING"}})"_s);
                  },
                  u"es"_s, 0, 1},
             Case{"a failed job",
                  [](FakeGraphQLClient &c) {
                      c.enqueueData(kStarted);
                      c.enqueueData(
                          uR"({"getRoadmapStatus":{"status":"FAILED",)"
                          uR"("errorMessage":"no path"}})"_s);
                  },
                  u"es"_s, 0, 2},
             Case{"a completed job without a roadmap",
                  [](FakeGraphQLClient &c) {
                      c.enqueueData(kStarted);
                      // A completed status is not enough: the roadmap here is a number, so there
                      // is nothing to decode.
                      c.enqueueData(
                          uR"({"getRoadmapStatus":{"status":"COMPLETED","roadmap":7}})"_s);
                  },
                  u"es"_s, 0, 2},
         }) {
        SCOPED_TRACE(row.why);
        cloud.reset();
        // The counter belongs to the fixture and would otherwise carry the signal of one row into
        // the next.
        quotaEvents = 0;
        row.answer(cloud);
        EXPECT_EQ(generate(u"A1"_s, row.language), std::nullopt);
        EXPECT_EQ(quotaEvents, row.quotaEvents);
        EXPECT_EQ(cloud.sent().size(), row.requests);
    }
}

TEST_F(GenUiServiceTest, ALearnerWithoutAProfileGetsNothing) {
    // Nothing is queued in the cloud, because without a profile the run has to end before the
    // start request.
    signOut();
    EXPECT_EQ(generate(u"A1"_s, u"de"_s), std::nullopt);
    EXPECT_TRUE(cloud.sent().isEmpty());
}

TEST_F(GenUiServiceTest, ThePrefetchDescribesTheLearnerInFourteenKeysAndStoresTheNextLevel) {
    await(profile.setInterests({u"travel_adventure"_s}));
    LearningProgress known;
    known.totalXp = 900;
    known.level = 12;
    known.currentStreak = 4;
    known.longestStreak = 9;
    known.dailyGoalCompleted = true;
    known.totalSessionsCompleted = 0;
    Badge first;
    first.badgeId = u"first_lesson"_s;
    Badge streak;
    streak.badgeId = u"streak_3"_s;
    known.earnedBadges = {first, streak};
    progress.current = known;
    cloud.enqueueData(kStarted);
    cloud.enqueueData(completedData(u"German B1"_s));

    auto outcome = runTask(service(advancing).prefetchNextLevel(u"b1"_s, u"de"_s));

    ASSERT_TRUE(outcome.ok());
    // The store is asked for the level before anything is generated, with the level spelled as the
    // caller gave it.
    EXPECT_EQ(store.byLevel, QStringList{u"b1/de/learner-1"_s});
    const QString interests = userContext->personalizationInput()[u"interests"].toJsonString();
    // Unlike the context of a start, this one sends the codes de and en where the other sends
    // German and English, and it passes the level on as b1 without raising its case.
    EXPECT_EQ(sentContext(),
              uR"({"cefrLevel":"b1","userXP":900,"userLevel":12,"targetLanguage":"de",)"
              uR"("currentStreak":4,"longestStreak":9,"dailyGoalCompleted":true,)"
              uR"("badgeIds":["first_lesson","streak_3"],"motivation":null,"interests":)"_s +
                  interests +
                  uR"(,"profession":null,"completedLessonsCount":0,"nativeLanguage":"en",)"
                  uR"("isPrefetch":true})");
    ASSERT_EQ(store.saved.size(), 1);
    EXPECT_EQ(store.saved[0].title, u"German B1"_s);
    // The answer carried a title and steps alone, so owner, language and level were filled in from
    // the request before saving.
    EXPECT_EQ(store.saved[0].userId, u"learner-1"_s);
    EXPECT_EQ(store.saved[0].targetLanguage, u"de"_s);
    EXPECT_EQ(store.saved[0].cefrLevel, u"b1"_s);
    EXPECT_EQ(quotaEvents, 0);
}

TEST_F(GenUiServiceTest, APrefetchedRoadmapThatNamesItsOwnerIsStoredAsItCame) {
    cloud.enqueueData(kStarted);
    cloud.enqueueData(dataOf(
        u"getRoadmapStatus"_s,
        OrderedJson::object({{u"status"_s, u"COMPLETED"_s},
                             {u"roadmap"_s, OrderedJson::object({{u"title"_s, u"Owned"_s},
                                                                 {u"userId"_s, u"someone"_s},
                                                                 {u"cefrLevel"_s, u"B1"_s}})}})));

    ASSERT_TRUE(runTask(service(advancing).prefetchNextLevel(u"B1"_s, u"de"_s)).ok());

    ASSERT_EQ(store.saved.size(), 1);
    EXPECT_EQ(store.saved[0].userId, u"someone"_s);
    // An owner in the answer turns the filling in off as a whole: the missing language stays empty
    // and does not become de.
    EXPECT_EQ(store.saved[0].targetLanguage, std::nullopt);
}

TEST_F(GenUiServiceTest, ALevelThatExistsOrIsBeingPrefetchedIsNotGeneratedAgain) {
    // This sleeper does not return until the clock is moved, which keeps the first job open long
    // enough for a second call to overlap it.
    ManualSleeper sleeper(time);
    GenUiService &generator = service(sleeper);
    cloud.enqueueData(kStarted);
    cloud.enqueueData(completedData(u"German B1"_s));

    auto first = generator.prefetchNextLevel(u"B1"_s, u"de"_s);
    // The first one waits for its job; the second finds it running and leaves.
    auto second = runTask(generator.prefetchNextLevel(u"b1"_s, u"de"_s));
    EXPECT_TRUE(second.ok());
    time.advance(3s);
    ASSERT_TRUE(runTask(std::move(first)).ok());
    ASSERT_EQ(store.saved.size(), 1);

    // Gives the stored roadmap the level and language that the lookup needs. The first job is over
    // by now, so it is the store that has to stop the third call.
    store.roadmaps.last().cefrLevel = u"B1"_s;
    store.roadmaps.last().targetLanguage = u"de"_s;
    ASSERT_TRUE(runTask(generator.prefetchNextLevel(u"B1"_s, u"de"_s)).ok());

    // Three calls, but one start and one poll.
    EXPECT_EQ(cloud.operationNames(),
              (QStringList{u"StartRoadmapGeneration"_s, u"GetRoadmapStatus"_s}));
    EXPECT_EQ(store.saved.size(), 1);
    EXPECT_EQ(quotaEvents, 0);
}

TEST_F(GenUiServiceTest, APrefetchNeverSignalsTheQuota) {
    // A failure like this raises one signal when a roadmap is asked for directly. During a
    // prefetch it stays quiet, and the task still ends without an error.
    cloud.enqueueFailure(
        HttpStatusException(429, u"Too Many Requests"_s, u"Monthly AI quota exceeded"_s));

    ASSERT_TRUE(runTask(service(advancing).prefetchNextLevel(u"B1"_s, u"de"_s)).ok());
    // Gives a queued signal its chance to arrive; without this a count of zero could just mean not
    // yet.
    QCoreApplication::processEvents();

    EXPECT_EQ(quotaEvents, 0);
    EXPECT_TRUE(store.saved.isEmpty());
}

TEST_F(GenUiServiceTest, AJobOfAServiceThatIsGoneStopsPolling) {
    ManualSleeper sleeper(time);
    // Built here and not through service(), so that the test owns it and can destroy it while a
    // job waits.
    auto generator = std::make_unique<GenUiService>(
        progress, history, *userContext, store, generation, QuotaSignal::instance(), time, sleeper);
    cloud.enqueueData(kStarted);
    cloud.enqueueData(completedData());

    // From here on the name means this task and hides the fixture's repository, which the
    // constructor above was given.
    auto generation = generator->generateStartRoadmap(u"A1"_s, u"es"_s);
    // The coroutine is suspended in its first wait. When it wakes it has to notice that its
    // service is gone and end with no roadmap before it touches a member.
    generator.reset();
    time.advance(3s);

    const auto outcome = runTask(std::move(generation));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(*outcome.value, std::nullopt);
    // The completed answer stays in the queue: after the wait no status request goes out.
    EXPECT_EQ(cloud.operationNames(), QStringList{u"StartRoadmapGeneration"_s});
}

}  // namespace
