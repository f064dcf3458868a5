#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <chrono>
#include <optional>

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/url_launcher.h"
#include "data/auth/secure_store.h"
#include "data/auth/user_pool_client.h"
#include "data/graphql/cloud_configuration.h"
#include "data/network/network_access.h"
#include "data/network/request_scope.h"

// The user-pool client over the pool's JSON protocol (POST with "X-Amz-Target:
// AWSCognitoIdentityProviderService.<Action>"), so it works against a real pool with
// password sign-in as well as against localcloud. The hosted web sign-in opens the system
// browser and takes the answer on a loopback redirect, checking state and PKCE (S256).
// The tokens live in memory; the refresh token (with the last ID and access tokens) is
// kept only in the secure store, and not at all where no secure store is available.
class HttpUserPoolClient final : public IUserPoolClient {
    Q_OBJECT

public:
    static constexpr QStringView kSessionKey = u"vamu_user_pool_session";
    static constexpr std::chrono::milliseconds kTransferTimeout{30'000};
    static constexpr std::chrono::minutes kWebSignInTimeout{5};
    // Tokens this close to their expiry are refreshed before use.
    static constexpr std::int64_t kRefreshMarginSeconds = 60;

    HttpUserPoolClient(CloudConfiguration config, NetworkAccess network, SecureStore &secureStore,
                       UrlLauncher &launcher, const Clock &clock = SystemClock::instance(),
                       QObject *parent = nullptr);
    ~HttpUserPoolClient() override;

    QCoro::Task<UserPoolSession> fetchAuthSession() override;
    QCoro::Task<UserPoolUser> getCurrentUser() override;
    QCoro::Task<UserAttributes> fetchUserAttributes() override;
    QCoro::Task<SignInResult> signIn(QString username, QString password) override;
    QCoro::Task<SignInResult> signInWithWebUI(WebSignInProvider provider) override;
    QCoro::Task<void> signUp(QString username, QString password,
                             UserAttributes attributes) override;
    QCoro::Task<bool> confirmSignUp(QString username, QString code) override;
    QCoro::Task<void> resendSignUpCode(QString username) override;
    QCoro::Task<void> resetPassword(QString username) override;
    QCoro::Task<void> confirmResetPassword(QString username, QString newPassword,
                                           QString code) override;
    QCoro::Task<void> signOut() override;

    // Answers the challenge of the last unfinished sign-in (new password, a code).
    QCoro::Task<SignInResult> confirmSignIn(QString challengeAnswer);
    QCoro::Task<void> updateUserAttributes(UserAttributes attributes);
    // Deletes the signed-in user from the pool and signs out locally.
    QCoro::Task<void> deleteUser();

    void setWebSignInTimeoutForTesting(std::chrono::milliseconds timeout) {
        _webSignInTimeout = timeout;
    }

Q_SIGNALS:
    // Internal: wakes the calls that arrived while the stored session was being read.
    void restoreFinished();

private:
    struct Session {
        QString idToken;
        QString accessToken;
        QString refreshToken;
        DateTime expiresAt;
        QJsonObject idClaims;
        QJsonObject accessClaims;
    };
    struct Challenge {
        QString name;
        QString session;
        QString username;
    };

    QCoro::Task<QJsonObject> call(QString action, QJsonObject body);
    QCoro::Task<void> ensureRestored();
    // The session with tokens fresh enough to use; raises when there is none.
    QCoro::Task<Session> freshSession();
    QCoro::Task<void> refresh();
    QCoro::Task<SignInResult> finishAuthentication(QJsonObject answer, QString username);
    QCoro::Task<void> adoptTokens(QString idToken, QString accessToken, QString refreshToken,
                                  qint64 expiresIn);
    QCoro::Task<void> persist();
    QCoro::Task<void> forgetSession();
    QCoro::Task<QJsonObject> exchangeCode(QString code, QString redirectUri, QString verifier);
    [[nodiscard]] QUrl oauthBase() const;
    void requireEndpoint() const;

    CloudConfiguration _config;
    NetworkAccess _network;
    SecureStore &_secureStore;
    UrlLauncher &_launcher;
    const Clock &_clock;
    std::chrono::milliseconds _webSignInTimeout = kWebSignInTimeout;
    std::optional<Session> _session;
    std::optional<Challenge> _challenge;
    bool _restored = false;
    bool _restoring = false;
    quint64 _sessionGeneration = 0;
    bool _toldSessionNotKept = false;
    Lifetime _lifetime;
    // Replies still running: the client's callers end with it rather than wait on them.
    RequestScope _requests;
};
