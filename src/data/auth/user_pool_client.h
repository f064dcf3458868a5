#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <exception>
#include <optional>

#include "core/exceptions.h"

// A failure of the user-pool client: a message, an optional hint for recovery and the
// text form of the error underneath (for a service error, "<ServiceException>: message").
class UserPoolException final : public Exception {
public:
    enum class Kind {
        NotAuthorized,         // the client's own refusal (a session that cannot be used)
        ServiceNotAuthorized,  // the service's "NotAuthorizedException"
        SignedOut,             // nobody is signed in
        Network,               // no answer from the service
        InvalidState,          // the call does not fit the session (already signed in)
        Service,               // any other error the service reported
        Unknown,
    };

    UserPoolException(Kind kind, QString message, std::optional<QString> recoverySuggestion = {},
                      std::optional<QString> underlying = {})
        : Exception(std::move(message)),
          _kind(kind),
          _recoverySuggestion(std::move(recoverySuggestion)),
          _underlying(std::move(underlying)) {}

    [[nodiscard]] Kind kind() const { return _kind; }
    [[nodiscard]] const std::optional<QString> &recoverySuggestion() const {
        return _recoverySuggestion;
    }
    [[nodiscard]] const std::optional<QString> &underlying() const { return _underlying; }
    [[nodiscard]] QString toString() const override { return u"UserPoolException: " + message(); }

private:
    Kind _kind;
    std::optional<QString> _recoverySuggestion;
    std::optional<QString> _underlying;
};

// What the pool asks for after a sign-in that is not complete, in the client's order.
enum class SignInStep {
    ContinueSignInWithMfaSelection,
    ContinueSignInWithMfaSetupSelection,
    ContinueSignInWithTotpSetup,
    ContinueSignInWithEmailMfaSetup,
    ContinueSignInWithFirstFactorSelection,
    ConfirmSignInWithSmsMfaCode,
    ConfirmSignInWithTotpMfaCode,
    ConfirmSignInWithOtpCode,
    ConfirmSignInWithNewPassword,
    ConfirmSignInWithCustomChallenge,
    ConfirmSignInWithOneTimePassword,
    ConfirmSignInWithPassword,
    ResetPassword,
    ConfirmSignUp,
    Done,
};

// "AuthSignInStep.confirmSignInWithSmsMfaCode" and so on.
[[nodiscard]] QString signInStepText(SignInStep step);

struct SignInResult {
    bool isSignedIn = false;
    SignInStep nextStep = SignInStep::Done;
};

enum class WebSignInProvider { Google, Apple };

struct UserPoolTokens {
    QString idToken;
    QString accessToken;
    QJsonObject idClaims;
    QJsonObject accessClaims;
};

// The current authentication session as the client sees it.
struct UserPoolSession {
    bool isSignedIn = false;
    // False for a session of another identity provider than the user pool.
    bool isUserPoolSession = true;
    // The pool tokens, or the failure that kept them (signed out, refresh failed).
    std::optional<UserPoolTokens> tokens;
    std::exception_ptr tokensError;
};

struct UserPoolUser {
    QString userId;
    QString username;
};

using UserAttributes = QList<QPair<QString, QString>>;

// The cloud user-pool client: configured once per process, shared by every sign-in
// repository. Its failures are UserPoolException values; events go out on authEvent with
// the names "SIGNED_IN", "SIGNED_OUT" and "SESSION_EXPIRED".
class IUserPoolClient : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QCoro::Task<UserPoolSession> fetchAuthSession() = 0;
    virtual QCoro::Task<UserPoolUser> getCurrentUser() = 0;
    // Custom attributes carry the prefix "custom:".
    virtual QCoro::Task<UserAttributes> fetchUserAttributes() = 0;
    virtual QCoro::Task<SignInResult> signIn(QString username, QString password) = 0;
    virtual QCoro::Task<SignInResult> signInWithWebUI(WebSignInProvider provider) = 0;
    virtual QCoro::Task<void> signUp(QString username, QString password,
                                     UserAttributes attributes) = 0;
    // Whether the sign-up is complete.
    virtual QCoro::Task<bool> confirmSignUp(QString username, QString code) = 0;
    virtual QCoro::Task<void> resendSignUpCode(QString username) = 0;
    virtual QCoro::Task<void> resetPassword(QString username) = 0;
    virtual QCoro::Task<void> confirmResetPassword(QString username, QString newPassword,
                                                   QString code) = 0;
    virtual QCoro::Task<void> signOut() = 0;

Q_SIGNALS:
    void authEvent(const QString &name);
};

namespace AuthEvents {
inline constexpr QStringView kSignedIn = u"SIGNED_IN";
inline constexpr QStringView kSignedOut = u"SIGNED_OUT";
inline constexpr QStringView kSessionExpired = u"SESSION_EXPIRED";
// A sign-in that lasts for this run only: no secure store took the session (once a process).
inline constexpr QStringView kSessionNotKept = u"SESSION_NOT_KEPT";
}  // namespace AuthEvents
