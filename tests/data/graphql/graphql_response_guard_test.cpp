/*
 * Checks how a GraphQL answer becomes data or a typed failure, using answers built by hand or
 * parsed from a body text. Two helpers catch what the guard throws, so that table rows can compare
 * its text or its kind. Kinds are tested first for single errors and then for whole exceptions,
 * including those that come from HTTP or the network. The request test covers what is derived from
 * the document text. The last test changes the CloudClients singleton, so it resets it before each
 * scenario and at the end.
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

// Returns the exception by value so that a row can wrap it in an exception_ptr. If the guard lets
// the answer pass, the result has the kind Other, which fails the rows that expect Unauthorized or
// MissingData.
GraphQLException guardException(const GraphQLResponse &response) {
    try {
        (void)GraphQLResponseGuard::unwrapDataOrThrow(response, u"label"_s);
    } catch (const GraphQLException &error) {
        return error;
    }
    return GraphQLException(GraphQLFailureKind::Other, u"<passed>"_s);
}

// Catches the base type and returns toString(), which puts "Exception: " before the message. The
// "<passed>" marker equals no expected text, so an answer that gets through fails its row.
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
        // Data comes first, then the errors, each as a message and a type. An error beside usable
        // data still fails the call, so partial data is never handed out.
        GraphQLResponse response;
        QString expected;
    } cases[] = {
        {"errors joined in order",
         {std::nullopt, {{u"A"_s, {}}, {u"B"_s, {}}}},
         u"Exception: getRoadmap failed: A; B"_s},
        {"errors win over data", GraphQLResponse::withDataText(u"{\"x\":1}"_s, {{u"boom"_s, {}}}),
         u"Exception: getRoadmap failed: boom"_s},
        {"no data", {std::nullopt, {}}, u"Exception: getRoadmap returned no data"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guardFailure(c.response, u"getRoadmap"_s), c.expected);
    }
}

TEST(GraphQLResponseGuard, RootFieldValueWithoutReadingTextAgain) {
    const GraphQLResponse answer =
        GraphQLResponse::fromBody(R"({"data":{"getUserRoadmap":{"id":"r1"},"gone":null}})");
    // The label goes into failure texts and the last argument selects the field, so the two may
    // differ, as they do here.
    EXPECT_EQ(GraphQLResponseGuard::rootFieldOrThrow(answer, u"getRoadmap"_s, u"getUserRoadmap"),
              QJsonValue(QJsonObject{{u"id"_s, u"r1"_s}}));
    // A field that is null and a field that is absent both come back as null without an exception,
    // so the caller cannot tell them apart.
    EXPECT_TRUE(GraphQLResponseGuard::rootFieldOrThrow(answer, u"x"_s, u"gone").isNull());
    EXPECT_TRUE(GraphQLResponseGuard::rootFieldOrThrow(answer, u"x"_s, u"absent").isNull());

    // Data sent as JSON text is decoded once, with the answer.
    const GraphQLResponse asText =
        GraphQLResponse::fromBody(R"({"data":"{\"getProgress\":{\"xp\":3}}"})");
    // The data member is a string of escaped JSON here, yet its root field is read like that of a
    // plain object.
    EXPECT_EQ(asText.rootField(u"getProgress").toObject().value(u"xp"), QJsonValue(3));

    // An empty data text passes the guard and fails where the root field is read.
    const GraphQLResponse empty = GraphQLResponse::withDataText(u""_s);
    EXPECT_EQ(GraphQLResponseGuard::unwrapDataOrThrow(empty, u"x"_s), QJsonValue(u""_s));
    EXPECT_THROW((void)GraphQLResponseGuard::rootFieldOrThrow(empty, u"x"_s, u"y"),
                 FormatException);
    // An answer without data is stopped by the guard before any field is read, hence
    // GraphQLException and not FormatException.
    EXPECT_THROW((void)GraphQLResponseGuard::rootFieldOrThrow({}, u"x"_s, u"y"), GraphQLException);
}

// The message counts only when the error has no type. "ConditionalCheckFailedException" typed
// Unauthorized is Unauthorized, and "Unauthorized" typed Internal is Other. A type may carry a
// prefix, as in "DynamoDB:ConditionalCheckFailedException". Wording is matched with its letter
// case: "Rate Exceeded" is Throttled, "rate exceeded" is Other.
TEST(GraphQLFailureKind, EachErrorIsClassifiedByItsTypeOrElseItsWording) {
    const struct {
        const char *why;
        GraphQLError error;
        GraphQLFailureKind kind;
    } cases[] = {
        {"unauthorized type",
         {u"Not Authorized to access x"_s, u"Unauthorized"_s},
         GraphQLFailureKind::Unauthorized},
        {"unauthorized wording, untyped",
         {u"Not Authorized to access x"_s, {}},
         GraphQLFailureKind::Unauthorized},
        {"conditional check type",
         {u"failed"_s, u"DynamoDB:ConditionalCheckFailedException"_s},
         GraphQLFailureKind::ConditionalCheck},
        {"a type that says otherwise wins over the message",
         {u"ConditionalCheckFailedException"_s, u"Unauthorized"_s},
         GraphQLFailureKind::Unauthorized},
        {"conditional check wording, untyped",
         {u"... ConditionalCheckFailedException ..."_s, {}},
         GraphQLFailureKind::ConditionalCheck},
        {"throttling type",
         {u"slow down"_s, u"ThrottlingException"_s},
         GraphQLFailureKind::Throttled},
        {"429, untyped", {u"HTTP 429"_s, {}}, GraphQLFailureKind::Throttled},
        {"Rate Exceeded, untyped", {u"Rate Exceeded"_s, {}}, GraphQLFailureKind::Throttled},
        {"TooManyRequests, untyped",
         {u"TooManyRequestsException"_s, {}},
         GraphQLFailureKind::Throttled},
        {"throttling words in another letter case",
         {u"rate exceeded"_s, {}},
         GraphQLFailureKind::Other},
        {"not found type",
         {u"Roadmap not found: r1"_s, u"NotFound"_s},
         GraphQLFailureKind::NotFound},
        {"validation type",
         {u"id is required"_s, u"ValidationError"_s},
         GraphQLFailureKind::Validation},
        {"an unknown type is not guessed from the message",
         {u"Unauthorized"_s, u"Internal"_s},
         GraphQLFailureKind::Other},
        {"anything else", {u"boom"_s, {}}, GraphQLFailureKind::Other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.error.kind(), c.kind) << graphQLFailureKindName(c.error.kind()).toStdString();
    }
}

TEST(GraphQLFailureKind, EveryFailureOfACallHasOne) {
    // The first error has no type and no known wording, so it would be Other. The guard passes
    // over it and takes Unauthorized from the second.
    const GraphQLResponse refused{std::nullopt, {{u"other"_s, {}}, {u"x"_s, u"Unauthorized"_s}}};
    const struct {
        const char *why;
        std::exception_ptr failure;
        // HTTP 401, 404 and 429 have kinds of their own, while 500 shares Transport with a call
        // that got no answer. An empty exception_ptr has to be caught before any rethrow, since
        // rethrowing a null one is not allowed, and it counts as Other.
        GraphQLFailureKind kind;
    } cases[] = {
        {"the guard names the first error that has a kind",
         std::make_exception_ptr(guardException(refused)), GraphQLFailureKind::Unauthorized},
        {"no data", std::make_exception_ptr(guardException({})), GraphQLFailureKind::MissingData},
        {"HTTP 401", std::make_exception_ptr(HttpStatusException(401, u"Unauthorized"_s, {})),
         GraphQLFailureKind::Unauthorized},
        {"HTTP 404", std::make_exception_ptr(HttpStatusException(404, u"Not Found"_s, {})),
         GraphQLFailureKind::NotFound},
        {"HTTP 429", std::make_exception_ptr(HttpStatusException(429, u"Too Many"_s, {})),
         GraphQLFailureKind::Throttled},
        {"HTTP 500", std::make_exception_ptr(HttpStatusException(500, u"Error"_s, {})),
         GraphQLFailureKind::Transport},
        {"no answer", std::make_exception_ptr(NetworkException(u"Op: timed out"_s)),
         GraphQLFailureKind::Transport},
        {"a decoding failure", std::make_exception_ptr(FormatException(u"bad"_s)),
         GraphQLFailureKind::Other},
        {"nothing", std::exception_ptr(), GraphQLFailureKind::Other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(graphQLFailureKind(c.failure), c.kind);
    }
}

TEST(GraphQLRequest, NamesItsOperationAndGetsAFreshUuid) {
    const GraphQLRequest first(u"query GetRoadmap($id: ID!) { getUserRoadmap(id: $id) { id } }"_s);
    // The line break and spaces before the keyword must not hide the operation's type or name.
    const GraphQLRequest second(u"\n  mutation UpdateNodeState($input: X!) { x }"_s);
    EXPECT_EQ(first.operationName(), u"GetRoadmap");
    EXPECT_FALSE(first.isMutation());
    EXPECT_EQ(second.operationName(), u"UpdateNodeState");
    EXPECT_TRUE(second.isMutation());
    static const QRegularExpression uuid4(
        u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    EXPECT_TRUE(uuid4.match(first.requestId()).hasMatch()) << first.requestId().toStdString();
    EXPECT_NE(first.requestId(), second.requestId());
    // Fixes the body byte for byte, including the key order. Without variables an empty object is
    // sent rather than no key, and the request id is not part of the body.
    EXPECT_EQ(
        first.toBody(),
        QByteArray(
            R"({"query":"query GetRoadmap($id: ID!) { getUserRoadmap(id: $id) { id } }","variables":{},"operationName":"GetRoadmap"})"));
}

TEST(BackendInitializer, ConfiguresOnceAndWrapsFailures) {
    // The singleton outlives a single test. Were it still configured, the broken text below would
    // be accepted, as the end of this test shows.
    CloudClients::instance().resetForTesting();
    const auto bad = runTask(BackendInitializer::initialize(u"{not json"_s));
    ASSERT_TRUE(bad.failedWith<BackendInitializationException>());
    EXPECT_TRUE(bad.errorMessage().startsWith(u"Failed to initialize Amplify: "));

    CloudClients::instance().resetForTesting();
    // This text is valid JSON, so the failure comes from plain http to another host, and the
    // message has to mention TLS.
    const auto insecure = runTask(
        BackendInitializer::initialize(uR"({"data":{"url":"http://example.com/graphql"}})"_s));
    ASSERT_TRUE(insecure.failedWith<BackendInitializationException>());
    EXPECT_TRUE(insecure.errorMessage().contains(u"TLS"));

    CloudClients::instance().resetForTesting();
    // Plain http is accepted here because the host is the loopback address.
    const QString good =
        uR"({"auth":{"user_pool_id":"p"},"data":{"url":"http://127.0.0.1:9/graphql","api_key":"k-123456"}})"_s;
    ASSERT_TRUE(runTask(BackendInitializer::initialize(good)).ok());
    // The text that failed above now succeeds: once the clients are configured, a further call
    // changes nothing, and the count stays at 1.
    ASSERT_TRUE(runTask(BackendInitializer::initialize(u"{not json"_s)).ok());
    EXPECT_EQ(CloudClients::instance().configureCount(), 1);
    // The list comparison also fixes the order, auth before API.
    EXPECT_EQ(CloudClients::instance().registeredPlugins(),
              (QStringList{u"AmplifyAuthCognito"_s, u"AmplifyAPI"_s}));
    // Leaves no configuration behind for tests that run later in the same process.
    CloudClients::instance().resetForTesting();
}
