/*
 * Drives the account services through their real repositories, down to a fake GraphQL client that
 * answers with canned JSON text. A test queues replies or installs a handler first, runs the
 * service's task to its end with runTask, then checks the outcome, the requests recorded by the
 * fake and, where a fixture is used, what reached preferences and the secure store. Replies are
 * consumed in the order they were queued, so a lookup's reply must be queued before that of the
 * write following it. Profile, guest session and advice calls turn bad answers into an empty or
 * false result, while account deletion fails with a typed exception and an exact message.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTemporaryDir>

#include "account/account_advisor_service.h"
#include "account/account_deletion_service.h"
#include "account/amplify_guest_session_service.h"
#include "account/user_profile_service.h"
#include "data/account/amplify_account_repository.h"
#include "data/account/amplify_guest_session_repository.h"
#include "data/account/amplify_user_profile_repository.h"
#include "support/account_fakes.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_current_user.h"
#include "support/fixed_time.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

// Member order matters here, because C++ initialises members in declaration order: storage takes
// its path from dir, and guestSessions is built on graphql. The temporary directory gives each
// test its own preferences file, so nothing persisted by one test reaches the next.
class StorageTest : public ::testing::Test {
protected:
    // Loads the preferences before the test body touches them. EXPECT is used because gtest's
    // ASSERT macros contain a return statement that does not compile in a constructor.
    StorageTest() : storage(dir.filePath(u"preferences.json"_s)) {
        EXPECT_TRUE(runTask(storage.load()).ok());
    }
    QTemporaryDir dir;
    LocalStorageService storage;
    MemorySecureStore secrets;
    FakeGraphQLClient graphql;
    AmplifyGuestSessionRepository guestSessions{graphql};
    FixedClock clock{DateTime::utc(2026, 3, 1, 12)};
    // Expiry times are compared in whole epoch seconds, hence the division by 1000. This must stay
    // the same instant as clock, or the expiry boundary tests lose their meaning.
    const std::int64_t now = DateTime::utc(2026, 3, 1, 12).millisecondsSinceEpoch() / 1000;
};

}  // namespace

TEST(CloudUserProfile, ReadsOnlyUsableValues) {
    // Each bad field is dropped by itself without spoiling the rest: an empty nickname, a numeric
    // avatarId, hobbies that are not a list, a goal written as text and an unparsable date. Within
    // interests only the number 1 goes, and both strings stay in order.
    const QJsonObject record = QJsonDocument::fromJson(R"({
        "nativeLanguage": "de", "nickname": "", "avatarId": 7, "interests": [1, "music", "art"],
        "hobbies": "chess", "dailyGoalMinutes": "15", "updatedAt": "yesterday",
        "motivation": "travel", "onboardingCompleted": true})")
                                   .object();
    CloudUserProfile expected;
    expected.nativeLanguage = u"de"_s;
    expected.interests = {u"music"_s, u"art"_s};
    expected.motivation = u"travel"_s;
    EXPECT_EQ(CloudUserProfile::fromJson(record), expected);

    // The counterpart to the record above: the same two fields are read once they have the right
    // type, so their absence there comes from the bad values.
    const QJsonObject valid =
        QJsonDocument::fromJson(R"({"dailyGoalMinutes": 15, "updatedAt": "2026-02-01T10:00:00Z"})")
            .object();
    const CloudUserProfile read = CloudUserProfile::fromJson(valid);
    EXPECT_EQ(read.dailyGoalMinutes, 15);
    EXPECT_EQ(read.updatedAt, DateTime::utc(2026, 2, 1, 10));
}

TEST(UserProfileService, ProfileInputKeepsItsKeysInOrderAndItsFallbacks) {
    // A blank name and an empty avatar id are left out, the profession is trimmed to "nurse", and
    // a goal of 0 is kept because zero is a value here. Motivation and interests also fill
    // learningObjectives and preferredTopics.
    ProfileSyncInput profile;
    profile.nativeLanguageCode = u"de"_s;
    profile.displayName = u"   "_s;
    profile.profession = u"  nurse "_s;
    profile.motivation = u"travel"_s;
    profile.interests = {u"cooking_gastronomy"_s};
    profile.dailyGoalMinutes = 0;
    profile.avatarId = u""_s;
    // Comparing the serialised text rather than parsed objects is what pins the key order.
    EXPECT_EQ(
        UserProfileService::profileInput(profile, u"sub-1"_s, false, u"2026-03-01T12:00:00Z"_s)
            .toJsonString(),
        uR"({"id":"sub-1","nativeLanguage":"de","profession":"nurse","interests":)"
        uR"(["cooking_gastronomy"],"motivation":"travel","learningObjectives":["travel"],)"
        uR"("preferredTopics":["cooking_gastronomy"],"dailyGoalMinutes":0,)"
        uR"("onboardingCompleted":false,"createdAt":"2026-03-01T12:00:00Z",)"
        uR"("updatedAt":"2026-03-01T12:00:00Z"})"_s);
}

TEST(UserProfileService, SyncCreatesThenUpdatesAndNeverRaises) {
    FakeGraphQLClient graphql;
    FixedCurrentUser user(u"sub-1"_s);
    // The extra 250 milliseconds are there to show that timestamps are sent in whole seconds:
    // createdAt is expected as 12:00:05Z.
    FixedClock clock(DateTime::utc(2026, 3, 1, 12, 0, 5, 250));
    AmplifyUserProfileRepository records(graphql);
    UserProfileService service(records, user, clock);
    ProfileSyncInput profile;
    profile.nativeLanguageCode = u"de"_s;
    profile.targetLanguageCode = u"es"_s;
    profile.cefrLevel = u"A2"_s;
    // No completed flag is set on the input; this date alone makes onboardingCompleted true in the
    // request.
    profile.onboardingCompletedAt = DateTime::utc(2026, 2, 1);

    // A sync sends two requests: a lookup, then a write chosen by its answer. A null record leads
    // to a create, so index 1 in sent() is the write.
    graphql.enqueueData(uR"({"getUserProfile":null})"_s);
    graphql.enqueueData(uR"({"createUserProfile":{"id":"sub-1"}})"_s);
    EXPECT_EQ(runTask(service.syncProfile(profile)).value, std::optional(true));
    ASSERT_EQ(graphql.sent().size(), 2);
    EXPECT_EQ(graphql.sent()[1].operationName(), u"CreateUserProfile"_s);
    const OrderedJson &input = graphql.sent()[1].request.variables()[u"input"];
    EXPECT_EQ(input[u"onboardingCompleted"], OrderedJson(true));
    EXPECT_EQ(input[u"createdAt"], OrderedJson(u"2026-03-01T12:00:05Z"_s));

    graphql.clearSent();
    graphql.enqueue(
        FakeGraphQLClient::errorResponse({u"boom"_s}));  // the existence check fails: a creation
    // This second reply fails the create as well, and the sync then reports false instead of
    // letting the error out of the task.
    graphql.enqueue(FakeGraphQLClient::errorResponse({u"exists"_s}));
    EXPECT_EQ(runTask(service.syncProfile(profile)).value, std::optional(false));
    EXPECT_EQ(graphql.sent()[1].operationName(), u"CreateUserProfile"_s);

    graphql.clearSent();
    // The stored id differs from the user's sub-1 on purpose: the update must carry the id found
    // by the lookup, not the one of the current user.
    graphql.enqueueData(uR"({"getUserProfile":{"id":"record-9"}})"_s);
    graphql.enqueueData(uR"({"updateUserProfile":{"id":"record-9"}})"_s);
    EXPECT_EQ(runTask(service.syncProfile(profile)).value, std::optional(true));
    EXPECT_EQ(graphql.sent()[1].operationName(), u"UpdateUserProfile"_s);
    EXPECT_EQ(graphql.sent()[1].request.variables()[u"input"][u"id"], OrderedJson(u"record-9"_s));

    // Without a user id neither sync nor fetch sends a request. No reply is queued for them, and
    // the empty sent() list confirms it.
    user.setSub({});
    graphql.clearSent();
    EXPECT_EQ(runTask(service.syncProfile(profile)).value, std::optional(false));
    EXPECT_FALSE(runTask(service.fetchUserProfile()).value->has_value());
    EXPECT_TRUE(graphql.sent().isEmpty());
}

TEST(UserProfileService, FetchTellsAWrittenFractionFromAnInteger) {
    // 15.0 and 15 are equal as numbers, so only the written form can tell them apart. The reply is
    // therefore assembled as text, and the goal is read from 15 but left empty for 15.0.
    for (const auto &[written, goal] : {std::pair(u"15.0"_s, std::optional<std::int64_t>()),
                                        std::pair(u"15"_s, std::optional<std::int64_t>(15))}) {
        SCOPED_TRACE(written.toStdString());
        FakeGraphQLClient graphql;
        graphql.enqueueData(uR"({"getUserProfile":{"id":"sub-1","dailyGoalMinutes":)"_s + written +
                            u"}}"_s);
        FixedCurrentUser user(u"sub-1"_s);
        AmplifyUserProfileRepository records(graphql);
        UserProfileService service(records, user);
        const auto outcome = runTask(service.fetchUserProfile());
        ASSERT_TRUE(outcome.ok() && outcome.value->has_value());
        EXPECT_EQ((*outcome.value)->dailyGoalMinutes, goal);
        EXPECT_EQ(graphql.sent().front().request.variables().toJsonString(),
                  uR"({"id":"sub-1"})"_s);
    }
}

TEST(UserProfileService, FetchAnswersNothingOnEveryFailure) {
    // In each case the task itself must succeed and hold an empty profile, so callers see a
    // missing record and a failed fetch in the same way. The last case is a reply cut off after
    // its opening brace.
    const struct {
        const char *name;
        GraphQLResponse response;
    } cases[] = {
        {"no record", GraphQLResponse::withDataText(uR"({"getUserProfile":null})"_s)},
        {"errors", FakeGraphQLClient::errorResponse({u"denied"_s})},
        {"no data", {}},
        {"not JSON", GraphQLResponse::withDataText(u"{"_s)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeGraphQLClient graphql;
        graphql.enqueue(c.response);
        FixedCurrentUser user;
        AmplifyUserProfileRepository records(graphql);
        UserProfileService service(records, user);
        const auto outcome = runTask(service.fetchUserProfile());
        ASSERT_TRUE(outcome.ok());
        EXPECT_FALSE(outcome.value->has_value());
    }
}

TEST(GuestSession, ReadsOnlyTheExactShape) {
    const GuestSession session{u"g-1"_s, u"s3cr3t"_s, 1'700'000'000};
    EXPECT_EQ(GuestSession::fromJson(session.toJson().toQJson().toObject()), session);
    // Unlike the profile reader, which skips bad fields, this one throws: an expiry written as
    // text is refused, and so is a missing token.
    for (const char *json : {R"({"guestId":"g","token":"t","expiresAt":"1700000000"})",
                             R"({"guestId":"g","expiresAt":1700000000})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW((void)GuestSession::fromJson(QJsonDocument::fromJson(json).object()),
                     FormatException);
    }
    // The printed form must not reveal the token, so that a session can be written to a log.
    EXPECT_FALSE(session.toString().contains(u"s3cr3t"));
}

TEST_F(StorageTest, GuestSessionFromEitherAnswerFormIsKeptAndPersisted) {
    const QString object = uR"({"guestId":"g-1","token":"secret-token","expiresAt":)"_s +
                           QString::number(now + 600) + u'}';
    // Builds the object as an escaped JSON string by letting Qt do the quoting. The compact form
    // is {"x":"..."}, and mid(5) cuts the five characters {"x": from its front. The closing brace
    // is still attached and is removed by chopped(1) below.
    const QString asText =
        QString::fromUtf8(
            QJsonDocument(QJsonObject{{u"x"_s, object}}).toJson(QJsonDocument::Compact))
            .mid(5);
    const QString answers[] = {u"{\"startGuestSession\":"_s + object + u'}',
                               u"{\"startGuestSession\":"_s + asText.chopped(1) + u'}'};
    for (const QString &answer : answers) {
        SCOPED_TRACE(answer.toStdString());
        graphql.enqueueData(answer);
        AmplifyGuestSessionService service(guestSessions, storage, secrets, clock);
        const auto session = runTask(service.startSession());
        ASSERT_TRUE(session.ok());
        ASSERT_TRUE(session.value->has_value());
        EXPECT_EQ((*session.value)->token, u"secret-token"_s);
        // Starting a guest session is authorised by API key, whereas the account calls further
        // down use the user pool.
        EXPECT_EQ(graphql.sent().back().mode(), AuthorizationMode::ApiKey);
        EXPECT_EQ(storage.store()->getString(u"vamu_guest_id"_s), u"g-1"_s);
        EXPECT_EQ(storage.store()->getInt(u"vamu_guest_expires_at"_s), now + 600);
        // The token is split from the other two values: id and expiry go to preferences, the token
        // only to the secure store.
        EXPECT_FALSE(storage.store()->contains(u"vamu_guest_token"_s));
        EXPECT_EQ(secrets.values.value(u"vamu_guest_token"_s), u"secret-token"_s);
    }
}

TEST_F(StorageTest, GuestSessionRefusalsGiveNothing) {
    // Refused in turn are a null answer, text that parses to an array instead of an object, and an
    // expiry in exponent notation, which is not accepted as an integer even though its value is
    // whole.
    const QString answers[] = {
        uR"({"startGuestSession":null})"_s,
        uR"({"startGuestSession":"[1,2]"})"_s,
        uR"({"startGuestSession":{"guestId":"g","token":"t","expiresAt":1.7e9}})"_s,
    };
    for (const QString &answer : answers) {
        SCOPED_TRACE(answer.toStdString());
        graphql.enqueueData(answer);
        AmplifyGuestSessionService service(guestSessions, storage, secrets, clock);
        EXPECT_FALSE(runTask(service.startSession()).value->has_value());
    }
    // Only one reply is queued for the two calls below, so the second finds the queue empty.
    graphql.enqueue(FakeGraphQLClient::errorResponse({u"throttled"_s}));
    AmplifyGuestSessionService service(guestSessions, storage, secrets, clock);
    EXPECT_FALSE(runTask(service.startSession()).value->has_value());
    EXPECT_FALSE(runTask(service.startSession()).value->has_value());  // no answer: throws
}

TEST_F(StorageTest, PersistedGuestSessionsExpireAndNeedAllThreeValues) {
    AmplifyGuestSessionService service(guestSessions, storage, secrets, clock);
    ASSERT_TRUE(runTask(storage.setString(u"vamu_guest_id"_s, u"g-1"_s)).ok());
    ASSERT_TRUE(runTask(storage.setInt(u"vamu_guest_expires_at"_s, now)).ok());
    EXPECT_FALSE(runTask(service.getCurrentSession()).value->has_value());
    EXPECT_TRUE(storage.store()->contains(u"vamu_guest_id"_s));  // two of three: nothing removed

    // The same service now finds the session, so the earlier miss was not remembered. The expiry
    // equals now, the last second that is still valid.
    secrets.values.insert(u"vamu_guest_token"_s, u"tok"_s);
    const auto found = runTask(service.getCurrentSession());
    ASSERT_TRUE(found.value->has_value());  // expiring this very second still counts
    EXPECT_EQ(**found.value, (GuestSession{u"g-1"_s, u"tok"_s, now}));

    // One second later the expiry lies in the past. A new service is used so that the answer comes
    // from storage rather than from a session the first one holds, and reading the expired session
    // also erases its stored values.
    clock.advanceSeconds(1);
    AmplifyGuestSessionService later(guestSessions, storage, secrets, clock);
    EXPECT_FALSE(runTask(later.getCurrentSession()).value->has_value());
    EXPECT_FALSE(storage.store()->contains(u"vamu_guest_id"_s));
    EXPECT_FALSE(secrets.values.contains(u"vamu_guest_token"_s));
    // Reading a persisted session works from local data alone and does not start a new one when
    // none is found.
    EXPECT_TRUE(graphql.sent().isEmpty());
}

TEST_F(StorageTest, APlainTextGuestTokenIsMovedOrDropped) {
    for (const bool keychain : {true, false}) {
        SCOPED_TRACE(keychain ? "moved to the secure store" : "no secure store: dropped");
        // The first round leaves a token in the secure store. Without this reset the second round
        // would start with it, and the final check could not tell a moved token from a leftover
        // one.
        secrets.values.clear();
        secrets.available = keychain;
        ASSERT_TRUE(runTask(storage.setString(u"vamu_guest_id"_s, u"g-1"_s)).ok());
        ASSERT_TRUE(runTask(storage.setString(u"vamu_guest_token"_s, u"old-token"_s)).ok());
        ASSERT_TRUE(runTask(storage.setInt(u"vamu_guest_expires_at"_s, now + 60)).ok());
        AmplifyGuestSessionService service(guestSessions, storage, secrets, clock);
        const auto found = runTask(service.getCurrentSession());
        ASSERT_TRUE(found.value->has_value());
        // The session is still returned with its token in both rounds; only what remains stored
        // afterwards differs. The plain text copy goes either way.
        EXPECT_EQ((*found.value)->token, u"old-token"_s);
        EXPECT_FALSE(storage.store()->contains(u"vamu_guest_token"_s));
        EXPECT_EQ(secrets.values.contains(u"vamu_guest_token"_s), keychain);
    }
}

TEST_F(StorageTest, WithoutASecureStoreTheGuestTokenIsNotPersisted) {
    secrets.available = false;
    graphql.enqueueData(uR"({"startGuestSession":{"guestId":"g","token":"t","expiresAt":)"_s +
                        QString::number(now + 60) + u"}}"_s);
    AmplifyGuestSessionService service(guestSessions, storage, secrets, clock);
    EXPECT_TRUE(runTask(service.startSession()).value->has_value());
    EXPECT_TRUE(runTask(service.getCurrentSession()).value->has_value());  // this run only
    // A second service over the same storage stands for an application restart. The first one
    // could answer from memory, but this one finds no token and so has no session.
    AmplifyGuestSessionService restarted(guestSessions, storage, secrets, clock);
    EXPECT_FALSE(runTask(restarted.getCurrentSession()).value->has_value());
    EXPECT_FALSE(storage.store()->contains(u"vamu_guest_token"_s));
}

TEST_F(StorageTest, AccountAdviceRespectsTheDismissal) {
    AmplifyAccountRepository accounts(graphql);
    AccountAdvisorService advisor(accounts, storage);
    // The handler answers every request alike until it is replaced, so no replies need queueing.
    // The number 3 among the providers is expected back as the text "3".
    graphql.setHandler([](const GraphQLRequest &request) {
        EXPECT_EQ(request.authorizationMode(), AuthorizationMode::UserPool);
        return GraphQLResponse::withDataText(
            uR"({"checkOtherAccounts":{"hasOtherAccounts":true,"otherProviders":["Google",3]}})"_s);
    });
    EXPECT_EQ(runTask(advisor.check(u"sub-1"_s)).value,
              std::optional(std::optional(AccountAdvice{{u"Google"_s, u"3"_s}})));
    // A dismissal belongs to one user: sub-1 gets no advice and causes no request, while sub-2 is
    // still advised.
    ASSERT_TRUE(runTask(advisor.dismiss(u"sub-1"_s)).ok());
    graphql.clearSent();
    EXPECT_FALSE(runTask(advisor.check(u"sub-1"_s)).value->has_value());
    EXPECT_TRUE(graphql.sent().isEmpty());
    EXPECT_TRUE(runTask(advisor.check(u"sub-2"_s)).value->has_value());

    const QString answers[] = {
        uR"({"checkOtherAccounts":{"hasOtherAccounts":"true","otherProviders":["Google"]}})"_s,
        uR"({"checkOtherAccounts":null})"_s,
        u"not json"_s,
    };
    // These checks use sub-2 because sub-1 is dismissed and would give nothing whatever the
    // answer. The first answer is refused because "true" is text, not a boolean.
    for (const QString &answer : answers) {
        SCOPED_TRACE(answer.toStdString());
        graphql.setHandler(
            [answer](const GraphQLRequest &) { return GraphQLResponse::withDataText(answer); });
        EXPECT_FALSE(runTask(advisor.check(u"sub-2"_s)).value->has_value());
    }
}

TEST(AccountDeletionService, AcceptsAnObjectOrItsTextAndReportsEverythingElse) {
    // An empty failure text marks a case that must succeed; otherwise it is the exact message
    // expected. Several GraphQL errors are joined by line breaks, and a missing answer is reported
    // differently from one of the wrong type.
    const struct {
        const char *name;
        GraphQLResponse response;
        QString failure;
    } cases[] = {
        {"object",
         GraphQLResponse::withDataText(
             uR"({"requestAccountDeletion":{"requestId":"r-1","status":"COMPLETED"}})"_s),
         {}},
        {"JSON text",
         GraphQLResponse::withDataText(
             uR"({"requestAccountDeletion":"{\"requestId\":\"r-1\",\"status\":\"COMPLETED\"}"})"_s),
         {}},
        {"errors joined", FakeGraphQLClient::errorResponse({u"first"_s, u"second"_s}),
         u"first\nsecond"_s},
        {"no data", {}, u"Account deletion returned an empty response."_s},
        {"empty data", GraphQLResponse::withDataText(u""_s),
         u"Account deletion returned an empty response."_s},
        {"a number", GraphQLResponse::withDataText(uR"({"requestAccountDeletion":3})"_s),
         u"Account deletion returned an unexpected response."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeGraphQLClient graphql;
        graphql.enqueue(c.response);
        AmplifyAccountRepository accounts(graphql);
        AccountDeletionService service(accounts);
        const auto outcome = runTask(service.requestAccountDeletion());
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
            EXPECT_EQ(outcome.value->requestId, u"r-1"_s);
            EXPECT_EQ(outcome.value->status, u"COMPLETED"_s);
            EXPECT_EQ(graphql.sent().front().mode(), AuthorizationMode::UserPool);
        } else {
            // The exception does not escape runTask; it is held in the outcome, where both its
            // type and its text can be checked.
            EXPECT_TRUE(outcome.failedWith<AccountDeletionException>());
            EXPECT_EQ(outcome.errorText(), c.failure);
        }
    }
}
