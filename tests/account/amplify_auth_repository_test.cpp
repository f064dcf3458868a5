/*
 * Runs the auth repository against a fake user-pool client whose session, errors and results are
 * set by the test and whose counters show which calls reached it. Construction starts a session
 * check, and its result, like the later client events, arrives as a status announcement through
 * the event loop, so tests call settle() before they read a Recorder. User reads pass through a
 * timed cache that client events drop. Failures thrown by the client come out as AuthFailure with
 * a text fit for display, and those texts are what most cases compare.
 */
#include "data/auth/amplify_auth_repository.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>

#include "core/diagnostics.h"
#include "data/auth/auth_failures.h"
#include "support/account_fakes.h"
#include "support/fixed_time.h"
#include "support/run_task.h"
#include "support/state_recorder.h"

using namespace Qt::StringLiterals;

namespace {

// Several rounds are run because handling one event can queue another, as a resumed coroutine
// does. Tests that expect silence need this as well: without it they would pass simply because the
// announcement had not arrived yet.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Collects announcements from its construction onwards. Create it before settle() to see the
// initial check, or after settle() to leave that result out.
struct Recorder {
    explicit Recorder(IAuthRepository &repository)
        : statuses(repository, &IAuthRepository::authStatusChanged) {}
    StateRecorder<AuthStatus> statuses;
};

// Builds a failure as the service reports it. The type name goes into the underlying text, for
// example "UserNotFoundException: gone", where the mapping can find it even if the message does
// not name it. NotAuthorizedException is the one type that gets a kind of its own.
std::exception_ptr serviceError(const QString &type, const QString &message) {
    return std::make_exception_ptr(UserPoolException(
        type == u"NotAuthorizedException" ? UserPoolException::Kind::ServiceNotAuthorized
                                          : UserPoolException::Kind::Service,
        message, std::nullopt, type + u": " + message));
}

}  // namespace

TEST(AmplifyAuthRepository, InitialCheckAnnouncesTheStartingStatus) {
    // A session that cannot be fetched gives Unknown rather than Unauthenticated, and nobody is
    // signed out. A stored session whose user is gone is the one case that signs out.
    const struct {
        const char *name;
        bool signedIn;
        bool sessionFails;
        bool userFails;
        AuthStatus expected;
        int signOuts;
    } cases[] = {
        {"valid stored session", true, false, false, AuthStatus::Authenticated, 0},
        {"nobody signed in", false, false, false, AuthStatus::Unauthenticated, 0},
        {"session cannot be fetched", false, true, false, AuthStatus::Unknown, 0},
        {"stored user no longer exists", true, false, true, AuthStatus::Unauthenticated, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeUserPoolClient client;
        client.session.isSignedIn = c.signedIn;
        if (c.sessionFails)
            client.sessionError = std::make_exception_ptr(
                UserPoolException(UserPoolException::Kind::Unknown, u"not configured"_s));
        if (c.userFails)
            client.currentUserError = serviceError(u"UserNotFoundException"_s, u"gone"_s);
        // Set in every row, though it matters just for the missing user: the sign-out throws
        // there, and Unauthenticated must still be announced.
        client.signOutError = std::make_exception_ptr(Exception(u"sign-out ignored"_s));
        // Capturing starts before the repository exists, because the line looked for is logged by
        // the check that construction starts.
        diag::ScopedCapture log;
        AmplifyAuthRepository repository(client);
        Recorder recorder(repository);  // subscribes after construction, as the owner does
        settle();
        // Comparing with a one-element list also rules out a second announcement.
        EXPECT_EQ(recorder.statuses.states(), QList<AuthStatus>{c.expected});
        EXPECT_EQ(client.signOutCalls, c.signOuts);
        EXPECT_EQ(log.contains(u"Stale session detected during init, signing out..."), c.userFails);
    }
}

TEST(AmplifyAuthRepository, ClientEventsDropTheCacheAndAnnounce) {
    FakeUserPoolClient client;
    client.session = signedInSession();
    AmplifyAuthRepository repository(client);
    // Lets the initial check announce before the recorder subscribes; otherwise its Authenticated
    // would head the list below.
    settle();
    Recorder recorder(repository);
    ASSERT_TRUE(runTask(repository.getCurrentUser()).ok());
    ASSERT_TRUE(runTask(repository.getCurrentUser()).ok());
    EXPECT_EQ(client.currentUserCalls, 2);  // initial check + one read; the second was cached

    // Four events give three statuses, because TOKEN_REFRESH announces nothing. An expired session
    // is announced just like a sign-out.
    client.emitEvent(u"SIGNED_OUT");
    client.emitEvent(u"TOKEN_REFRESH");
    client.emitEvent(u"SIGNED_IN");
    client.emitEvent(u"SESSION_EXPIRED");
    settle();
    EXPECT_EQ(recorder.statuses.states(),
              (QList<AuthStatus>{AuthStatus::Unauthenticated, AuthStatus::Authenticated,
                                 AuthStatus::Unauthenticated}));
    // No time limit has been reached here, so the rise from 2 to 3 client reads comes from the
    // events having dropped the cached user.
    ASSERT_TRUE(runTask(repository.getCurrentUser()).ok());
    EXPECT_EQ(client.currentUserCalls, 3);
}

TEST(AmplifyAuthRepository, CachesTheUserForFiveMinutes) {
    FakeUserPoolClient client;
    // The repository takes its time from this clock, so the expiry is tested without waiting.
    FixedClock clock(DateTime::utc(2026, 1, 1, 12));
    AmplifyAuthRepository repository(client, clock);
    settle();
    // Taken after the initial check, so the counts below do not depend on whether that check read
    // the user.
    const int before = client.currentUserCalls;
    ASSERT_TRUE(runTask(repository.getCurrentUser()).ok());
    // At an age of 299 seconds the cached user is still served. One more second makes 300, which
    // already counts as expired, so the limit itself lies outside the valid span.
    clock.advanceSeconds(299);
    ASSERT_TRUE(runTask(repository.getCurrentUser()).ok());
    EXPECT_EQ(client.currentUserCalls, before + 1);
    clock.advanceSeconds(1);
    ASSERT_TRUE(runTask(repository.getCurrentUser()).ok());
    EXPECT_EQ(client.currentUserCalls, before + 2);
}

TEST(AmplifyAuthRepository, BuildsTheUserFromAttributesAndGroups) {
    const QJsonObject admins{{u"cognito:groups"_s, QJsonArray{u"admins"_s, u"testers"_s}}};
    const QJsonObject testers{{u"cognito:groups"_s, QJsonArray{u"testers"_s}}};
    // Groups are taken from one token and not merged. The ID token is used when its claim is a
    // list; a missing claim or a plain string such as "admins" falls back to the access token, and
    // with neither the list is empty.
    const struct {
        const char *name;
        QJsonObject idClaims;
        QJsonObject accessClaims;
        QStringList groups;
    } cases[] = {
        {"ID token groups win", admins, testers, {u"admins"_s, u"testers"_s}},
        {"access token groups when the ID token has none", {}, testers, {u"testers"_s}},
        {"a groups claim that is not a list counts as absent",
         {{u"cognito:groups"_s, u"admins"_s}},
         testers,
         {u"testers"_s}},
        {"no groups anywhere", {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeUserPoolClient client;
        client.session = signedInSession(c.idClaims, c.accessClaims);
        client.attributes = {{u"email"_s, u"old@example.com"_s},
                             {u"given_name"_s, u"Ada"_s},
                             {u"family_name"_s, u"Lovelace"_s},
                             {u"custom:level"_s, u"B1"_s},
                             {u"picture"_s, u"https://img.example/a.png"_s},
                             {u"email"_s, u"ada@example.com"_s}};
        AmplifyAuthRepository repository(client);
        const auto outcome = runTask(repository.getCurrentUser());
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        AuthUser expected;
        expected.userId = u"sub-1"_s;
        // The username is filled from the email attribute, while the user id is not among the
        // attributes at all.
        expected.username = u"ada@example.com"_s;
        expected.email = u"ada@example.com"_s;
        expected.firstName = u"Ada"_s;
        expected.lastName = u"Lovelace"_s;
        expected.photoUrl = u"https://img.example/a.png"_s;
        expected.groups = c.groups;
        EXPECT_EQ(*outcome.value, expected);
    }
}

TEST(AmplifyAuthRepository, GetCurrentUserFailures) {
    // Whatever the client throws has to leave as AuthFailure, so callers handle one type. A
    // foreign exception loses its text: "boom" becomes the general message. A service failure with
    // no special mapping keeps its own.
    const struct {
        const char *name;
        std::exception_ptr error;
        QString text;
    } cases[] = {
        {"signed out",
         std::make_exception_ptr(
             UserPoolException(UserPoolException::Kind::SignedOut, u"Signed out: nobody"_s)),
         u"BackendException: You are not authorized to perform this action."_s},
        {"not one of the client's failures", std::make_exception_ptr(std::runtime_error("boom")),
         u"BackendException: An unknown error occurred."_s},
        {"other client failures are mapped",
         serviceError(u"LimitExceededException"_s, u"Slow down"_s),
         u"BackendException: Slow down"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeUserPoolClient client;
        client.currentUserError = c.error;
        AmplifyAuthRepository repository(client);
        const auto outcome = runTask(repository.getCurrentUser());
        EXPECT_TRUE(outcome.failedWith<AuthFailure>());
        EXPECT_EQ(outcome.errorText(), c.text);
    }
}

TEST(AmplifyAuthRepository, MapsClientFailuresToEveryMessage) {
    using Kind = UserPoolException::Kind;
    // The initialisers give kind, message, recovery hint and underlying text, and the mapping
    // looks at all four. The kind is decided before the texts: "User does not exist." means wrong
    // credentials under ServiceNotAuthorized but a missing user under Service. Moving the text
    // checks first would change the answer of the second row.
    const struct {
        const char *name;
        UserPoolException failure;
        AuthFailure::Kind kind;
        QString message;
    } cases[] = {
        {"the client's not-authorized kind",
         {Kind::NotAuthorized, u"Session unusable"_s},
         AuthFailure::Kind::InvalidCredentials,
         u"Incorrect email or password."_s},
        {"the service's not-authorized kind wins over a missing user",
         {Kind::ServiceNotAuthorized, u"User does not exist."_s},
         AuthFailure::Kind::InvalidCredentials,
         u"Incorrect email or password."_s},
        {"wrong password text",
         {Kind::Service, u"Incorrect username or password."_s},
         AuthFailure::Kind::InvalidCredentials,
         u"Incorrect email or password."_s},
        {"missing user",
         {Kind::Service, u"User does not exist."_s},
         AuthFailure::Kind::UserNotFound,
         u"User not found."_s},
        {"missing user named underneath",
         {Kind::Service, u"Request failed"_s, std::nullopt, u"UserNotFoundException: x"_s},
         AuthFailure::Kind::UserNotFound,
         u"User not found."_s},
        {"taken address",
         {Kind::Service, u"User already exists"_s},
         AuthFailure::Kind::UserAlreadyExists,
         u"An account with this email already exists."_s},
        {"taken address named underneath",
         {Kind::Service, u"Failed"_s, std::nullopt, u"UsernameExistsException: x"_s},
         AuthFailure::Kind::UserAlreadyExists,
         u"An account with this email already exists."_s},
        {"network in the message",
         {Kind::Network, u"Network error: refused"_s},
         AuthFailure::Kind::Network,
         u"Please check your internet connection."_s},
        {"network in the recovery hint",
         {Kind::Unknown, u"Timed out"_s, u"Check your network connection."_s},
         AuthFailure::Kind::Network,
         u"Please check your internet connection."_s},
        {"anything else keeps its message",
         {Kind::Service, u"Attempt limit exceeded"_s},
         AuthFailure::Kind::Server,
         u"Attempt limit exceeded"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The mapping returns an exception pointer instead of throwing, so it has to be rethrown
        // to look inside. An exception of another type would pass this handler and fail the test.
        try {
            std::rethrow_exception(AmplifyAuthRepository::mapClientFailure(c.failure));
        } catch (const AuthFailure &failure) {
            EXPECT_EQ(failure.kind(), c.kind);
            EXPECT_EQ(failure.message(), c.message);
            // toString() adds the "BackendException: " prefix, while message() is the bare text
            // that forms can show.
            EXPECT_EQ(failure.toString(), u"BackendException: "_s + c.message);
        }
    }
}

TEST(AmplifyAuthRepository, SignInInterpretsTheNextStep) {
    // The step decides, not the signed-in flag: Done counts as success even when the flag is
    // false. Steps with no text of their own, such as the SMS code, are named inside a general
    // message.
    const struct {
        const char *name;
        SignInResult result;
        QString failure;  // empty: success
    } cases[] = {
        {"signed in", {true, SignInStep::Done}, {}},
        {"done but not signed in", {false, SignInStep::Done}, {}},
        {"unconfirmed account",
         {false, SignInStep::ConfirmSignUp},
         u"User is not confirmed. Please verify your email."_s},
        {"reset required", {false, SignInStep::ResetPassword}, u"Password reset required."_s},
        {"new password",
         {false, SignInStep::ConfirmSignInWithNewPassword},
         u"Please reset your password."_s},
        {"SMS code",
         {false, SignInStep::ConfirmSignInWithSmsMfaCode},
         u"Additional verification required (AuthSignInStep.confirmSignInWithSmsMfaCode)."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeUserPoolClient client;
        client.signInResult = c.result;
        AmplifyAuthRepository repository(client);
        // Captured so that the loop at the end can check that neither the address nor the password
        // reaches the log, on success and on failure alike.
        diag::ScopedCapture log;
        const auto outcome = runTask(repository.signIn(u"ada@example.com"_s, u"pa55word!"_s));
        // Stops here if the call is still waiting, since the checks below would otherwise report a
        // hung call as a wrong result.
        ASSERT_TRUE(outcome.finished);
        if (c.failure.isEmpty()) {
            EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        } else {
            EXPECT_TRUE(outcome.failedWith<AuthFailure>());
            EXPECT_EQ(outcome.errorMessage(), c.failure);
        }
        for (const QString &line : log.lines()) {
            EXPECT_FALSE(line.contains(u"ada@example.com")) << line.toStdString();
            EXPECT_FALSE(line.contains(u"pa55word!")) << line.toStdString();
        }
    }
}

TEST(AmplifyAuthRepository, SignInClearsAStaleSessionOnceAndRetries) {
    // One exception pointer can be thrown several times, so both blocks below share it.
    const auto alreadySignedIn = std::make_exception_ptr(UserPoolException(
        UserPoolException::Kind::InvalidState, u"A user is already signed in."_s));
    {
        SCOPED_TRACE("retry succeeds");
        FakeUserPoolClient client;
        // One entry is used per sign-in call, and a null entry lets that call succeed. The first
        // attempt is refused, the stale session is signed out once, and the second attempt goes
        // through, which gives the counts 2 and 1.
        client.signInErrors = {alreadySignedIn, nullptr};
        AmplifyAuthRepository repository(client);
        diag::ScopedCapture log;
        EXPECT_TRUE(runTask(repository.signIn(u"a@b.c"_s, u"pw"_s)).ok());
        EXPECT_EQ(client.signInCalls, 2);
        EXPECT_EQ(client.signOutCalls, 1);
        EXPECT_TRUE(log.contains(u"Signed out stale session, retrying sign in..."));
    }
    {
        SCOPED_TRACE("sign-out fails: the first failure is raised");
        FakeUserPoolClient client;
        client.signInErrors = {alreadySignedIn};
        // With the sign-out failing there is no retry, so the sign-in count stays at 1. The caller
        // sees the refusal that started it, not "offline"; the sign-out problem goes to the log.
        client.signOutError = std::make_exception_ptr(Exception(u"offline"_s));
        AmplifyAuthRepository repository(client);
        diag::ScopedCapture log;
        const auto outcome = runTask(repository.signIn(u"a@b.c"_s, u"pw"_s));
        EXPECT_EQ(outcome.errorMessage(), u"A user is already signed in."_s);
        EXPECT_EQ(client.signInCalls, 1);
        EXPECT_TRUE(log.contains(u"Error signing out stale session: "));
    }
    {
        SCOPED_TRACE("an error of another kind is unknown");
        FakeUserPoolClient client;
        // An exception that is not a client failure gets the general text, and the log line is
        // what records that it happened.
        client.signInErrors = {std::make_exception_ptr(std::runtime_error("odd"))};
        AmplifyAuthRepository repository(client);
        diag::ScopedCapture log;
        const auto outcome = runTask(repository.signIn(u"a@b.c"_s, u"pw"_s));
        EXPECT_EQ(outcome.errorMessage(), u"An unknown error occurred."_s);
        EXPECT_TRUE(log.contains(u"Unknown error during sign in: "));
    }
}

TEST(AmplifyAuthRepository, WebSignInAnnouncesOnlyOnThisInstanceAndToleratesCancel) {
    FakeUserPoolClient client;
    AmplifyAuthRepository repository(client);
    // A second repository on the same client. A client event would reach both, so its silence
    // below shows that the web sign-in is announced by the instance that ran it.
    AmplifyAuthRepository other(client);
    // Both initial checks have to announce before the recorders subscribe, or their statuses would
    // be counted as results of the sign-in.
    settle();
    Recorder mine(repository);
    Recorder theirs(other);

    EXPECT_TRUE(runTask(repository.signInWithGoogleNative()).ok());
    settle();
    EXPECT_EQ(mine.statuses.states(), QList<AuthStatus>{AuthStatus::Authenticated});
    EXPECT_TRUE(theirs.statuses.isEmpty());

    // The cancel is told by its text, as the kind is merely Unknown. The call then ends normally,
    // with a log line and without an announcement.
    client.failure = std::make_exception_ptr(
        UserPoolException(UserPoolException::Kind::Unknown, u"User canceled the sign-in."_s));
    diag::ScopedCapture log;
    EXPECT_TRUE(runTask(repository.signInWithApple()).ok());
    EXPECT_TRUE(log.contains(u"User cancelled sign-in"));
    // The cancelled attempt is listed too, since it did reach the client.
    EXPECT_EQ(client.webProviders,
              (QList<WebSignInProvider>{WebSignInProvider::Google, WebSignInProvider::Apple}));

    client.failure = serviceError(u"InvalidParameterException"_s, u"Bad redirect"_s);
    EXPECT_EQ(runTask(repository.signInWithApple()).errorMessage(), u"Bad redirect"_s);
    client.failure = std::make_exception_ptr(std::runtime_error("odd"));
    EXPECT_EQ(runTask(repository.signInWithApple()).errorMessage(),
              u"An unknown error occurred."_s);
    // Gives a wrong announcement from the cancelled or failed attempts time to arrive. The list
    // must still hold the one status from the Google sign-in.
    settle();
    EXPECT_EQ(mine.statuses.states(), QList<AuthStatus>{AuthStatus::Authenticated});
}

TEST(AmplifyAuthRepository, AccountOperationsPassTheAddressAndMapFailures) {
    FakeUserPoolClient client;
    AmplifyAuthRepository repository(client);
    ASSERT_TRUE(
        runTask(repository.signUp(u"ada@example.com"_s, u"Ada"_s, u"Lovelace"_s, u"pw"_s)).ok());
    EXPECT_EQ(client.signedUpAs, u"ada@example.com"_s);
    // The address is sent twice, once as the account name and once as the email attribute. The
    // names travel under the same keys that the user is later read from.
    EXPECT_EQ(client.signUpAttributes, (UserAttributes{{u"email"_s, u"ada@example.com"_s},
                                                       {u"given_name"_s, u"Ada"_s},
                                                       {u"family_name"_s, u"Lovelace"_s}}));

    // The client reports an incomplete sign-up without throwing. The repository must turn that
    // into a failure, or the caller would take the account as confirmed.
    client.signUpComplete = false;
    EXPECT_EQ(runTask(repository.confirmSignUp(u"a@b.c"_s, u"123456"_s)).errorMessage(),
              u"An unknown error occurred."_s);

    client.failure = serviceError(u"UsernameExistsException"_s, u"User already exists"_s);
    EXPECT_EQ(runTask(repository.signUp(u"a@b.c"_s, u"A"_s, u"B"_s, u"pw"_s)).errorMessage(),
              u"An account with this email already exists."_s);
    // A wrong code has no mapping of its own, so the service's message is passed on unchanged.
    client.failure =
        serviceError(u"CodeMismatchException"_s, u"Invalid verification code provided."_s);
    EXPECT_EQ(runTask(repository.confirmResetPassword(u"a@b.c"_s, u"pw"_s, u"1"_s)).errorMessage(),
              u"Invalid verification code provided."_s);
    client.failure = std::make_exception_ptr(std::runtime_error("odd"));
    // The unary plus turns each lambda into a function pointer. Without it the two would have
    // different closure types and the braced list could not be deduced.
    for (auto *task : {+[](AmplifyAuthRepository &r) { return r.resendSignUpCode(u"a@b.c"_s); },
                       +[](AmplifyAuthRepository &r) { return r.resetPassword(u"a@b.c"_s); }})
        EXPECT_EQ(runTask(task(repository)).errorMessage(), u"An unknown error occurred."_s);
}
