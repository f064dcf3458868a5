#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "localcloud/route_outcome.h"
#include "localcloud/token_service.h"
#include "localcloud/user_pool/password_hasher.h"

namespace localcloud {

class LocalCloud;

struct PoolUser {
    QString sub;
    QString username;  // the e-mail address, or a pool-made id for Google and Apple
    QString email;
    QString provider;  // "Email", "Google" or "Apple"
    bool confirmed = false;
    QJsonObject attributes;
    QStringList groups;
};

// An e-mail the pool would have sent; tests read them through the "outbox" hook.
struct OutboxMessage {
    QString address;
    QString purpose;  // "signUp" or "resetPassword"
    QString code;
};

// The user pool: accounts with slow salted password hashes, e-mailed codes that expire,
// limited sign-in and code attempts, signed tokens and revocable refresh tokens, spoken over
// the pool's JSON protocol at /userpool (and "/userpool/", where the public SDK posts), plus a
// local page standing in for the Google and Apple sign-in at /oauth2/authorize and the code
// exchange at /oauth2/token.
class UserPool final {
public:
    static constexpr QStringView kProtocolPath = u"/userpool";
    static constexpr QStringView kAuthorizePath = u"/oauth2/authorize";
    static constexpr QStringView kTokenPath = u"/oauth2/token";
    // Wrong passwords for one name, each within kLockoutSeconds of the one before, that lock
    // it for kLockoutSeconds.
    static constexpr int kMaxFailedSignIns = 5;
    static constexpr std::int64_t kLockoutSeconds = 15 * 60;
    static constexpr std::int64_t kSignUpCodeSeconds = 24 * 3600;
    static constexpr std::int64_t kResetCodeSeconds = 3600;
    // Wrong codes an account may see, however many new codes it asks for, before code checks
    // are locked for kLockoutSeconds.
    static constexpr int kMaxCodeAttempts = 5;
    static constexpr std::int64_t kRefreshTokenSeconds = 30 * 24 * 3600;
    static constexpr std::int64_t kAuthorizationCodeSeconds = 300;
    static constexpr qsizetype kMinPasswordLength = 8;

    explicit UserPool(LocalCloud &cloud);

    // Tables, routes and test hooks.
    void install();

    [[nodiscard]] std::optional<PoolUser> userBySub(const QString &sub);
    // Whether a token this service signed still stands for GraphQL: not ended by a global
    // sign-out, and its account not deleted. A token without a generation was minted outside
    // the pool (the test hooks) for an identity the pool may never have held; it stands
    // unless its account exists and has signed out since.
    [[nodiscard]] bool honours(const VerifiedToken &token);
    [[nodiscard]] QList<PoolUser> usersWithEmail(const QString &email);
    // Removes the user with their codes and refresh tokens; false when unknown.
    bool deleteUser(const QString &sub);

    [[nodiscard]] QList<OutboxMessage> outboxFor(const QString &address) const;
    // Replaces the groups of the user with this user name; false when unknown.
    bool setGroups(const QString &username, const QStringList &groups);

    RouteOutcome handleProtocol(const HttpCall &call);
    RouteOutcome handleAuthorize(const HttpCall &call);
    RouteOutcome handleToken(const HttpCall &call);

private:
    struct AuthorizationCode {
        QString sub;
        QString redirectUri;
        QString challenge;
        std::int64_t expiresAt = 0;
    };
    // An action's answer, now or after password work done off the event loop: `work` runs on
    // a worker and touches nothing shared, `finish` makes the answer from its result.
    struct Step {
        QJsonObject answer;
        std::function<QByteArray()> work;
        std::function<QJsonObject(const QByteArray &)> finish;
    };

    Step signUp(const QJsonObject &request);
    QJsonObject confirmSignUp(const QJsonObject &request);
    QJsonObject resendConfirmationCode(const QJsonObject &request);
    Step initiateAuth(const QJsonObject &request);
    QJsonObject respondToAuthChallenge(const QJsonObject &request);
    QJsonObject forgotPassword(const QJsonObject &request);
    Step confirmForgotPassword(const QJsonObject &request);
    QJsonObject getUser(const QJsonObject &request);
    QJsonObject updateUserAttributes(const QJsonObject &request);
    QJsonObject globalSignOut(const QJsonObject &request);
    QJsonObject deleteUserRequest(const QJsonObject &request);

    [[nodiscard]] std::int64_t now() const;
    void checkClient(const QJsonObject &request) const;
    [[nodiscard]] std::optional<PoolUser> userByUsername(const QString &username);
    [[nodiscard]] std::optional<PasswordHash> passwordOf(const QString &sub);
    void setPassword(const QString &sub, const PasswordHash &hash);
    [[nodiscard]] QString codeDigest(const PoolUser &user, const QString &purpose,
                                     const QString &code) const;
    void saveAttributes(const PoolUser &user);
    void insertUser(const PoolUser &user, const PasswordHash &hash);
    enum class Standing { Current, SignedOut, AccountGone };
    // How a verified token stands against the sign-outs and deletions kept here.
    [[nodiscard]] Standing standingOf(const VerifiedToken &token);
    // The user of a valid access token; raises NotAuthorizedException otherwise.
    [[nodiscard]] PoolUser userOfAccessToken(const QJsonObject &request);
    void sendCode(const PoolUser &user, const QString &purpose, std::int64_t lifetime);
    // Raises CodeMismatchException, ExpiredCodeException or LimitExceededException.
    void consumeCode(const PoolUser &user, const QString &purpose, const QString &code);
    [[nodiscard]] QJsonObject issueTokens(const PoolUser &user, bool withRefreshToken);
    void revokeRefreshTokens(const QString &sub);
    // Raises NotAuthorizedException while sign-in with this name is locked out.
    void checkNotLocked(const QString &username);
    void recordFailedSignIn(const QString &username);
    void clearFailedSignIns(const QString &username);

    LocalCloud &_cloud;
    // Codes are stored as a keyed digest under a key kept outside the store: a six-digit code
    // behind a plain hash is found again in well under a second.
    QByteArray _codeKey;
    QList<OutboxMessage> _outbox;
    QHash<QString, AuthorizationCode> _authorizationCodes;
};

// Installs the user pool on the stand-in; the account operations share it.
std::shared_ptr<UserPool> installUserPool(LocalCloud &cloud);

// "a***@e***.com": enough to tell addresses apart in the console, no more.
[[nodiscard]] QString maskAddress(const QString &address);

}  // namespace localcloud
