#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <optional>

#include "core/current_user.h"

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
