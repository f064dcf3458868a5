#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <optional>

// What the sign-in client knows about the current session, asked afresh on every call.
struct AuthSession {
    // False for a session of another identity provider than the user pool.
    bool isUserPoolSession = true;
    // The user-pool ID token; empty when the session holds no user-pool tokens.
    std::optional<QString> idToken;
    // The sign-in client's own error for missing tokens (signed out, a guest).
    std::exception_ptr missingTokensError;
};

class AuthSessionSource {
public:
    virtual ~AuthSessionSource() = default;
    virtual QCoro::Task<AuthSession> fetchAuthSession() = 0;
};

// The signed-in user's stable identity, which scopes the local database, preference keys
// and cloud records. Never answers an empty text: every other outcome raises.
class CurrentUser {
public:
    virtual ~CurrentUser() = default;
    virtual QCoro::Task<QString> sub() = 0;
};

// Reads "sub" from the ID token of the sign-in client's current session; keeps no cache.
class SessionCurrentUser final : public CurrentUser {
public:
    explicit SessionCurrentUser(AuthSessionSource &sessions) : _sessions(sessions) {}
    QCoro::Task<QString> sub() override;

    // The rules applied to one session, exposed for the sign-in client's own checks.
    [[nodiscard]] static QString subFromSession(const AuthSession &session);

private:
    AuthSessionSource &_sessions;
};
