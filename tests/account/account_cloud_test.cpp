#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include "account/account_advisor_service.h"
#include "account/account_deletion_service.h"
#include "account/amplify_guest_session_service.h"
#include "account/auth_bloc.h"
#include "account/sign_in_client.h"
#include "account/user_pool_session_source.h"
#include "account/user_profile_service.h"
#include "core/diagnostics.h"
#include "data/account/amplify_account_repository.h"
#include "data/account/amplify_guest_session_repository.h"
#include "data/account/amplify_user_profile_repository.h"
#include "data/auth/amplify_auth_repository.h"
#include "data/auth/http_user_pool_client.h"
#include "data/auth/oauth_pkce.h"
#include "data/graphql/backend_exception.h"
#include "data/graphql/backend_initializer.h"
#include "data/graphql/cloud_clients.h"
#include "data/network/network_reply.h"
#include "localcloud/guest_sessions.h"
#include "localcloud/user_pool/user_pool.h"
#include "support/account_fakes.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_time.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"
#include "support/scripted_http_server.h"
#include "support/state_recorder.h"

using namespace Qt::StringLiterals;

namespace {

const QString kEmail = u"ada.lovelace@example.com"_s;
const QString kPassword = u"Analytical-Engine-1843"_s;
const QString kNewPassword = u"Difference-Engine-1822"_s;

// Stands in for the system browser: fetches the stand-in sign-in page, submits it as the
// learner would and follows the redirect to the application's loopback address.
class StandInBrowser final : public UrlLauncher {
public:
    explicit StandInBrowser(QNetworkAccessManager &network) : _network(network) {}

    bool openUrl(const QUrl &url) override {
        opened.append(url);
        // The work starts from the event loop, after openUrl() has returned, just as a real
        // browser answers later than the call that opens it.
        QTimer::singleShot(0, [this, url] { drive(url); });
        return true;
    }

    // A test sets these before it starts a sign-in; the page's status and the opened addresses are
    // there to be checked afterwards.
    QString email = u"ada@gmail.example"_s;
    QString action = u"allow"_s;
    bool tamperState = false;
    QList<QUrl> opened;
    int pageStatus = 0;
    QByteArray pageBody;

private:
    // The address is taken by value because the coroutine still needs it after its first wait,
    // when a reference to the caller's copy could be gone.
    QCoro::Task<> drive(QUrl url) {
        QNetworkRequest pageRequest(url);
        NetworkReplyPtr page(_network.get(pageRequest));
        co_await page.get();
        pageStatus = page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        pageBody = page->readAll();

        // The form goes to the same address without its query, since the query's parameters travel
        // in the body instead.
        QUrl form = url;
        form.setQuery(QString());
        QNetworkRequest submit(form);
        submit.setHeader(QNetworkRequest::ContentTypeHeader,
                         "application/x-www-form-urlencoded"_ba);
        // Redirects are not followed automatically, so the Location header can be read, and
        // altered, before the browser goes there.
        submit.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::ManualRedirectPolicy);
        // The request's own parameters come first, then what the learner adds: the address,
        // percent-encoded because of characters such as "@", and the decision.
        const QByteArray body = url.query(QUrl::FullyEncoded).toLatin1() +
                                "&email=" + QUrl::toPercentEncoding(email) +
                                "&action=" + action.toLatin1();
        NetworkReplyPtr answer(_network.post(submit, body));
        co_await answer.get();
        QUrl back = QUrl::fromEncoded(answer->rawHeader("Location"));
        // Without a Location header the address is empty and therefore invalid, and there is
        // nothing to follow.
        if (!back.isValid()) co_return;
        if (tamperState) {
            // Only the state value is exchanged; the rest of the redirect stays as issued, so a
            // refusal has to come from comparing the state.
            QUrlQuery query(back);
            query.removeAllQueryItems(u"state"_s);
            query.addQueryItem(u"state"_s, u"forged"_s);
            back.setQuery(query);
        }
        // This request reaches the application's loopback address and delivers the answer it is
        // waiting for.
        NetworkReplyPtr landing(_network.get(QNetworkRequest(back)));
        co_await landing.get();
    }

    QNetworkAccessManager &_network;
};

// One installation of the application against the stand-in: every object a restart makes
// anew, sharing only what outlives a restart (the secure store, the clock, the network).
struct App {
    // Members are built in the order of their declaration, and later ones take references to
    // earlier ones. Destruction runs the other way, so the bloc goes before its repository and the
    // repository before its client; reordering the fields would break both.
    App(LocalCloudFixture &cloud, SecureStore &secrets, UrlLauncher &browser, const Clock &clock)
        : config(cloud.configuration()),
          client(config, &cloud.network(), secrets, browser, clock),
          sessions(client),
          currentUser(sessions),
          graphql(config, &cloud.network(), &sessions),
          repository(client, clock),
          bloc(repository) {}

    CloudConfiguration config;
    HttpUserPoolClient client;
    UserPoolSessionSource sessions;
    SessionCurrentUser currentUser;
    HttpGraphQLClient graphql;
    AmplifyAuthRepository repository;
    AuthBloc bloc;
    // Declared last, because it connects to the finished bloc and must disappear before it.
    StateRecorder<AuthState> states{bloc, &AuthBloc::stateChanged};
};

class AccountCloudTest : public ::testing::Test {
protected:
    AccountCloudTest()
        : clock(DateTime::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), true)),
          browser(cloud.network()) {
        cloud.cloud().setClock(clock);
    }

    // Speaks the user pool's JSON protocol directly, with the action named in a header and the
    // client id added to the body. Tests use it to see the server's own answer before the
    // application translates it.
    RawHttpAnswer protocol(const QByteArray &action, const QJsonObject &body) {
        QJsonObject request = body;
        request.insert(u"ClientId"_s, cloud.cloud().userPoolClientId());
        return cloud.post(u"/userpool"_s, QJsonDocument(request).toJson(),
                          {{"Content-Type", "application/x-amz-json-1.1"},
                           {"X-Amz-Target", "AWSCognitoIdentityProviderService." + action}});
    }
    // A failed ASSERT leaves only this helper; the calling test goes on and fails at its next
    // step.
    void registerConfirmed(App &app, const QString &email, const QString &password) {
        ASSERT_TRUE(runTask(app.repository.signUp(email, u"Ada"_s, u"Lovelace"_s, password)).ok());
        ASSERT_TRUE(
            runTask(app.repository.confirmSignUp(email, cloud.mailedCode(email, u"signUp"_s)))
                .ok());
    }

    // The stand-in's own password work, whose stored hash a test checks.
    LocalCloudFixture cloud{localcloud::PasswordHasher::kIterations};
    FixedClock clock;
    // The store belongs to the fixture, so a second App in the same test finds what the first one
    // saved.
    MemorySecureStore secrets;
    StandInBrowser browser;
};

}  // namespace

TEST_F(AccountCloudTest, AnAccountFromSignUpToDeletion) {
    // Capturing starts before the first request because the end of the test searches the whole log
    // for secrets.
    diag::ScopedCapture log;
    // Held by pointer so that the test can destroy it and build another as a restart.
    auto app = std::make_unique<App>(cloud, secrets, browser, clock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->states.isEmpty(); }, 10000));
    EXPECT_EQ(app->states.states(), QList<AuthState>{AuthUnauthenticated{}});

    // Sign-up, then the e-mailed code; a wrong code first.
    ASSERT_TRUE(runTask(app->repository.signUp(kEmail, u"Ada"_s, u"Lovelace"_s, kPassword)).ok());
    // The password is right, so the message must name the missing confirmation and not a wrong
    // password.
    EXPECT_EQ(runTask(app->repository.signIn(kEmail, kPassword)).errorMessage(),
              u"User is not confirmed. Please verify your email."_s);
    const QString code = cloud.mailedCode(kEmail, u"signUp"_s);
    ASSERT_EQ(code.size(), 6);
    // The wrong code must differ from the real one: it is 000000 unless that happens to be the
    // code sent, in which case 111111 is used.
    EXPECT_EQ(runTask(app->repository.confirmSignUp(
                          kEmail, u"000000"_s == code ? u"111111"_s : u"000000"_s))
                  .errorMessage(),
              u"Invalid verification code provided, please try again."_s);
    ASSERT_TRUE(runTask(app->repository.confirmSignUp(kEmail, code)).ok());
    // Other names do not matter; the address alone makes the account a duplicate.
    EXPECT_EQ(runTask(app->repository.signUp(kEmail, u"A"_s, u"L"_s, kPassword)).errorMessage(),
              u"An account with this email already exists."_s);

    // Sign-in is announced by the state holder.
    ASSERT_TRUE(runTask(app->repository.signIn(kEmail, kPassword)).ok());
    // The recorder still holds the signed-out state from the start, so the sign-in is the second
    // entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->states.size() == 2; }, 10000));
    const auto *signedIn = std::get_if<AuthAuthenticated>(&app->states.last());
    ASSERT_NE(signedIn, nullptr);
    EXPECT_EQ(signedIn->user.username, kEmail);
    EXPECT_EQ(signedIn->user.email, kEmail);
    EXPECT_EQ(signedIn->user.firstName, u"Ada"_s);
    EXPECT_EQ(signedIn->user.lastName, u"Lovelace"_s);
    EXPECT_EQ(signedIn->user.displayName(), u"Ada"_s);
    const auto sub = runTask(app->currentUser.sub());
    ASSERT_TRUE(sub.ok()) << sub.errorText().toStdString();
    // The identity read from the session and the one announced to the interface must be the same
    // user.
    EXPECT_EQ(*sub.value, signedIn->user.userId);

    // The cloud profile goes through the user-pool token.
    AmplifyUserProfileRepository records(app->graphql);
    UserProfileService profiles(records, app->currentUser, clock);
    ProfileSyncInput profile;
    profile.nativeLanguageCode = u"de"_s;
    profile.interests = {u"music"_s};
    // True means that the profile was sent; a signed-out learner gets false instead.
    ASSERT_EQ(runTask(profiles.syncProfile(profile)).value, std::optional(true));

    // An expired access token is refreshed before use; the stand-in would refuse the old one.
    const QString before = runTask(app->sessions.userPoolToken()).value.value_or(QString());
    // Two hours outlast the access token, so the next request for a token has to fetch a new one.
    clock.advanceSeconds(2 * 3600);
    const QString after = runTask(app->sessions.userPoolToken()).value.value_or(QString());
    EXPECT_NE(after, before);
    const auto fetched = runTask(profiles.fetchUserProfile());
    ASSERT_TRUE(fetched.ok());
    ASSERT_TRUE(fetched.value->has_value());
    EXPECT_EQ((*fetched.value)->nativeLanguage, u"de"_s);

    // A restart of the program finds the session in the secure store.
    app.reset();
    app = std::make_unique<App>(cloud, secrets, browser, clock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->states.isEmpty(); }, 10000));
    // The very first state must already be the signed-in one, so a restored session never shows as
    // signed out in between.
    EXPECT_TRUE(std::holds_alternative<AuthAuthenticated>(app->states.states().front()));

    // Password reset, then sign-out; the old password and the old session are done.
    ASSERT_TRUE(runTask(app->repository.resetPassword(kEmail)).ok());
    ASSERT_TRUE(runTask(app->repository.confirmResetPassword(
                            kEmail, kNewPassword, cloud.mailedCode(kEmail, u"resetPassword"_s)))
                    .ok());
    // Read before the sign-out, which removes the entry; its refresh token is tried again below.
    const QString storedSession = secrets.values.value(HttpUserPoolClient::kSessionKey.toString());
    ASSERT_TRUE(runTask(app->repository.signOut()).ok());
    // The new App has its own recorder: signed in at the start, then signed out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->states.size() == 2; }, 10000));
    EXPECT_EQ(app->states.last(), AuthState(AuthUnauthenticated{}));
    EXPECT_FALSE(secrets.values.contains(HttpUserPoolClient::kSessionKey.toString()));
    const QString oldRefresh =
        QJsonDocument::fromJson(storedSession.toUtf8()).object().value(u"refreshToken").toString();
    // Sent past the client, which has already dropped the token. The refusal shows that signing
    // out ended the session on the server too, not just in the local store.
    EXPECT_EQ(protocol("InitiateAuth",
                       {{u"AuthFlow"_s, u"REFRESH_TOKEN_AUTH"_s},
                        {u"AuthParameters"_s, QJsonObject{{u"REFRESH_TOKEN"_s, oldRefresh}}}})
                  .json()
                  .value(u"__type"),
              u"NotAuthorizedException"_s);
    EXPECT_TRUE(runTask(app->currentUser.sub()).failedWith<UserPoolException>());
    // The account exists and is confirmed, so the refusal comes from the reset having replaced the
    // password.
    EXPECT_EQ(runTask(app->repository.signIn(kEmail, kPassword)).errorMessage(),
              u"Incorrect email or password."_s);

    // A guest session survives a restart without asking the backend again.
    QTemporaryDir preferences;
    const QString file = preferences.filePath(u"preferences.json"_s);
    // Declared outside both blocks because the second start has to give back the session made in
    // the first.
    std::optional<GuestSession> guest;
    {
        LocalStorageService storage(file);
        ASSERT_TRUE(runTask(storage.load()).ok());
        AmplifyGuestSessionRepository sessions(app->graphql);
        AmplifyGuestSessionService guests(sessions, storage, secrets, clock);
        // The result holds an optional session inside an optional value; a failed call and a
        // missing session both become empty here.
        guest = runTask(guests.startSession()).value.value_or(std::nullopt);
        ASSERT_TRUE(guest.has_value());
        EXPECT_TRUE(localcloud::GuestSessions(cloud.cloud()).check(guest->guestId, guest->token));
        // The next block reads the file again with a new storage object, so the data has to be on
        // disk before this one goes.
        ASSERT_TRUE(runTask(storage.flush()).ok());
    }
    {
        LocalStorageService storage(file);
        ASSERT_TRUE(runTask(storage.load()).ok());
        // This client records what it is asked to send, so an empty record proves that the session
        // came from local data alone.
        FakeGraphQLClient noBackend;
        AmplifyGuestSessionRepository sessions(noBackend);
        AmplifyGuestSessionService guests(sessions, storage, secrets, clock);
        EXPECT_EQ(runTask(guests.getCurrentSession()).value, std::optional(guest));
        EXPECT_TRUE(noBackend.sent().isEmpty());
        // The token's key must not appear in the preferences, although the rest of the session is
        // restored with their help.
        EXPECT_FALSE(
            storage.store()->contains(AmplifyGuestSessionService::kGuestTokenKey.toString()));
    }

    // Deletion removes the account and its profile.
    ASSERT_TRUE(runTask(app->repository.signIn(kEmail, kNewPassword)).ok());
    AmplifyAccountRepository accounts(app->graphql);
    AccountDeletionService deletion(accounts);
    const auto deleted = runTask(deletion.requestAccountDeletion());
    ASSERT_TRUE(deleted.ok()) << deleted.errorText().toStdString();
    EXPECT_EQ(deleted.value->status, u"COMPLETED"_s);
    EXPECT_TRUE(deleted.value->completedAt.has_value());
    // Signing out still succeeds after the account behind the session has gone.
    ASSERT_TRUE(runTask(app->repository.signOut()).ok());
    // A deleted account answers a sign-in like a wrong password; only the reset below says that
    // the user is unknown.
    EXPECT_EQ(runTask(app->repository.signIn(kEmail, kNewPassword)).errorMessage(),
              u"Incorrect email or password."_s);
    EXPECT_EQ(runTask(app->repository.resetPassword(kEmail)).errorMessage(), u"User not found."_s);

    // Nothing secret reached the console; the codes were announced masked.
    const QStringList secretsSeen = {kEmail, kPassword,    kNewPassword,
                                     code,   guest->token, oldRefresh};
    for (const QString &line : log.lines())
        for (const QString &secret : secretsSeen)
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    EXPECT_TRUE(log.contains(u"e-mail for a***@e***.com delivered to "));
}

TEST_F(AccountCloudTest, TheRemainingFailureMessagesAgainstTheStandIn) {
    App app(cloud, secrets, browser, clock);
    // Nobody has signed in yet, so there is no session to read a user from.
    EXPECT_EQ(runTask(app.repository.getCurrentUser()).errorMessage(),
              u"You are not authorized to perform this action."_s);
    // An unknown address gets the same message as a wrong password, while asking for a new code
    // does report it.
    EXPECT_EQ(runTask(app.repository.signIn(u"nobody@example.com"_s, kPassword)).errorMessage(),
              u"Incorrect email or password."_s);
    EXPECT_EQ(runTask(app.repository.resendSignUpCode(u"nobody@example.com"_s)).errorMessage(),
              u"User not found."_s);
    EXPECT_EQ(runTask(app.repository.signUp(u"x@example.com"_s, u"A"_s, u"B"_s, u"short"_s))
                  .errorMessage(),
              u"Password did not conform with policy: Password not long enough"_s);

    // A copy of the working configuration with just the port changed, so the failure can only be
    // the connection.
    CloudConfiguration closed = cloud.configuration();
    closed.userPoolEndpoint.setPort(1);  // nothing listens there
    HttpUserPoolClient offline(closed, &cloud.network(), secrets, browser, clock);
    AmplifyAuthRepository offlineRepository(offline, clock);
    // The address belongs to no account here, but the request never arrives, so the message is
    // about the network and not about the user.
    EXPECT_EQ(runTask(offlineRepository.resetPassword(kEmail)).errorMessage(),
              u"Please check your internet connection."_s);
}

// A call still waiting when its client goes ends with the client: the network manager would
// otherwise delete the reply unanswered and leave the call suspended for good.
TEST_F(AccountCloudTest, ReleasingTheClientEndsTheCallsItIsWaitingOn) {
    ScriptedHttpServer silent({{200, {}, true}});
    CloudConfiguration config = cloud.configuration();
    config.userPoolEndpoint = silent.url(u"/"_s);
    // Separate from the fixture's manager and declared before the client, so it is still alive
    // when the client is released.
    QNetworkAccessManager network;
    auto client = std::make_unique<HttpUserPoolClient>(config, &network, secrets, browser, clock);
    // Started without waiting for the end, since the call cannot finish while the server stays
    // silent.
    StartedTask<void> reset = startTask(client->resetPassword(kEmail));
    // Once the request has arrived, the call is certainly suspended on its reply and not still on
    // the way to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.requestCount() == 1; }, 10000));
    EXPECT_FALSE(reset.finished());

    client.reset();
    // Checked without running the event loop in between, so the release itself must have finished
    // the call.
    ASSERT_TRUE(reset.finished());
    EXPECT_TRUE(reset.outcome->failedWith<ReleasedError>())
        << reset.outcome->errorText().toStdString();
}

TEST_F(AccountCloudTest, SignInAttemptsAreLimitedAndCodesExpire) {
    App app(cloud, secrets, browser, clock);
    registerConfirmed(app, kEmail, kPassword);
    // Each failure up to the limit gets the ordinary message; the lock shows only on the attempt
    // after them.
    for (int attempt = 0; attempt < localcloud::UserPool::kMaxFailedSignIns; ++attempt)
        EXPECT_EQ(runTask(app.repository.signIn(kEmail, u"wrong-password"_s)).errorMessage(),
                  u"Incorrect email or password."_s);
    // This attempt uses the right password, so the refusal can come only from the lock. It is sent
    // raw because the test compares the server's own wording.
    const QJsonObject locked =
        protocol("InitiateAuth", {{u"AuthFlow"_s, u"USER_PASSWORD_AUTH"_s},
                                  {u"AuthParameters"_s, QJsonObject{{u"USERNAME"_s, kEmail},
                                                                    {u"PASSWORD"_s, kPassword}}}})
            .json();
    EXPECT_EQ(locked.value(u"message"), u"Password attempts exceeded"_s);
    // After fifteen minutes on the shared clock the lock is over and the same password works
    // again.
    clock.advanceSeconds(15 * 60);
    EXPECT_TRUE(runTask(app.repository.signIn(kEmail, kPassword)).ok());
    ASSERT_TRUE(runTask(app.repository.signOut()).ok());

    ASSERT_TRUE(runTask(app.repository.resetPassword(kEmail)).ok());
    const QString code = cloud.mailedCode(kEmail, u"resetPassword"_s);
    // An hour makes the code too old; it is the code that was mailed and has not been used, so its
    // age is the reason for the refusal.
    clock.advanceSeconds(3600);
    EXPECT_EQ(
        runTask(app.repository.confirmResetPassword(kEmail, kNewPassword, code)).errorMessage(),
        u"Invalid code provided, please request a code again."_s);

    // Only a slow salted hash is stored.
    auto row = cloud.cloud().store().database().prepare(
        "SELECT password_hash, password_salt, password_iterations, attributes FROM pool_users");
    // This test registers one account, so the first row is the one to look at.
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.blob(0).size(), 32);
    EXPECT_EQ(row.blob(1).size(), 16);
    EXPECT_GE(row.integer(2), 100'000);
    // The attributes are stored as text beside the hash, so they are searched for the plain
    // password as well.
    EXPECT_FALSE(row.text(3).contains(kPassword));
}

TEST_F(AccountCloudTest, WebSignInThroughTheStandInPage) {
    App app(cloud, secrets, browser, clock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.states.isEmpty(); }, 10000));
    // Listens to the repository directly, because the cancelled attempt must not even announce a
    // status, let alone change the state.
    QList<AuthStatus> announced;
    QObject::connect(&app.repository, &IAuthRepository::authStatusChanged,
                     [&](AuthStatus status) { announced.append(status); });

    browser.action = u"cancel"_s;
    // Cancelling on the page counts as a normal end: the call succeeds and nobody is signed in.
    EXPECT_TRUE(runTask(app.repository.signInWithApple()).ok());
    // Lets signals that are still queued arrive, so that the check for none afterwards means
    // something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_EQ(browser.pageStatus, 200);
    // The first address opened shows what the client asked for: the provider, and a proof key sent
    // as an S256 challenge.
    const QUrlQuery asked(browser.opened.back());
    EXPECT_EQ(asked.queryItemValue(u"identity_provider"_s), u"SignInWithApple"_s);
    EXPECT_EQ(asked.queryItemValue(u"code_challenge_method"_s), u"S256"_s);

    browser.action = u"allow"_s;
    // The learner allows the sign-in, but the answer comes back with a state the client did not
    // send, so it must be refused.
    browser.tamperState = true;
    EXPECT_EQ(runTask(app.repository.signInWithGoogleNative()).errorMessage(),
              u"The sign-in answer does not match the request."_s);

    browser.tamperState = false;
    registerConfirmed(app, browser.email, kPassword);  // the same person, by e-mail and password
    ASSERT_TRUE(runTask(app.repository.signInWithGoogleNative()).ok());
    // The cancelled and the refused attempt added no state, so the successful one is the second
    // after the initial signed-out state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.states.size() == 2; }, 10000));
    const auto *signedIn = std::get_if<AuthAuthenticated>(&app.states.last());
    ASSERT_NE(signedIn, nullptr);
    // The web sign-in has a user of its own, separate from the e-mail account just registered with
    // the same address.
    EXPECT_TRUE(signedIn->user.username.startsWith(u"google_"));
    // The name given at registration belongs to the other account and does not carry over.
    EXPECT_EQ(signedIn->user.displayName(), std::nullopt);
    EXPECT_EQ(signedIn->user.email, browser.email);

    // The advice names the account's other sign-in provider.
    QTemporaryDir preferences;
    LocalStorageService storage(preferences.filePath(u"preferences.json"_s));
    ASSERT_TRUE(runTask(storage.load()).ok());
    AmplifyAccountRepository accounts(app.graphql);
    AccountAdvisorService advisor(accounts, storage);
    // The outer optional says that the check succeeded, the inner one that there is advice. The
    // learner came in through the web page, so the advice lists "email".
    EXPECT_EQ(runTask(advisor.check(signedIn->user.userId)).value,
              std::optional(std::optional(AccountAdvice{{u"email"_s}})));
}

TEST_F(AccountCloudTest, GroupsOfThePoolMakeAdministratorsAndTesters) {
    App app(cloud, secrets, browser, clock);
    registerConfirmed(app, kEmail, kPassword);
    // The groups are set through a test endpoint before the sign-in, so the session starts with
    // them.
    const RawHttpAnswer updated =
        cloud.post(u"/__test/userGroups"_s,
                   QJsonDocument(QJsonObject{{u"username"_s, kEmail},
                                             {u"groups"_s, QJsonArray{u"admins"_s, u"testers"_s}}})
                       .toJson());
    EXPECT_EQ(updated.json().value(u"updated"), true);
    ASSERT_TRUE(runTask(app.repository.signIn(kEmail, kPassword)).ok());
    const auto user = runTask(app.repository.getCurrentUser());
    ASSERT_TRUE(user.ok()) << user.errorText().toStdString();
    // One user in both groups has both roles; neither excludes the other.
    EXPECT_TRUE(user.value->isAdmin());
    EXPECT_TRUE(user.value->isTester());
}

TEST_F(AccountCloudTest, TheTokenEndpointChecksTheProofKeyOnce) {
    // Only the challenge derived from this verifier goes into the authorization request; the
    // verifier itself is kept for the token exchange.
    const QString verifier = OAuthPkce::makeVerifier();
    QUrlQuery form;
    form.addQueryItem(u"client_id"_s, cloud.cloud().userPoolClientId());
    form.addQueryItem(u"response_type"_s, u"code"_s);
    // Nothing has to listen at this address, since the test reads the redirect without following
    // it.
    form.addQueryItem(u"redirect_uri"_s, u"http://127.0.0.1:9/callback"_s);
    form.addQueryItem(u"identity_provider"_s, u"Google"_s);
    form.addQueryItem(u"state"_s, u"s1"_s);
    form.addQueryItem(u"code_challenge"_s, OAuthPkce::challengeFor(verifier));
    form.addQueryItem(u"code_challenge_method"_s, u"S256"_s);
    form.addQueryItem(u"email"_s, u"grace@example.com"_s);
    form.addQueryItem(u"action"_s, u"allow"_s);
    const auto authorize = [&](const QUrlQuery &query) {
        QNetworkRequest request(cloud.url(u"/oauth2/authorize"_s));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        return sendRawHttp(cloud.network(), cloud.url(u"/oauth2/authorize"_s), "POST",
                           query.toString(QUrl::FullyEncoded).toLatin1(),
                           {{"Content-Type", "application/x-www-form-urlencoded"}});
    };
    // A copy with just the redirect address exchanged, so the 400 can only be about an address
    // outside the loopback.
    QUrlQuery elsewhere = form;
    elsewhere.removeAllQueryItems(u"redirect_uri"_s);
    elsewhere.addQueryItem(u"redirect_uri"_s, u"https://attacker.example/callback"_s);
    EXPECT_EQ(authorize(elsewhere).status, 400);

    // The redirect's code, read from the stand-in's answer.
    QNetworkRequest request(cloud.url(u"/oauth2/authorize"_s));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded"_ba);
    // Following the redirect would lose the Location header that carries the code.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    NetworkReplyPtr reply(
        cloud.network().post(request, form.toString(QUrl::FullyEncoded).toLatin1()));
    // A plain network reply is no coroutine, so the event loop is run here until it has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
    const QUrl back = QUrl::fromEncoded(reply->rawHeader("Location"));
    EXPECT_EQ(back.host(), u"127.0.0.1"_s);
    const QString code = QUrlQuery(back).queryItemValue(u"code"_s);
    ASSERT_FALSE(code.isEmpty());

    // Each call presents the same code with the same client and redirect address; only the
    // verifier varies.
    const auto exchange = [&](const QString &withVerifier) {
        QUrlQuery token;
        token.addQueryItem(u"grant_type"_s, u"authorization_code"_s);
        token.addQueryItem(u"client_id"_s, cloud.cloud().userPoolClientId());
        token.addQueryItem(u"code"_s, code);
        token.addQueryItem(u"redirect_uri"_s, u"http://127.0.0.1:9/callback"_s);
        token.addQueryItem(u"code_verifier"_s, withVerifier);
        return cloud.post(u"/oauth2/token"_s, token.toString(QUrl::FullyEncoded).toLatin1(),
                          {{"Content-Type", "application/x-www-form-urlencoded"}});
    };
    // A fresh verifier does not fit the challenge. The failed attempt already spends the code,
    // which is why the right verifier is refused afterwards as well.
    const RawHttpAnswer wrong = exchange(OAuthPkce::makeVerifier());
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.json().value(u"error"), u"invalid_grant"_s);
    EXPECT_EQ(exchange(verifier).json().value(u"error"), u"invalid_grant"_s);  // used up
}

TEST_F(AccountCloudTest, ProfilesKeepTheirFirstCreationTimeAndTheirOwner) {
    // A client that acts as a given user without any sign-in, because only the ownership of
    // records matters here.
    auto ada = cloud.makeClient(u"sub-ada"_s);
    const auto send = [&](QStringView document, const QJsonObject &input) {
        return runTask(ada->mutate(GraphQLRequest(
                           document.toString(),
                           OrderedJson::object({{u"input"_s, OrderedJson::fromQJson(input)}}))))
            .value.value_or(GraphQLResponse{});
    };
    // Creates the record with a time in January, the one that has to survive the update.
    EXPECT_TRUE(send(AmplifyUserProfileRepository::kCreateUserProfileDocument,
                     {{u"id"_s, u"sub-ada"_s}, {u"createdAt"_s, u"2026-01-01T00:00:00Z"_s}})
                    .errors.isEmpty());
    // The update carries a creation time of its own, in June, which must be ignored, while its
    // nickname and updatedAt are taken over.
    EXPECT_TRUE(send(AmplifyUserProfileRepository::kUpdateUserProfileDocument,
                     {{u"id"_s, u"sub-ada"_s},
                      {u"nickname"_s, u"Ada"_s},
                      {u"createdAt"_s, u"2026-06-01T00:00:00Z"_s},
                      {u"updatedAt"_s, u"2026-06-01T00:00:00Z"_s}})
                    .errors.isEmpty());
    // The signed-in user is sub-ada, so writing to another user's record must come back with
    // errors.
    EXPECT_FALSE(send(AmplifyUserProfileRepository::kUpdateUserProfileDocument,
                      {{u"id"_s, u"sub-grace"_s}, {u"nickname"_s, u"Mallory"_s}})
                     .errors.isEmpty());
    const auto record = runTask(
        ada->query(GraphQLRequest(AmplifyUserProfileRepository::kGetUserProfileDocument.toString(),
                                  OrderedJson::object({{u"id"_s, u"sub-ada"_s}}))));
    ASSERT_TRUE(record.ok());
    const QJsonObject profile = record.value->rootField(u"getUserProfile").toObject();
    EXPECT_EQ(profile.value(u"nickname"), u"Ada"_s);
    EXPECT_EQ(profile.value(u"updatedAt"), u"2026-06-01T00:00:00Z"_s);
    // The creation time is checked in the stored record itself: it is still January from the
    // creation, not June from the update.
    auto stored = cloud.cloud().store().database().prepare(
        "SELECT record FROM account_user_profiles WHERE owner = 'sub-ada'");
    ASSERT_TRUE(stored.step());
    EXPECT_TRUE(stored.text(0).contains(u"\"createdAt\":\"2026-01-01T00:00:00Z\""));
}

TEST_F(AccountCloudTest, TheProcessWideClientsShareTheSignedInSession) {
    // These instances live as long as the test process, so they are reset before use and again at
    // the end to keep tests independent.
    CloudClients::instance().resetForTesting();
    SignInClient::instance().resetForTesting();
    // Sign-in needs the backend's configuration, so configuring it before the initialisation must
    // throw; the same call succeeds afterwards.
    EXPECT_THROW(SignInClient::instance().configure(secrets, browser), BackendException);
    ASSERT_TRUE(
        runTask(BackendInitializer::initialize(QString::fromUtf8(cloud.configurationText()))).ok());
    SignInClient::instance().configure(secrets, browser);

    AmplifyAuthRepository repository(SignInClient::instance().client());
    registerConfirmed(*std::make_unique<App>(cloud, secrets, browser, clock), kEmail, kPassword);
    AmplifyUserProfileRepository records(CloudClients::instance().graphql());
    UserProfileService profiles(records, SignInClient::instance().currentUser());
    // Being signed out is reported as false and not as a failure.
    EXPECT_EQ(runTask(profiles.syncProfile({})).value, std::optional(false));  // signed out

    ASSERT_TRUE(runTask(repository.signIn(kEmail, kPassword)).ok());
    // The profile service and the repository were built separately; the sign-in reaches the
    // service only through the shared clients.
    EXPECT_EQ(runTask(profiles.syncProfile({})).value, std::optional(true));
    ASSERT_TRUE(runTask(repository.signOut()).ok());

    SignInClient::instance().resetForTesting();
    CloudClients::instance().resetForTesting();
}

TEST_F(AccountCloudTest, WithoutASecureStoreTheSessionEndsWithTheProgram) {
    // Switched off before the first App is built, so no session can ever be written.
    secrets.available = false;
    {
        App app(cloud, secrets, browser, clock);
        // Attached before the first sign-in, which is when the notice is expected.
        QSignalSpy notices(&app.bloc, &AuthBloc::sessionNotRemembered);
        registerConfirmed(app, kEmail, kPassword);
        ASSERT_TRUE(runTask(app.repository.signIn(kEmail, kPassword)).ok());
        // Within the running program the session works as usual, held in memory.
        EXPECT_TRUE(runTask(app.currentUser.sub()).ok());
        // The learner hears it once, however often the session is not kept.
        ASSERT_TRUE(runTask(app.repository.signOut()).ok());
        ASSERT_TRUE(runTask(app.repository.signIn(kEmail, kPassword)).ok());
        // Two sign-ins went unsaved, yet the count stays at one.
        EXPECT_EQ(notices.size(), 1);
    }
    // The App is gone by now, and neither its sign-ins nor its end left anything in the store.
    EXPECT_TRUE(secrets.values.isEmpty());
    App restarted(cloud, secrets, browser, clock);
    // The new App has nothing to restore, so its first state is the signed-out one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !restarted.states.isEmpty(); }, 10000));
    EXPECT_EQ(restarted.states.states().front(), AuthState(AuthUnauthenticated{}));
}
