/*
 * Runs the progress and history repositories through a real HTTP GraphQL client against a local
 * cloud, so the backend's own rules on points, streaks and ownership are part of what is tested. A
 * fixed clock serves both the repositories and the cloud, which makes timestamps predictable.
 * Backend state builds up call by call within a test, so the expected totals depend on the order
 * of the awards and saves before them. Further clients signed in as a second user check that data
 * stays with its owner.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTcpServer>

#include "core/clock.h"
#include "data/graphql/backend_exception.h"
#include "data/history/amplify_history_repository.h"
#include "data/progress/amplify_progress_repository.h"
#include "support/fixed_current_user.h"
#include "support/fixed_time.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"
#include "support/value_printers.h"

using namespace Qt::StringLiterals;

namespace {

class ProgressHistoryLocalCloudTest : public ::testing::Test {
protected:
    // Gives the cloud the fixture's clock, so the times it records follow the test and not the
    // machine.
    void SetUp() override { cloud.cloud().setClock(clock); }

    LearningProgress award(const QString &action, const QString &date,
                           AwardXpOptions options = {}) {
        // Set after the caller's options arrive, so the date argument replaces one given there. If
        // the award fails, a default LearningProgress is returned, and the caller's comparison can
        // still run.
        options.clientLocalDate = date;
        auto outcome = runTask(progress.awardXp(action, u"de"_s, options));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        return outcome.value.value_or(LearningProgress{});
    }

    // The topic also fills the category. Passing nullopt describes an entry that belongs to no
    // topic.
    HistoryItem opened(const QString &scenarioId, const QString &name,
                       std::optional<QString> topic) {
        return {.scenarioId = scenarioId,
                .name = name,
                .description = u"d"_s,
                .cefrLevel = u"A1"_s,
                .category = topic,
                .topic = topic,
                .sourceLang = u"en"_s,
                .targetLang = u"de"_s};
    }

    // Returns the names in the order the repository delivers them. A failed load yields an empty
    // list.
    QStringList loadedNames(AmplifyHistoryRepository &repository) {
        QStringList names;
        for (const HistoryItem &item :
             runTask(repository.loadHistory(u"de"_s)).value.value_or(QList<HistoryItem>{}))
            names.append(item.name);
        return names;
    }

    FixedClock clock{DateTime::local(2026, 3, 5, 12)};
    // Declared before the client and the repositories because the client is made from it and both
    // repositories keep working through that client.
    LocalCloudFixture cloud;
    std::unique_ptr<HttpGraphQLClient> client = cloud.makeClient(u"user-1"_s);
    AmplifyProgressRepository progress{*client, clock};
    FixedCurrentUser user{u"user-1"_s};
    AmplifyHistoryRepository history{*client, user, clock};
};

}  // namespace

TEST_F(ProgressHistoryLocalCloudTest, XpStreakGoalAndBadgesRoundTrip) {
    EXPECT_EQ(*runTask(progress.getProgress(u"de"_s)).value, std::nullopt);

    LearningProgress expected;
    // A lesson scored 95 brings 60 points. That passes the daily goal of 50, and 60 of the 100
    // points in a level gives a levelProgress of 0.6.
    expected.totalXp = 60;
    expected.todayXp = 60;
    expected.dailyGoalCompleted = true;
    expected.levelProgress = 0.6;
    expected.currentStreak = 1;
    EXPECT_EQ(award(u"lesson_complete"_s, u"2026-03-05"_s, {.score = 95}), expected);

    EXPECT_EQ(award(u"daily_login"_s, u"2026-03-05"_s).totalXp, 65);  // first login that day
    // A login on the following day continues the streak and brings the total from 65 to 70.
    EXPECT_EQ(award(u"daily_login"_s, u"2026-03-06"_s).currentStreak, 2);
    // The second login on one day earns nothing: the total stays at 70 and today's count at 5. The
    // new day has also reset the goal, since 5 is below 50.
    const LearningProgress again = award(u"daily_login"_s, u"2026-03-06"_s);
    EXPECT_EQ(again.totalXp, 70);
    EXPECT_EQ(again.todayXp, 5);
    EXPECT_FALSE(again.dailyGoalCompleted);
    // Twenty words bring 40 points, 70 + 40 = 110. Passing 100 opens level 2, and the 10 points
    // beyond it give a levelProgress of 0.1.
    const LearningProgress flashcards =
        award(u"flashcards_session"_s, u"2026-03-06"_s, {.wordsLearnedCount = 20});
    EXPECT_EQ(flashcards.totalXp, 110);
    EXPECT_EQ(flashcards.level, 2);
    EXPECT_DOUBLE_EQ(flashcards.levelProgress, 0.1);
    // Two days without activity, the 7th and 8th, break the streak, so it starts again at 1. The
    // 10 points earned here make the stored total 120.
    EXPECT_EQ(award(u"practice_step"_s, u"2026-03-09"_s).currentStreak, 1);

    // Moves the clock to the day of the last award, so that today's points read back as the 10
    // earned on that date.
    clock.set(DateTime::local(2026, 3, 9, 18));
    const auto read = runTask(progress.getProgress(u"de"_s));
    ASSERT_TRUE(read.ok() && read.value->has_value());
    const LearningProgress &stored = **read.value;
    EXPECT_EQ(stored.totalXp, 120);
    EXPECT_EQ(stored.level, 2);
    EXPECT_EQ(stored.currentStreak, 1);
    // The longest streak outlives the reset of the current one.
    EXPECT_EQ(stored.longestStreak, 2);
    EXPECT_EQ(stored.todayXp, 10);
    EXPECT_EQ(stored.dailyGoalXp, 50);
    // The clock stood at noon on the 5th during each award. The last activity is thus the time of
    // the backend's clock, not the later local dates the awards carried.
    EXPECT_EQ(stored.lastActivityAt, DateTime::local(2026, 3, 5, 12).toUtc());
    QStringList badges;
    for (const Badge &badge : stored.earnedBadges) badges.append(badge.badgeId);
    EXPECT_EQ(badges, (QStringList{u"first_conversation"_s, u"xp_100"_s}));
    EXPECT_EQ(stored.earnedBadges[0].targetLanguage, u"de"_s);

    auto other = cloud.makeClient(u"user-2"_s);
    AmplifyProgressRepository otherProgress{*other, clock};
    EXPECT_EQ(*runTask(otherProgress.getProgress(u"de"_s)).value, std::nullopt);
}

TEST_F(ProgressHistoryLocalCloudTest, AwardRefusesWhatTheServerCannotPrice) {
    // Refusals by the backend reach the caller as an error that starts with "awardXp failed: " and
    // then gives the server's own message.
    const auto unknown = runTask(progress.awardXp(u"teleport"_s, u"de"_s, {}));
    EXPECT_EQ(unknown.errorMessage(), u"awardXp failed: Unknown action: teleport"_s);
    const auto badDate = runTask(
        progress.awardXp(u"practice_step"_s, u"de"_s, {.clientLocalDate = u"05.03.2026"_s}));
    EXPECT_TRUE(badDate.errorMessage().startsWith(u"awardXp failed: "));
}

TEST_F(ProgressHistoryLocalCloudTest, HistoryKeepsOneEntryPerScenarioNewestFirst) {
    EXPECT_TRUE(runTask(history.saveToHistory(opened(u"sc-1"_s, u"Bakery"_s, u"Food"_s))).ok());
    // The clock moves between saves so that each entry has its own time; without that, newest
    // first would not be decided.
    clock.advanceSeconds(60);
    EXPECT_TRUE(runTask(history.saveToHistory(opened(u"sc-2"_s, u"Station"_s, u"Travel"_s))).ok());
    clock.advanceSeconds(60);
    EXPECT_TRUE(
        runTask(history.saveToHistory(opened(u"sc-1"_s, u"Bakery again"_s, u"Food"_s))).ok());
    clock.advanceSeconds(60);
    EXPECT_TRUE(runTask(history.saveToHistory(opened(u"sc-3"_s, u"Market"_s, u"Food"_s))).ok());
    clock.advanceSeconds(60);
    EXPECT_TRUE(
        runTask(history.saveToHistory(opened(u"sc-4"_s, u"Untitled"_s, std::nullopt))).ok());

    // Loading keeps the newest entry per topic: "Market" hides "Bakery again" because both are
    // Food. "Station" is the only Travel entry, and "Untitled" has no topic to share.
    EXPECT_EQ(loadedNames(history), (QStringList{u"Untitled"_s, u"Market"_s, u"Station"_s}));

    // Asks the backend directly, past the repository's filtering. Five saves left four entries,
    // because the second save of sc-1 replaced the first; the entry hidden above is still stored.
    const RawHttpAnswer raw = cloud.post(
        u"/graphql"_s,
        QJsonDocument(
            QJsonObject{{u"query"_s, AmplifyHistoryRepository::kListHistoryForDedupeDocument},
                        {u"variables"_s, QJsonObject{{u"filter"_s, QJsonObject{}}}},
                        {u"operationName"_s, u"ListHistoryForDedupe"_s}})
            .toJson(QJsonDocument::Compact),
        cloud.tokenHeaders(u"user-1"_s));
    EXPECT_EQ(raw.json()
                  .value(u"data")
                  .toObject()
                  .value(u"listHistories")
                  .toObject()
                  .value(u"items")
                  .toArray()
                  .size(),
              4);

    auto otherClient = cloud.makeClient(u"user-2"_s);
    FixedCurrentUser otherUser{u"user-2"_s};
    AmplifyHistoryRepository otherHistory{*otherClient, otherUser, clock};
    EXPECT_EQ(loadedNames(otherHistory), QStringList());
}

TEST_F(ProgressHistoryLocalCloudTest, HistoryEntriesOfOthersCannotBeTouched) {
    EXPECT_TRUE(runTask(history.saveToHistory(opened(u"sc-1"_s, u"Bakery"_s, u"Food"_s))).ok());
    auto intruder = cloud.makeClient(u"user-2"_s);
    const auto removed = runTask(intruder->mutate(GraphQLRequest(
        AmplifyHistoryRepository::kDeleteHistoryDocument,
        OrderedJson::object({{u"input"_s, OrderedJson::object({{u"id"_s, u"history-1"_s}})}}))));
    // A GraphQL refusal arrives in a response that was delivered normally, so the task is ok and
    // the errors list has to be checked separately.
    ASSERT_TRUE(removed.ok());
    EXPECT_FALSE(removed.value->errors.isEmpty());
    // Signed in as user-2 but naming user-1 as the owner of the new entry.
    const auto forged = runTask(intruder->mutate(GraphQLRequest(
        AmplifyHistoryRepository::kCreateHistoryDocument,
        OrderedJson::object(
            {{u"input"_s, OrderedJson::object({{u"userId"_s, u"user-1"_s},
                                               {u"scenarioId"_s, u"x"_s},
                                               {u"name"_s, u"x"_s},
                                               {u"description"_s, u"x"_s},
                                               {u"cefrLevel"_s, u"A1"_s},
                                               {u"createdAt"_s, u"2026-03-05T10:00:00Z"_s}})}}))));
    ASSERT_TRUE(forged.ok());
    ASSERT_FALSE(forged.value->errors.isEmpty());
    EXPECT_EQ(forged.value->errors[0].errorType, u"Unauthorized"_s);
    // Makes user-1 the cloud's current subject again before the owner's history is loaded. Finding
    // just "Bakery" shows that the entry was not deleted and no forged one was added.
    cloud.setSub(u"user-1"_s);
    EXPECT_EQ(loadedNames(history), QStringList{u"Bakery"_s});
}

// Whether an award may be sent again depends on whether its request can have arrived: a port
// nothing listens on refuses it before it leaves, a backend that holds it past the time-out
// may have counted it.
TEST_F(ProgressHistoryLocalCloudTest, AFailedAwardTellsWhetherItCanHaveReachedTheBackend) {
    // Listening briefly makes the system pick a free port. The number has to be read before
    // close(), since a closed server reports port 0; after that, connections to it are refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    CloudConfiguration nowhere = cloud.configuration();
    nowhere.graphqlUrl.setPort(closed.serverPort());
    nowhere.defaultAuthorizationType = u"API_KEY"_s;
    closed.close();
    HttpGraphQLClient refusing(nowhere, &cloud.network(), nullptr);
    AmplifyProgressRepository refused{refusing, clock};

    localcloud::FaultInjection slow;
    slow.operation = u"AwardXp"_s;
    slow.kind = localcloud::FaultKind::Delay;
    // Ten times the 300 milliseconds the impatient client waits, so the client gives up while the
    // backend still holds the request.
    slow.delay = std::chrono::milliseconds(3000);
    slow.count = 5;
    cloud.inject(slow);
    const std::unique_ptr<HttpGraphQLClient> impatient =
        cloud.makeClient(u"user-1"_s, std::chrono::milliseconds(300));
    AmplifyProgressRepository timedOut{*impatient, clock};

    // The rows refer to the repositories instead of copying them, so both must stay alive until
    // the loop ends.
    const struct {
        const char *why;
        AmplifyProgressRepository &repository;
        bool neverSent;
    } rows[] = {{"connection refused", refused, true}, {"timed out", timedOut, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        const auto outcome = runTask(row.repository.awardXp(u"lesson_complete"_s, u"de"_s, {}));
        ASSERT_TRUE(outcome.failedWith<NetworkException>()) << outcome.errorText().toStdString();
        // The outcome stores a type-erased exception, so it is thrown again to reach neverSent()
        // on the concrete type.
        try {
            std::rethrow_exception(outcome.error);
        } catch (const NetworkException &error) {
            EXPECT_EQ(error.neverSent(), row.neverSent);
        }
    }
    // One timed-out award need not use up the five injected delays, so the rest are cleared here.
    cloud.cloud().resetInjections();
}
