/*
 * Runs the tutor repository through an HTTP GraphQL client against the local cloud, then inspects
 * the cloud's own token, guest and quota objects to confirm what each call did there. Time comes
 * from a fixed clock that the tests move by hand, so expiry is checked to the second without
 * waiting. Sessions are started as a signed-in learner, as a guest with issued credentials, and
 * with the API key alone, which is refused. The remaining tests cover the spent quota and the
 * metering of logged usage.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSignalSpy>

#include "core/clock.h"
#include "core/diagnostics.h"
#include "data/quota/quota_signal.h"
#include "data/tutor/amplify_tutor_repository.h"
#include "localcloud/guest_sessions.h"
#include "localcloud/operations/quota_operations.h"
#include "localcloud/operations/tutor_operations.h"
#include "support/fixed_time.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

TutorSessionArguments::Fields learnerTutorLocalcloud() {
    return {.mode = u"scenario"_s,
            .scenarioTopic = u"Bakery"_s,
            .correctionMode = true,
            .targetLanguage = u"de"_s,
            .sourceLanguage = u"en"_s,
            .cefrLevel = u"A2"_s,
            .voiceName = u"Kore"_s,
            .personalization = QJsonObject{{u"name"_s, u"Ana"_s}}};
}

// Starts from the learner's fields and overrides four of them, so the guest requests keep the same
// topic, languages and voice.
TutorSessionArguments guestTutorLocalcloud(const QString &guestId, const QString &token) {
    auto fields = learnerTutorLocalcloud();
    fields.mode = u"free"_s;
    fields.intent = u"welcome"_s;
    fields.guestId = guestId;
    fields.guestToken = token;
    return TutorSessionArguments(fields);
}

// The order of the members matters: the client is made from the cloud and the repository refers to
// the client. The clock comes first because the cloud goes on reading it, so it must be destroyed
// last.
class TutorLocalCloudTest : public ::testing::Test {
protected:
    void SetUp() override { cloud.cloud().setClock(clock); }

    FixedClock clock{DateTime::utc(2026, 3, 5, 12)};
    LocalCloudFixture cloud;
    std::unique_ptr<HttpGraphQLClient> client = cloud.makeClient(u"user-1"_s);
    AmplifyTutorRepository repository{*client};
};

}  // namespace

TEST_F(TutorLocalCloudTest, LearnerGetsAShortLivedTokenForTheLiveEndpoint) {
    const auto outcome =
        runTask(repository.startTutorSession(TutorSessionArguments(learnerTutorLocalcloud())));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    const QString token = outcome.value->token();
    ASSERT_FALSE(token.isEmpty());

    localcloud::TutorSessionTokens tokens(cloud.cloud());
    const auto grant = tokens.verify(token);
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->owner, u"user-1"_s);
    EXPECT_EQ(grant->settings.value(u"voiceName"), u"Kore"_s);
    EXPECT_EQ(grant->settings.value(u"personalization").toObject().value(u"name"), u"Ana"_s);
    // Ten minutes after the fixed noon, so 12:10:00.
    EXPECT_EQ(grant->expiresAt, clock.now().toUtc().addSeconds(600));
    // One extra character must spoil the token. This is checked before the clock moves, since
    // afterwards expiry alone would explain the refusal.
    EXPECT_FALSE(tokens.verify(token + u'x'));
    // Moves to 12:10:01, one second past the expiry.
    clock.advanceSeconds(601);
    EXPECT_FALSE(tokens.verify(token));
}

TEST_F(TutorLocalCloudTest, GuestStartsUnderTheApiKeyWithTheIssuedCredentials) {
    const QJsonObject issued = cloud.hook(u"guestSession"_s, {{u"expiresInSeconds"_s, 60}});
    const QString guestId = issued.value(u"guestId").toString();
    const QString guestToken = issued.value(u"guestToken").toString();
    ASSERT_FALSE(guestId.isEmpty() || guestToken.isEmpty());

    cloud.setSub(QString());  // nobody signed in: only the API key can authorize
    const auto started =
        runTask(repository.startTutorSession(guestTutorLocalcloud(guestId, guestToken)));
    ASSERT_TRUE(started.ok()) << started.errorText().toStdString();
    const auto grant = localcloud::TutorSessionTokens(cloud.cloud()).verify(started.value->token());
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->owner, u"guest:"_s + guestId);
    // Searches the whole serialized settings, so a guest token nested at any depth would be found.
    EXPECT_FALSE(QJsonDocument(grant->settings).toJson().contains(guestToken.toUtf8()));

    // A second, genuinely issued session, so that the first refused row fails because id and token
    // do not belong together, not because the token is made up.
    const localcloud::GuestSession other = localcloud::GuestSessions(cloud.cloud()).issue();
    const struct {
        const char *name;
        QString id;
        QString token;
        // Waits add up from row to row. The first two rows run at the moment of issue, when only
        // the mismatch can cause the refusal; the last repeats the pair that worked above, 61
        // seconds into a 60-second session. It has to stay last, or expiry could explain the other
        // refusals too.
        std::int64_t waitSeconds;
    } refused[] = {
        {"token of another guest", guestId, other.token, 0},
        {"unknown guest", u"guest-nobody"_s, guestToken, 0},
        {"expired session", guestId, guestToken, 61},
    };
    for (const auto &row : refused) {
        SCOPED_TRACE(row.name);
        clock.advanceSeconds(row.waitSeconds);
        const auto outcome =
            runTask(repository.startTutorSession(guestTutorLocalcloud(row.id, row.token)));
        // All three causes give the same message, so the caller cannot tell which check failed.
        EXPECT_EQ(outcome.errorMessage(),
                  u"Tutor session request failed: Guest session is invalid or expired"_s);
    }
}

TEST_F(TutorLocalCloudTest, ApiKeyAloneCannotStartASession) {
    QJsonObject variables =
        TutorSessionArguments(learnerTutorLocalcloud()).toJson().toQJson().toObject();
    // Posted by hand because the repository would not send this combination: without guest
    // credentials it uses the default authorization, not the API key.
    const RawHttpAnswer answer = cloud.post(
        u"/graphql"_s,
        QJsonDocument(QJsonObject{{u"query"_s, AmplifyTutorRepository::kStartTutorSessionDocument},
                                  {u"variables"_s, variables},
                                  {u"operationName"_s, u"StartTutorSession"_s}})
            .toJson(QJsonDocument::Compact),
        cloud.apiKeyHeaders());
    // If there were no errors, at(0) would give an undefined value and toObject() an empty object,
    // so the checks below would fail without crashing.
    const QJsonObject error = answer.json().value(u"errors").toArray().at(0).toObject();
    EXPECT_EQ(error.value(u"errorType"), u"Unauthorized"_s);
    EXPECT_TRUE(answer.json().value(u"data").isNull());
}

TEST_F(TutorLocalCloudTest, SpentQuotaRaisesOneSignalPerRefusal) {
    const QJsonObject set =
        cloud.hook(u"quotaSpent"_s, {{u"sub"_s, u"user-1"_s}, {u"spentUsd"_s, 5.0}});
    // Confirms that the hook took effect; otherwise a missing refusal below could come from the
    // setup.
    EXPECT_EQ(set.value(u"spentUsd").toDouble(), 5.0);
    // Created once, outside the loop, so the count accumulates: 1 after the first refusal and 2
    // after the second.
    QSignalSpy events(&QuotaSignal::instance(), &QuotaSignal::quotaExceeded);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const auto outcome =
            runTask(repository.startTutorSession(TutorSessionArguments(learnerTutorLocalcloud())));
        EXPECT_EQ(outcome.errorMessage(),
                  u"Tutor session request failed: Monthly AI quota exceeded"_s);
        QCoreApplication::processEvents();
        EXPECT_EQ(events.count(), attempt);
    }
    // Spending is kept per user: user-2 can still start a session, and the signal count stays at
    // 2.
    auto other = cloud.makeClient(u"user-2"_s);
    AmplifyTutorRepository otherRepository{*other};
    EXPECT_TRUE(
        runTask(otherRepository.startTutorSession(TutorSessionArguments(learnerTutorLocalcloud())))
            .ok());
    QCoreApplication::processEvents();
    EXPECT_EQ(events.count(), 2);
}

TEST_F(TutorLocalCloudTest, UsageIsLoggedAndMetered) {
    localcloud::QuotaMeter meter(cloud.cloud());
    diag::ScopedCapture capture;
    EXPECT_TRUE(
        runTask(repository.logTutorUsage({u"gemini-2.5-flash-native-audio-free"_s, std::nullopt,
                                          100000, 50000, u"2026-03-05T12:00:00Z"_s}))
            .ok());
    EXPECT_TRUE(capture.contains(u"[TutorRepository] Logged usage: 100000 input, 50000 output"));
    // The usage carries no email, yet the cost lands on user-1, the user the client was made for.
    // A tolerance is needed because 0.3 + 0.6 in doubles falls just short of 0.9.
    EXPECT_NEAR(meter.status(u"user-1"_s).spentUsd, 0.3 + 0.6, 1e-9);

    // A second capture sees only what is printed from here on, so the success line above does not
    // count against it.
    diag::ScopedCapture refused;
    // A negative token count must not be reported as logged, though the call itself still ends
    // without an error.
    EXPECT_TRUE(runTask(repository.logTutorUsage({u"m"_s, std::nullopt, -1, 0, u"now"_s})).ok());
    EXPECT_FALSE(refused.contains(u"Logged usage"));
}
