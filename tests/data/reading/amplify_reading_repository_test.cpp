/*
 * Checks how the reading repository turns GraphQL answers into sessions and what it sends when
 * answers are submitted. A fake client replies through a handler and records each request, while
 * the user and the clock are fixed. Loading a bad or failed answer gives an empty session, and a
 * failed submit still finishes normally, so callers see no exception from either.
 */
#include "data/reading/amplify_reading_repository.h"

#include <gtest/gtest.h>

#include "data/graphql/backend_exception.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_current_user.h"
#include "support/fixed_time.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

class AmplifyReadingRepositoryTest : public ::testing::Test {
protected:
    // Answers the query with the given JSON as its root field. The task's own value wraps an
    // optional session, so value_or flattens a failed task and a missing session into the same
    // nullopt; the expectation on ok() is what tells them apart.
    std::optional<ReadingSession> load(const QByteArray &value) {
        _client.setHandler([value](const GraphQLRequest &) {
            return FakeGraphQLClient::rootAnswer(u"getReadingContentById"_s, value);
        });
        const auto outcome = runTask(_repository.getSessionById(u"rd-1"_s));
        EXPECT_TRUE(outcome.ok());
        return outcome.value.value_or(std::nullopt);
    }

    FakeGraphQLClient _client;
    FixedCurrentUser _user{u"user-7"_s};
    // The 999 milliseconds show that completedAt is cut to whole seconds, not rounded:
    // 10:00:05.999 is sent as 10:00:05Z.
    FixedClock _clock{DateTime::utc(2024, 5, 1, 10, 0, 5, 999)};
    AmplifyReadingRepository _repository{_client, _user, _clock};
};

TEST_F(AmplifyReadingRepositoryTest, QuestionsMayArriveAsTextOrAsAList) {
    const QList<ReadingQuestion> questions{{u"q"_s, {u"a"_s, u"b"_s}, 1, u"e"_s}};
    const struct {
        const char *why;
        QByteArray questionsJson;
        QList<ReadingQuestion> expected;
    } cases[] = {
        {"JSON text of a list",
         R"("[{\"question\":\"q\",\"options\":[\"a\",\"b\"],\"correctIndex\":1,\"explanation\":\"e\"}]")",
         questions},
        {"a list", R"([{"question":"q","options":["a","b"],"correctIndex":1,"explanation":"e"}])",
         questions},
        {"null", "null", {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        const auto session = load(R"({"id":"rd-1","title":"T","createdAt":"2024-05-01T10:00:00Z",)"
                                  R"("questions":)" +
                                  row.questionsJson + "}");
        ASSERT_TRUE(session.has_value());
        EXPECT_EQ(session->questions, row.expected);
        // The record carries no status, so READY is the default.
        EXPECT_EQ(session->status, u"READY"_s);
    }
    ASSERT_FALSE(_client.sent().isEmpty());
    EXPECT_EQ(_client.sent().at(0).request.operationName(), u"GetReadingContentById"_s);
    EXPECT_EQ(_client.sent().at(0).request.variables().toJsonText(), R"({"id":"rd-1"})");
}

TEST_F(AmplifyReadingRepositoryTest, AnswersThatGiveNoSession) {
    // In turn: no record, no createdAt, an unreadable createdAt, question text that is not JSON, a
    // word count that is text, and an answer that is not an object.
    const char *cases[] = {
        "null",
        R"({"id":"rd-1"})",
        R"({"id":"rd-1","createdAt":"not a time"})",
        R"({"createdAt":"2024-05-01T10:00:00Z","questions":"[broken"})",
        R"({"createdAt":"2024-05-01T10:00:00Z","wordCount":"many"})",
        R"("just text")",
    };
    for (const char *value : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(load(value), std::nullopt);
    }
    // A client that throws must look the same to the caller as a malformed record.
    _client.setHandler(
        [](const GraphQLRequest &) -> GraphQLResponse { throw NetworkException(u"refused"_s); });
    const auto outcome = runTask(_repository.getSessionById(u"rd-1"_s));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(*outcome.value, std::nullopt);
}

TEST_F(AmplifyReadingRepositoryTest, SubmitAnswersRecordsTheResult) {
    _client.setHandler([](const GraphQLRequest &) {
        return FakeGraphQLClient::rootAnswer(u"createUserActivityHistory"_s, R"({"id":"h1"})");
    });
    ASSERT_TRUE(runTask(_repository.submitAnswers(u"rd-1"_s, 80, u"fr"_s)).ok());
    ASSERT_EQ(_client.sent().size(), 1);
    const GraphQLRequest &request = _client.sent().at(0).request;
    EXPECT_TRUE(request.isMutation());
    EXPECT_EQ(request.operationName(), u"CreateUserActivityHistory"_s);
    // The metadata is an object written as JSON text inside a string, hence its escaped quotes.
    // The title is a fixed text, as submitAnswers is given none.
    EXPECT_EQ(request.variables().toJsonText(),
              R"({"input":{"userId":"user-7","contentId":"rd-1","activityType":"reading",)"
              R"("score":80,"targetLanguage":"fr","completedAt":"2024-05-01T10:00:05Z",)"
              R"("title":"Reading Practice","metadata":"{\"timeSpentSeconds\":0}"}})");
}

TEST_F(AmplifyReadingRepositoryTest, SubmitAnswersSwallowsEveryFailure) {
    _client.setHandler([](const GraphQLRequest &) {
        return FakeGraphQLClient::errorResponse({u"denied"_s}, u"Unauthorized"_s);
    });
    EXPECT_TRUE(runTask(_repository.submitAnswers(u"rd-1"_s, 10, u"fr"_s)).ok());
    _client.setHandler(
        [](const GraphQLRequest &) -> GraphQLResponse { throw NetworkException(u"refused"_s); });
    EXPECT_TRUE(runTask(_repository.submitAnswers(u"rd-1"_s, 10, u"fr"_s)).ok());
    EXPECT_EQ(_client.sent().size(), 2);

    // Without a user sub nothing is sent: the count stays at the 2 requests made above.
    _user.setSub(QString());
    EXPECT_TRUE(runTask(_repository.submitAnswers(u"rd-1"_s, 10, u"fr"_s)).ok());
    EXPECT_EQ(_client.sent().size(), 2);
}

}  // namespace
