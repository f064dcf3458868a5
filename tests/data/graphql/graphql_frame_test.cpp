#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "core/json_read.h"
#include "data/graphql/backend_exception.h"
#include "data/graphql/cloud_configuration.h"
#include "data/graphql/graphql_request.h"
#include "data/graphql/graphql_response_guard.h"
#include "data/graphql/http_graphql_client.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"

namespace graphql_frame_test {

using namespace localcloud;
using namespace Qt::StringLiterals;

namespace {

// The operation name in this text is echoed back as operationName, starts the text of network
// errors, and is the name under which the tests queue their faults. Most tests send the document
// without variables.
const QString kEchoDocument = QStringLiteral("query Echo($input: EchoInput) { echo }");

// The frame of the app's GraphQL calls, checked against the stand-in's Echo operation,
// which answers with what it received.
class GraphQLFrameTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test. The clients are locals of the test
    // bodies, so they are destroyed before the server they talk to.
    LocalCloudFixture lc;

    // Reported errors are a non-fatal failure here, and toObject() gives an empty object for a
    // value of another type, so the caller's comparisons still run and fail on their own.
    static QJsonObject echoOf(const GraphQLResponse &response) {
        EXPECT_TRUE(response.errors.isEmpty());
        return response.rootField(u"echo").toObject();
    }

    // Takes the request by value and moves it on. A caller that needs the request afterwards, as
    // for its requestId(), passes a named object and keeps it.
    static TaskOutcome<GraphQLResponse> send(HttpGraphQLClient &client, GraphQLRequest request) {
        return runTask(client.query(std::move(request)));
    }
};

// One client serves all three rows, so the mode has to come from the request. The API key row
// expects no user although user-1 is signed in, and the endpoint default is answered just like an
// explicit UserPool.
TEST_F(GraphQLFrameTest, SendsTheCredentialsOfEachAuthorizationMode) {
    const auto client = lc.makeClient(QStringLiteral("user-1"));
    const struct {
        const char *name;
        AuthorizationMode mode;
        QString authMode;
        // A default QJsonValue is null, so the API key row demands an explicit null. A missing key
        // would read as Undefined and fail the comparison.
        QJsonValue sub;
    } cases[] = {
        {"user pool", AuthorizationMode::UserPool, QStringLiteral("userPool"), u"user-1"_s},
        {"API key", AuthorizationMode::ApiKey, QStringLiteral("apiKey"), QJsonValue()},
        {"endpoint default", AuthorizationMode::EndpointDefault, QStringLiteral("userPool"),
         u"user-1"_s},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto outcome = send(*client, GraphQLRequest(kEchoDocument, {}, entry.mode));
        // Has to end the test on failure, because the next line dereferences outcome.value.
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        const QJsonObject echo = echoOf(*outcome.value);
        EXPECT_EQ(echo.value(u"authMode").toString(), entry.authMode);
        EXPECT_EQ(echo.value(u"sub"), entry.sub);
        EXPECT_EQ(echo.value(u"operationName").toString(), u"Echo");
    }
}

TEST_F(GraphQLFrameTest, FollowsTheSignedInUser) {
    const auto client = lc.makeClient(QStringLiteral("user-1"));
    // The user changes after the client was made. The echo has to name user-2, so the client may
    // not keep the user it started with.
    lc.setSub(QStringLiteral("user-2"));
    const auto switched =
        send(*client, GraphQLRequest(kEchoDocument, {}, AuthorizationMode::UserPool));
    ASSERT_TRUE(switched.ok()) << switched.errorText().toStdString();
    EXPECT_EQ(echoOf(*switched.value).value(u"sub").toString(), u"user-2");

    // An empty sub means that nobody is signed in. A UserPool call then ends with StateError
    // rather than with a network or HTTP error.
    lc.setSub(QString());
    const auto signedOut =
        send(*client, GraphQLRequest(kEchoDocument, {}, AuthorizationMode::UserPool));
    EXPECT_TRUE(signedOut.failedWith<StateError>()) << signedOut.errorText().toStdString();
    // A guest call needs no user.
    EXPECT_TRUE(send(*client, GraphQLRequest(kEchoDocument, {}, AuthorizationMode::ApiKey)).ok());
}

TEST_F(GraphQLFrameTest, DeliversVariablesIntactAndInOrder) {
    // The keys are not in alphabetical order (zeta, input, alpha, and b before a), so sorting them
    // on the way would show. 9007199254740993 is 2^53 + 1, which a double cannot hold: passing
    // through one would turn it into 9007199254740992.
    const OrderedJson variables = OrderedJson::object({
        {QStringLiteral("zeta"), nullptr},
        {QStringLiteral("input"),
         OrderedJson::object({
             {QStringLiteral("whole"), 1},
             {QStringLiteral("real"), 1.0},
             {QStringLiteral("fraction"), 2.5},
             {QStringLiteral("big"), 9007199254740993LL},
             {QStringLiteral("nested"),
              OrderedJson::object({{QStringLiteral("b"), u"ß \"quoted\" \\ {x}"},
                                   {QStringLiteral("a"), OrderedJson::array({1, 1.5, nullptr})}})},
             {QStringLiteral("missing"), nullptr},
         })},
        {QStringLiteral("alpha"), false},
    });
    const auto client = lc.makeClient();
    const GraphQLRequest request(kEchoDocument, variables, AuthorizationMode::UserPool);
    const auto outcome = send(*client, request);
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    const QJsonObject echo = echoOf(*outcome.value);

    // Compared as text, byte for byte, because a QJsonObject sorts its keys and could not show a
    // changed order.
    EXPECT_EQ(echo.value(u"variablesText").toString().toUtf8(), variables.toJsonText());
    // Null variables have to arrive as explicit nulls and not be left out. For a missing key
    // value() gives Undefined, whose isNull() is false.
    const QJsonObject decoded = echo.value(u"variables").toObject();
    EXPECT_TRUE(decoded.contains(u"zeta"));
    EXPECT_TRUE(decoded.value(u"zeta").isNull());
    EXPECT_TRUE(decoded.value(u"input").toObject().value(u"missing").isNull());
    EXPECT_TRUE(decoded.value(u"input").toObject().contains(u"missing"));
}

TEST_F(GraphQLFrameTest, GivesEachRequestItsOwnVersion4Id) {
    // The 4 that opens the third group is the UUID version, and 8, 9, a or b opens the fourth as
    // the variant. Upper-case digits or surrounding braces, as in the default QUuid::toString()
    // form, do not match.
    static const QRegularExpression uuidV4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const auto client = lc.makeClient();
    QSet<QString> seen;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const GraphQLRequest request(kEchoDocument);
        const auto outcome = send(*client, request);
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        const QString requestId = echoOf(*outcome.value).value(u"requestId").toString();
        // The id belongs to the request and survives the copy made for send(), so the caller can
        // name the id the server received.
        EXPECT_EQ(requestId, request.requestId());
        EXPECT_TRUE(uuidV4.match(requestId).hasMatch()) << requestId.toStdString();
        seen.insert(requestId);
    }
    // The set drops duplicates, so five entries mean five different ids.
    EXPECT_EQ(seen.size(), 5);
}

TEST_F(GraphQLFrameTest, RaisesTheStatusOfAnAnswerOutside2xx) {
    // The fault has to be queued before the call that should meet it, and under the operation name
    // of the document.
    lc.inject({.operation = QStringLiteral("Echo"),
               .kind = FaultKind::HttpStatus,
               .status = 429,
               .body = QByteArrayLiteral("Rate exceeded")});
    const auto client = lc.makeClient();
    const auto outcome = send(*client, GraphQLRequest(kEchoDocument));
    ASSERT_TRUE(outcome.failedWith<HttpStatusException>()) << outcome.errorText().toStdString();
    EXPECT_TRUE(outcome.errorText().contains(u"429"));
    EXPECT_TRUE(outcome.errorText().contains(u"Rate exceeded"));
    // The outcome keeps the error as an exception_ptr, so it is thrown again to reach status().
    // The ASSERT above has already settled the type.
    try {
        std::rethrow_exception(outcome.error);
    } catch (const HttpStatusException &error) {
        EXPECT_EQ(error.status(), 429);
    }
    // The fault is used up, and the same client goes on working after a failed call.
    EXPECT_TRUE(send(*client, GraphQLRequest(kEchoDocument)).ok());
}

TEST_F(GraphQLFrameTest, ARequestEndsWithItsScope) {
    // The answer would take five seconds, so an end within one second can only come from the
    // release.
    lc.inject({.operation = QStringLiteral("Echo"),
               .kind = FaultKind::Delay,
               .delay = std::chrono::milliseconds(5000)});
    const auto client = lc.makeClient();
    CompositionLifetime composition;
    RequestScope scope(composition);
    // startTask returns while the request is still in flight, which leaves the test free to
    // release the composition under it.
    auto held = startTask(client->sendWithin(GraphQLRequest(kEchoDocument), &scope));
    // Runs the event loop until the scope counts the request, for 2000 ms at most. Releasing
    // earlier would test a request that had not begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scope.runningCount() == 1; }, 2000));
    QElapsedTimer timer;
    timer.start();
    // No event loop runs between this call and the check below, so the caller has to be resumed
    // within release() itself.
    composition.release();
    ASSERT_TRUE(held.finished()) << "releasing the composition resumes the caller at once";
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(held.outcome->failedWith<ReleasedError>())
        << held.outcome->errorText().toStdString();

    // A released scope refuses new work with the same error, and the count of 0 shows that neither
    // call stays registered.
    const auto later = runTask(client->sendWithin(GraphQLRequest(kEchoDocument), &scope));
    EXPECT_TRUE(later.failedWith<ReleasedError>()) << "nothing more is sent";
    EXPECT_EQ(scope.runningCount(), 0);
}

TEST_F(GraphQLFrameTest, RaisesANetworkErrorWhenNoAnswerComes) {
    lc.inject({.operation = QStringLiteral("Echo"), .kind = FaultKind::Drop});
    const auto client = lc.makeClient();
    const auto dropped = send(*client, GraphQLRequest(kEchoDocument));
    EXPECT_TRUE(dropped.failedWith<NetworkException>()) << dropped.errorText().toStdString();
    // The text starts with the exception's name and the operation. The cause after that is left
    // open.
    EXPECT_TRUE(dropped.errorText().startsWith(u"NetworkException: Echo: "));

    lc.inject({.operation = QStringLiteral("Echo"),
               .kind = FaultKind::Delay,
               .delay = std::chrono::milliseconds(5000)});
    // This client gives up after 300 ms while the answer takes 5000 ms. The bound of 4000 ms
    // leaves room for a slow machine but is still too short for the delayed answer to arrive.
    const auto impatient = lc.makeClient(QStringLiteral("user-1"), std::chrono::milliseconds(300));
    QElapsedTimer timer;
    timer.start();
    const auto timedOut = send(*impatient, GraphQLRequest(kEchoDocument));
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_TRUE(timedOut.failedWith<NetworkException>()) << timedOut.errorText().toStdString();
    EXPECT_TRUE(timedOut.errorText().contains(u"timed out")) << timedOut.errorText().toStdString();

    EXPECT_TRUE(send(*client, GraphQLRequest(kEchoDocument)).ok());
}

// GraphQL errors and null data are no failure of the call: the outcome is ok and data is empty.
// Only the guard turns such an answer into an exception.
TEST_F(GraphQLFrameTest, TheGuardNamesInjectedErrorsAndMissingData) {
    const struct {
        const char *name;
        FaultInjection fault;
        int errorCount;
        // The messages are joined with "; " in the order sent, so A and B give "Echo failed: A;
        // B".
        QString guardText;
        // One kind has to stand for several errors, and the earlier one decides: Throttled from A,
        // not Unauthorized from B.
        GraphQLFailureKind kind;
    } cases[] = {
        {"errors",
         {.operation = QStringLiteral("Echo"),
          .kind = FaultKind::Errors,
          .errors = {{QStringLiteral("A"), QStringLiteral("Throttled")},
                     {QStringLiteral("B"), QStringLiteral("Unauthorized")}}},
         2,
         QStringLiteral("Echo failed: A; B"),
         GraphQLFailureKind::Throttled},
        {"null data",
         {.operation = QStringLiteral("Echo"), .kind = FaultKind::NullData},
         0,
         QStringLiteral("Echo returned no data"),
         GraphQLFailureKind::MissingData},
    };
    const auto client = lc.makeClient();
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        lc.inject(entry.fault);
        const auto outcome = send(*client, GraphQLRequest(kEchoDocument));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        EXPECT_FALSE(outcome.value->data.has_value());
        EXPECT_EQ(outcome.value->errors.size(), entry.errorCount);
        // The null data row has no errors, so at(1) would be out of range there.
        if (entry.errorCount > 0) {
            EXPECT_EQ(outcome.value->errors.at(1),
                      (GraphQLError{QStringLiteral("B"), QStringLiteral("Unauthorized")}));
        }
        try {
            (void)GraphQLResponseGuard::unwrapDataOrThrow(*outcome.value, QStringLiteral("Echo"));
            ADD_FAILURE() << "the guard let the answer through";
        } catch (const GraphQLException &error) {
            EXPECT_EQ(error.message(), entry.guardText);
            EXPECT_EQ(error.kind(), entry.kind);
        }
    }
}

TEST_F(GraphQLFrameTest, TheConfigurationRefusesPlainTransportOffThisMachine) {
    // Every edited row starts from this working configuration and changes one URL, so a refusal
    // can be traced to that URL.
    const QJsonObject original = JsonRead::parseObject(lc.configurationText());
    // QJsonObject is a value type: part is a copy, and the change takes effect only once it is put
    // back into root. The original stays untouched for the next row.
    const auto with = [&original](QStringView section, QStringView key, const QString &url) {
        QJsonObject root = original;
        QJsonObject part = root.value(section).toObject();
        part.insert(key, url);
        root.insert(section, part);
        return QJsonDocument(root).toJson(QJsonDocument::Compact);
    };
    const struct {
        const char *name;
        QByteArray text;
        bool accepted;
    } cases[] = {
        {"as written", lc.configurationText(), true},
        {"GraphQL over https elsewhere",
         with(u"data", u"url", QStringLiteral("https://api.example.com/graphql")), true},
        {"GraphQL over http elsewhere",
         with(u"data", u"url", QStringLiteral("http://api.example.com/graphql")), false},
        {"GraphQL over http to a LAN address",
         with(u"data", u"url", QStringLiteral("http://192.168.1.20:8080/graphql")), false},
        {"user pool over http elsewhere",
         with(u"auth", u"endpoint", QStringLiteral("http://10.0.0.5/userpool")), false},
        {"tutor over ws elsewhere",
         with(u"tutor", u"url", QStringLiteral("ws://example.com/tutor")), false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        if (entry.accepted) {
            EXPECT_NO_THROW((void)CloudConfiguration::parse(entry.text));
        } else {
            EXPECT_THROW((void)CloudConfiguration::parse(entry.text), BackendException);
        }
    }
}

}  // namespace

}  // namespace graphql_frame_test
