/*
 * Tests the tutor repository against a fake GraphQL client that replays scripted answers by
 * operation name and records what was sent. Starting a session turns a bad answer into an error
 * with an exact message, while logging usage ends well even when the request fails. The tests also
 * follow two side channels: the quota signal, watched with a spy, and the diagnostic log, which is
 * captured to prove that credentials and the user's email stay out of it.
 */
#include "data/tutor/amplify_tutor_repository.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "core/diagnostics.h"
#include "data/quota/quota_signal.h"
#include "support/fake_graphql_client.h"
#include "support/run_task.h"
#include "support/tutor_learner.h"

using namespace Qt::StringLiterals;

namespace {

// The token is a parameter so that a test can later search the log for the exact value it sent.
TutorSessionArguments guestAmplifyTutorRepository(const QString &token) {
    auto fields = learner();
    fields.intent = u"welcome"_s;
    fields.guestId = u"guest-42"_s;
    fields.guestToken = token;
    return TutorSessionArguments(fields);
}

// The repository refers to the client, so the client is declared first: it is built earlier and
// destroyed later.
class AmplifyTutorRepositoryTest : public ::testing::Test {
protected:
    FakeGraphQLClient graphql;
    AmplifyTutorRepository repository{graphql};
};

}  // namespace

TEST_F(AmplifyTutorRepositoryTest, AuthorizationFollowsGuestCredentials) {
    // One scripted answer serves both starts below. Its payload is a JSON text inside a JSON
    // string, so it has to be parsed twice to reach the token; the log test further down answers
    // with a plain object and another token key, which must work too.
    graphql.answerData(u"StartTutorSession"_s,
                       uR"({"startTutorSession":"{\"geminiClientToken\":\"live-token-1\"}"})"_s);
    // An id without a token does not make a guest: the request keeps the endpoint's default
    // authorization, and the null token goes out as an empty string. Only the second start, with
    // both credentials, switches to the API key.
    auto halfGuest = learner();
    halfGuest.guestId = u"guest-42"_s;
    halfGuest.guestToken = QString();
    const auto learnerStart =
        runTask(repository.startTutorSession(TutorSessionArguments(halfGuest)));
    ASSERT_TRUE(learnerStart.ok()) << learnerStart.errorText().toStdString();
    EXPECT_EQ(learnerStart.value->token(), u"live-token-1"_s);
    const auto guestStart =
        runTask(repository.startTutorSession(guestAmplifyTutorRepository(u"guest-secret-1"_s)));
    ASSERT_TRUE(guestStart.ok());

    ASSERT_EQ(graphql.sent().size(), 2);
    EXPECT_TRUE(graphql.sent()[0].asMutation);
    EXPECT_EQ(graphql.sent()[0].mode(), AuthorizationMode::EndpointDefault);
    EXPECT_EQ(graphql.sent()[0].json().value(u"guestToken"), u""_s);
    EXPECT_EQ(graphql.sent()[1].mode(), AuthorizationMode::ApiKey);
    EXPECT_EQ(graphql.sent()[1].json().value(u"guestId"), u"guest-42"_s);
    EXPECT_FALSE(graphql.sent()[1].json().contains(u"scenarioId"));
}

TEST_F(AmplifyTutorRepositoryTest, FailuresAreRaisedAfterTheQuotaSignalSawThem) {
    const struct {
        const char *name;
        // Holds the data, then the error list. No data at all and data whose member is null are
        // separate cases with separate messages.
        GraphQLResponse answer;
        QString message;
        // Counted per request, not per error: the first row carries two errors, joined with "; "
        // in the message, but expects one event.
        int quotaEvents;
    } cases[] = {
        {"graphql errors joined",
         {std::nullopt, {{u"Monthly AI quota exceeded"_s, {}}, {u"try later"_s, {}}}},
         u"Tutor session request failed: Monthly AI quota exceeded; try later"_s,
         1},
        {"no data", {std::nullopt, {}}, u"Tutor session response is null"_s, 0},
        {"null member", GraphQLResponse::withDataText(uR"({"startTutorSession":null})"_s),
         u"Tutor session data missing from response"_s, 0},
        {"numeric expiry",
         GraphQLResponse::withDataText(uR"({"startTutorSession":{"expiresAt":5}})"_s),
         u"Expected text for \"expiresAt\", got number"_s, 0},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // A new spy for each row starts counting at zero, and it is connected before the request
        // that may raise the signal.
        QSignalSpy events(&QuotaSignal::instance(), &QuotaSignal::quotaExceeded);
        graphql.answer(u"StartTutorSession"_s, row.answer);
        const auto outcome =
            runTask(repository.startTutorSession(TutorSessionArguments(learner())));
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.errorMessage(), row.message);
        // Lets queued deliveries run before counting. Without it, a late signal could slip past
        // the rows that expect none.
        QCoreApplication::processEvents();
        EXPECT_EQ(events.count(), row.quotaEvents);
    }
}

TEST_F(AmplifyTutorRepositoryTest, TokensNeverReachTheLog) {
    diag::ScopedCapture capture;
    graphql.answerData(u"StartTutorSession"_s,
                       uR"({"startTutorSession":{"clientToken":"plain-client-token"}})"_s);
    ASSERT_TRUE(
        runTask(repository.startTutorSession(guestAmplifyTutorRepository(u"guest-secret-2"_s)))
            .ok());
    // The error text itself repeats the guest token, so the failure path is tested with the secret
    // inside the message it might log.
    graphql.answerErrors(u"StartTutorSession"_s, {u"bad guest-secret-2"_s});
    EXPECT_FALSE(
        runTask(repository.startTutorSession(guestAmplifyTutorRepository(u"guest-secret-2"_s)))
            .ok());
    // Prints both secrets through the log directly, without the repository. The line must still
    // come out without them, so leaving them out of the repository's own messages is not enough.
    diag::print(u"Probe", u"plain-client-token and guest-secret-2"_s);
    // With nothing captured, the loop below would pass without checking a line.
    ASSERT_FALSE(capture.lines().isEmpty());
    for (const QString &line : capture.lines()) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.contains(u"plain-client-token"));
        EXPECT_FALSE(line.contains(u"guest-secret-2"));
    }
}

TEST_F(AmplifyTutorRepositoryTest, UsageLogPrintsSuccessOnlyForACleanAnswer) {
    const TutorUsage usage{u"gemini-2.5-flash-native-audio-free"_s, u"ana@example.com"_s, 120, 80,
                           u"2026-03-05T14:07:09Z"_s};
    {
        graphql.answerData(u"LogTutorUsage"_s, uR"({"logTutorUsage":true})"_s);
        diag::ScopedCapture capture;
        EXPECT_TRUE(runTask(repository.logTutorUsage(usage)).ok());
        // Comparing the whole list proves that exactly one line was printed, and that it carries
        // the counts but not the email.
        EXPECT_EQ(capture.lines(),
                  QStringList{u"[TutorRepository] Logged usage: 120 input, 80 output"_s});
    }
    // The variables are compared as text, so the order of the keys and the plain integer form of
    // the counts matter as well.
    EXPECT_EQ(
        graphql.sent()[0].variablesText(),
        uR"({"modelId":"gemini-2.5-flash-native-audio-free","userEmail":"ana@example.com",)"
        uR"("audioInputTokens":120,"audioOutputTokens":80,"timestamp":"2026-03-05T14:07:09Z"})"_s);
    for (const bool transportFails : {false, true}) {
        SCOPED_TRACE(transportFails ? "transport failure" : "graphql errors");
        // Opened anew in each round, after the successful call, so the earlier "Logged usage" line
        // cannot be found here.
        diag::ScopedCapture capture;
        if (transportFails)
            graphql.fail(u"LogTutorUsage"_s, Exception(u"offline"_s));
        else
            graphql.answerErrors(u"LogTutorUsage"_s, {u"denied"_s});
        // Both kinds of failure are swallowed: the caller sees success, and only the absence of
        // the log line tells the difference.
        EXPECT_TRUE(runTask(repository.logTutorUsage(usage)).ok());
        EXPECT_FALSE(capture.contains(u"Logged usage"));
        EXPECT_FALSE(capture.contains(u"ana@example.com"));
    }
}
