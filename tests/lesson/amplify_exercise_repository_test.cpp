/*
 * Checks the request that the exercise repository sends and how it turns answers and failures into
 * a result. A queued client is given its answer before the call and records the requests it
 * receives. The repository hands back the raw data text, and reports a failure as a successful
 * outcome with no text inside.
 */
#include "data/lesson/amplify_exercise_repository.h"

#include <gtest/gtest.h>

#include "data/graphql/backend_exception.h"
#include "support/queued_graphql_client.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

TEST(AmplifyExerciseRepository, SendsTheTypeAndScenario) {
    QueuedGraphQLClient client;
    AmplifyExerciseRepository repository(client);
    // The exercise is JSON encoded as a string within JSON. The repository must return the whole
    // text untouched, so unwrapping it is left to the caller.
    const QString data = uR"({"getExerciseForScenario":"{\"cards\":[]}"})"_s;
    client.answerData(data);
    const auto outcome = runTask(repository.getExercise(u"scn-7"_s, ExerciseType::swipe));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(*outcome.value, data);
    const GraphQLRequest &request = client.requests().at(0);
    EXPECT_EQ(request.operationName(), u"GetExerciseForScenario");
    EXPECT_EQ(request.document(),
              u"query GetExerciseForScenario($scenarioId: String!, $exerciseType: String!) {\n"
              u"  getExerciseForScenario(scenarioId: $scenarioId, exerciseType: $exerciseType)\n"
              u"}"_s);
    // The enum value travels as its name, "swipe".
    EXPECT_EQ(request.variables().toJsonString(),
              u"{\"scenarioId\":\"scn-7\",\"exerciseType\":\"swipe\"}"_s);
}

TEST(AmplifyExerciseRepository, AnswersAndFailures) {
    // An empty expected value means that no text came back; the outcome itself is still ok in
    // those rows.
    const struct {
        const char *name;
        std::function<void(QueuedGraphQLClient &)> script;
        std::optional<QString> expected;
    } cases[] = {
        {"null member returns the data text",
         [](auto &c) { c.answerData(u"{\"getExerciseForScenario\":null}"_s); },
         u"{\"getExerciseForScenario\":null}"_s},
        {"errors with data return the data",
         [](auto &c) {
             // The first part is the data and the second the errors. Data wins when both are
             // present.
             c.answer({u"{\"getExerciseForScenario\":null}"_s, {{u"partial"_s, {}}}});
         },
         u"{\"getExerciseForScenario\":null}"_s},
        {"errors without data",
         [](auto &c) {
             c.answer({std::nullopt, {{u"boom"_s, {}}}});
         },
         std::nullopt},
        {"a failed connection, no second attempt",
         [](auto &c) { c.fail(NetworkException(u"Connection refused"_s)); }, std::nullopt},
        {"throttling is not retried here",
         [](auto &c) { c.fail(HttpStatusException(429, u"Too Many Requests"_s, {})); },
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh client for each row, so the request count below belongs to that row alone.
        QueuedGraphQLClient client;
        AmplifyExerciseRepository repository(client);
        c.script(client);
        const auto outcome = runTask(repository.getExerciseByName(u"scn-1"_s, u"phraseDrill"_s));
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(*outcome.value, c.expected);
        // Holds for the failing rows too: a lost connection or a 429 leads to one request, not a
        // repeat.
        EXPECT_EQ(client.requests().size(), 1u);
    }
}
