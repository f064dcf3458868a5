/*
 * Checks how learning progress is read from and awarded through GraphQL, with a fake client that
 * returns prepared answers and records what was sent. The two operations treat trouble
 * differently: getProgress turns an unreadable or failed answer into "no progress", while awardXp
 * raises an error. Tests register an answer under its operation name, run the repository call,
 * then compare the mapped LearningProgress or the recorded variables. The fixed clock supplies the
 * local date that an award carries.
 */
#include "data/progress/amplify_progress_repository.h"

#include <gtest/gtest.h>

#include "core/clock.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_time.h"
#include "support/run_task.h"
#include "support/value_printers.h"

using namespace Qt::StringLiterals;

namespace {

class AmplifyProgressRepositoryTest : public ::testing::Test {
protected:
    // Registers the answer first, then runs the query. The EXPECT keeps a failed task apart from a
    // successful "no progress", since both come back as nullopt.
    std::optional<LearningProgress> read(const QString &data) {
        graphql.answerData(u"GetProgress"_s, data);
        auto outcome = runTask(repository.getProgress(u"de"_s));
        EXPECT_TRUE(outcome.ok());
        return outcome.value.value_or(std::nullopt);
    }

    FakeGraphQLClient graphql;
    // Half an hour before local midnight, where the local and the UTC date can differ. An award
    // has to carry the local one, 2026-03-05.
    FixedClock clock{DateTime::local(2026, 3, 5, 23, 30)};
    AmplifyProgressRepository repository{graphql, clock};
};

}  // namespace

TEST_F(AmplifyProgressRepositoryTest, ReadsEncodedProgressWithDefaults) {
    LearningProgress expected;
    expected.totalXp = 120;
    expected.levelProgress = 0.45;
    // The member's value is JSON text inside JSON, so it has to be decoded a second time. Fields
    // the answer omits keep the defaults of LearningProgress, and the percentage 45 becomes the
    // fraction 0.45.
    EXPECT_EQ(
        read(
            uR"({"getProgress":"{\"languageProgress\":{\"xp\":120,\"levelProgress\":45},\"badges\":[]}"})"_s),
        expected);
    ASSERT_EQ(graphql.sent().size(), 1);
    EXPECT_FALSE(graphql.sent()[0].asMutation);
    EXPECT_EQ(graphql.sent()[0].variablesText(), uR"({"targetLanguage":"de"})"_s);
    EXPECT_EQ(graphql.sent()[0].mode(), AuthorizationMode::EndpointDefault);
}

TEST_F(AmplifyProgressRepositoryTest, MapsEveryCloudField) {
    const auto progress = read(
        uR"({"getProgress":{"languageProgress":{"xp":12.7,"level":3,"currentStreak":4,)"
        uR"("longestStreak":9,"levelProgress":50,"cefrLevel":"A2","todayXp":30,"dailyGoalXp":60,)"
        uR"("dailyGoalCompleted":false,"lastActivityDate":"2026-03-04T10:00:00Z"},)"
        uR"("badges":[{"badgeId":"first","earnedAt":"2026-03-01T00:00:00Z"}]}})"_s);
    ASSERT_TRUE(progress);
    LearningProgress expected;
    // The backend sent 12.7, so a fractional xp is cut off; rounding would give 13.
    expected.totalXp = 12;
    expected.level = 3;
    expected.currentStreak = 4;
    expected.longestStreak = 9;
    expected.levelProgress = 0.5;
    expected.cefrLevel = u"A2"_s;
    expected.todayXp = 30;
    expected.dailyGoalXp = 60;
    expected.lastActivityAt = DateTime::utc(2026, 3, 4, 10);
    expected.earnedBadges = {{u"first"_s, DateTime::utc(2026, 3, 1), std::nullopt, std::nullopt}};
    EXPECT_EQ(*progress, expected);
}

TEST_F(AmplifyProgressRepositoryTest, UnreadableAnswersGiveNothing) {
    // One bad part makes the whole answer count as no progress, even when the rest is readable.
    // The task itself still succeeds, which read() checks for each row.
    const struct {
        const char *name;
        QString data;
    } cases[] = {
        {"null member", uR"({"getProgress":null})"_s},
        {"no languageProgress", uR"({"getProgress":{"badges":[]}})"_s},
        {"badge with a bad date",
         uR"({"getProgress":{"languageProgress":{},"badges":[{"badgeId":"b","earnedAt":"never"}]}})"_s},
        {"badges not a list", uR"({"getProgress":{"languageProgress":{},"badges":{}}})"_s},
        {"xp as text", uR"({"getProgress":{"languageProgress":{"xp":"12"}}})"_s},
        {"streak flag of wrong type",
         uR"({"getProgress":{"languageProgress":{"dailyGoalCompleted":1}}})"_s},
        {"malformed member text", uR"({"getProgress":"{oops"})"_s},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(read(row.data), std::nullopt);
    }
    // Backend errors and a failing client end the same way as an empty answer, so callers of
    // getProgress cannot tell being offline from having no progress yet.
    graphql.answerErrors(u"GetProgress"_s, {u"boom"_s});
    EXPECT_EQ(*runTask(repository.getProgress(u"de"_s)).value, std::nullopt);
    graphql.fail(u"GetProgress"_s, Exception(u"offline"_s));
    EXPECT_EQ(*runTask(repository.getProgress(u"de"_s)).value, std::nullopt);
}

TEST_F(AmplifyProgressRepositoryTest, UnparsableLastActivityIsNull) {
    // Unlike a badge with a bad date, which discards the whole answer, an unparsable last activity
    // loses only that one field.
    const auto progress =
        read(uR"({"getProgress":{"languageProgress":{"xp":5,"lastActivityDate":"last week"}}})"_s);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->totalXp, 5);
    EXPECT_FALSE(progress->lastActivityAt);
}

TEST_F(AmplifyProgressRepositoryTest, AwardSendsAllVariablesWithTheLocalDate) {
    graphql.answerData(
        u"AwardXp"_s,
        uR"({"awardXp":"{\"totalXp\":140,\"todayXp\":20,\"level\":2,\"levelProgress\":10,\"currentStreak\":3}"})"_s);
    // With empty options the unset values are still sent, as explicit nulls, and the date comes
    // from the clock. The comparison is on text, so the order of the variables counts too.
    const auto outcome = runTask(repository.awardXp(u"lesson_complete"_s, u"de"_s, {}));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    LearningProgress expected;
    expected.totalXp = 140;
    expected.todayXp = 20;
    expected.level = 2;
    expected.levelProgress = 0.1;
    expected.currentStreak = 3;
    EXPECT_EQ(*outcome.value, expected);
    ASSERT_EQ(graphql.sent().size(), 1);
    EXPECT_TRUE(graphql.sent()[0].asMutation);
    EXPECT_EQ(graphql.sent()[0].variablesText(),
              uR"({"targetLanguage":"de","action":"lesson_complete","score":null,"topicId":null,)"
              uR"("wordsLearnedCount":null,"clientLocalDate":"2026-03-05"})"_s);

    (void)runTask(repository.awardXp(u"daily_login"_s, u"de"_s,
                                     {.score = 80,
                                      .topicId = u"t"_s,
                                      .wordsLearnedCount = 4,
                                      .clientLocalDate = u"2026-03-06"_s}));
    // A date given by the caller wins over the clock, which still stands at 2026-03-05.
    EXPECT_EQ(graphql.sent()[1].variablesText(),
              uR"({"targetLanguage":"de","action":"daily_login","score":80,"topicId":"t",)"
              uR"("wordsLearnedCount":4,"clientLocalDate":"2026-03-06"})"_s);
}

TEST_F(AmplifyProgressRepositoryTest, AwardRaisesEveryFailure) {
    // Messages are pinned exactly: several GraphQL errors are joined with "; ", and a field that
    // is absent is reported as "got null". The last row lacks only currentStreak, so awards need
    // that number although reads can do without it.
    const struct {
        const char *name;
        GraphQLResponse response;
        QString message;
    } cases[] = {
        {"graphql errors",
         {std::nullopt, {{u"denied"_s, {}}, {u"later"_s, {}}}},
         u"awardXp failed: denied; later"_s},
        {"no data", {std::nullopt, {}}, u"awardXp returned no data"_s},
        {"missing streak",
         GraphQLResponse::withDataText(uR"({"awardXp":{"totalXp":1,"todayXp":1,"level":1}})"_s),
         u"Expected number for \"currentStreak\", got null"_s},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        graphql.answer(u"AwardXp"_s, row.response);
        const auto outcome = runTask(repository.awardXp(u"practice_step"_s, u"de"_s, {}));
        // Checked before the message, so that a task which never completed is not judged by its
        // error text.
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.errorMessage(), row.message);
    }
    graphql.answerData(u"AwardXp"_s, uR"({"awardXp":null})"_s);
    EXPECT_FALSE(runTask(repository.awardXp(u"practice_step"_s, u"de"_s, {})).ok());
}
