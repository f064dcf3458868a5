/*
 * Checks the guard's failure texts, what a request derives from its document, and that
 * initialization takes effect once. Answers are built by hand with their data as plain text, and
 * the guard hands that text back. The last test works on the CloudClients singleton and therefore
 * resets it before each scenario and at the end.
 */
#include "data/graphql/graphql_response_guard.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/exceptions.h"
#include "data/graphql/backend_exception.h"
#include "data/graphql/backend_initializer.h"
#include "data/graphql/cloud_clients.h"
#include "data/graphql/graphql_request.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

// Makes a thrown failure comparable as text. "<passed>" equals no expected text, so an answer that
// gets through fails its row.
QString guardFailure(const GraphQLResponse &response, const QString &label) {
    try {
        (void)GraphQLResponseGuard::unwrapDataOrThrow(response, label);
    } catch (const Exception &error) {
        return error.toString();
    }
    return u"<passed>"_s;
}

}  // namespace

TEST(GraphQLResponseGuard, FailureTexts) {
    const struct {
        const char *name;
        // Data, then errors as pairs of message and type. The row with both shows that one error
        // is enough to discard the data.
        GraphQLResponse response;
        QString expected;
    } cases[] = {
        {"errors joined in order",
         {std::nullopt, {{u"A"_s, {}}, {u"B"_s, {}}}},
         u"Exception: getRoadmap failed: A; B"_s},
        {"errors win over data",
         {u"{\"x\":1}"_s, {{u"boom"_s, {}}}},
         u"Exception: getRoadmap failed: boom"_s},
        {"no data", {std::nullopt, {}}, u"Exception: getRoadmap returned no data"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guardFailure(c.response, u"getRoadmap"_s), c.expected);
    }
    // Only an absent text counts as no data. An empty one is handed back as it is.
    EXPECT_EQ(GraphQLResponseGuard::unwrapDataOrThrow({u""_s, {}}, u"x"_s), u"");
}

TEST(GraphQLRequest, NamesItsOperationAndGetsAFreshUuid) {
    const GraphQLRequest first(u"query GetRoadmap($id: ID!) { getUserRoadmap(id: $id) { id } }"_s);
    // Leading white space must not keep the keyword and the name from being found.
    const GraphQLRequest second(u"\n  mutation UpdateNodeState($input: X!) { x }"_s);
    EXPECT_EQ(first.operationName(), u"GetRoadmap");
    EXPECT_FALSE(first.isMutation());
    EXPECT_EQ(second.operationName(), u"UpdateNodeState");
    EXPECT_TRUE(second.isMutation());
    static const QRegularExpression uuid4(
        u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    EXPECT_TRUE(uuid4.match(first.requestId()).hasMatch()) << first.requestId().toStdString();
    EXPECT_NE(first.requestId(), second.requestId());
    // The key order is part of the expectation, and missing variables are written as an empty
    // object.
    EXPECT_EQ(
        first.toBody(),
        QByteArray(
            R"({"query":"query GetRoadmap($id: ID!) { getUserRoadmap(id: $id) { id } }","variables":{},"operationName":"GetRoadmap"})"));
}

TEST(BackendInitializer, ConfiguresOnceAndWrapsFailures) {
    // A configuration left by an earlier test would let the broken text below succeed.
    CloudClients::instance().resetForTesting();
    const auto bad = runTask(BackendInitializer::initialize(u"{not json"_s));
    ASSERT_TRUE(bad.failedWith<BackendInitializationException>());
    EXPECT_TRUE(bad.errorMessage().startsWith(u"Failed to initialize Amplify: "));

    CloudClients::instance().resetForTesting();
    // Valid JSON, refused because it names plain http on another host. The loopback URL further
    // down is accepted.
    const auto insecure = runTask(
        BackendInitializer::initialize(uR"({"data":{"url":"http://example.com/graphql"}})"_s));
    ASSERT_TRUE(insecure.failedWith<BackendInitializationException>());
    EXPECT_TRUE(insecure.errorMessage().contains(u"TLS"));

    CloudClients::instance().resetForTesting();
    const QString good =
        uR"({"auth":{"user_pool_id":"p"},"data":{"url":"http://127.0.0.1:9/graphql","api_key":"k-123456"}})"_s;
    ASSERT_TRUE(runTask(BackendInitializer::initialize(good)).ok());
    // Succeeds although the same text failed above, because the clients are already configured and
    // stay as they are.
    ASSERT_TRUE(runTask(BackendInitializer::initialize(u"{not json"_s)).ok());
    EXPECT_EQ(CloudClients::instance().configureCount(), 1);
    EXPECT_EQ(CloudClients::instance().registeredPlugins(),
              (QStringList{u"AmplifyAuthCognito"_s, u"AmplifyAPI"_s}));
    CloudClients::instance().resetForTesting();
}
