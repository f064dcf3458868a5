/*
 * Checks how the quota status and a request for more credit are read from GraphQL answers, using a
 * fake client that returns prepared data and records what was sent. Both operations accept a
 * result given as an object or as JSON text, or raise an error whose message is pinned here.
 * GraphQL errors and unusable payloads produce different messages.
 */
#include "data/quota/amplify_quota_repository.h"

#include <gtest/gtest.h>

#include "support/fake_graphql_client.h"
#include "support/fixed_time.h"
#include "support/run_task.h"
#include "support/value_printers.h"

using namespace Qt::StringLiterals;

namespace {

class AmplifyQuotaRepositoryTest : public ::testing::Test {
protected:
    FakeGraphQLClient graphql;
    FixedClock clock{DateTime::utc(2026, 3, 5, 12)};
    AmplifyQuotaRepository repository{graphql, clock};
};

}  // namespace

TEST_F(AmplifyQuotaRepositoryTest, StatusAsObjectOrEncodedText) {
    // The used share is a fraction, not a percentage: 1.5 of 5 dollars is 0.3.
    const QuotaStatus expected{1.5, 5.0, 0.3, DateTime::utc(2026, 4, 1), true};
    // The same status twice, first as an object and then as JSON text inside JSON. Both must map
    // to equal values.
    for (
        const QString &data :
        {uR"({"getMyQuotaStatus":{"spentUsd":1.5,"limitUsd":5,"percentUsed":0.3,"resetsAt":"2026-04-01T00:00:00Z","enabled":true}})"_s,
         uR"({"getMyQuotaStatus":"{\"spentUsd\":1.5,\"limitUsd\":5,\"percentUsed\":0.3,\"resetsAt\":\"2026-04-01T00:00:00Z\",\"enabled\":true}"})"_s}) {
        SCOPED_TRACE(data.toStdString());
        graphql.answerData(u"GetMyQuotaStatus"_s, data);
        const auto outcome = runTask(repository.getStatus());
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        EXPECT_EQ(*outcome.value, expected);
    }
    EXPECT_FALSE(graphql.sent()[0].asMutation);
    EXPECT_EQ(graphql.sent()[0].variablesText(), u"{}"_s);
}

TEST_F(AmplifyQuotaRepositoryTest, StatusFailures) {
    // A missing member and an answer without data both count as a null payload, while a payload of
    // the wrong kind is quoted in the message. When errors come together with data, the errors
    // decide and the data is not read.
    const struct {
        const char *name;
        GraphQLResponse answer;
        QString message;
    } cases[] = {
        {"empty data", GraphQLResponse::withDataText(u"{}"_s),
         u"Unexpected quota status payload: null"_s},
        {"no data", {std::nullopt, {}}, u"Unexpected quota status payload: null"_s},
        {"a number", GraphQLResponse::withDataText(uR"({"getMyQuotaStatus":3})"_s),
         u"Unexpected quota status payload: 3"_s},
        {"errors win over data",
         GraphQLResponse::withDataText(uR"({"getMyQuotaStatus":{}})"_s, {{u"Unauthorized"_s, {}}}),
         u"getMyQuotaStatus errors: [Unauthorized]"_s},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        graphql.answer(u"GetMyQuotaStatus"_s, row.answer);
        EXPECT_EQ(runTask(repository.getStatus()).errorMessage(), row.message);
    }
}

TEST_F(AmplifyQuotaRepositoryTest, CreditRequestSendsOnlyThePlatform) {
    graphql.answerData(u"RequestMoreCredit"_s,
                       uR"({"requestMoreCredit":"{\"ok\":true,\"bonusGranted\":true}"})"_s);
    const auto outcome = runTask(repository.requestMoreCredit(u"desktop"_s));
    ASSERT_TRUE(outcome.ok());
    // The last flag is absent from the answer and reads as false.
    EXPECT_EQ(*outcome.value, (CreditRequestResult{true, true, false}));
    EXPECT_TRUE(graphql.sent()[0].asMutation);
    EXPECT_EQ(graphql.sent()[0].variablesText(), uR"({"platform":"desktop"})"_s);

    graphql.answerData(u"RequestMoreCredit"_s, uR"({"requestMoreCredit":null})"_s);
    EXPECT_EQ(runTask(repository.requestMoreCredit(u"desktop"_s)).errorMessage(),
              u"Unexpected requestMoreCredit payload: null"_s);
    // Several errors are listed in the order received, inside one pair of brackets.
    graphql.answerErrors(u"RequestMoreCredit"_s, {u"a"_s, u"b"_s});
    EXPECT_EQ(runTask(repository.requestMoreCredit(u"desktop"_s)).errorMessage(),
              u"requestMoreCredit errors: [a, b]"_s);
}
