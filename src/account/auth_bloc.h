#pragma once

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <variant>

#include "core/lifetime.h"
#include "domain/auth_user.h"

class IAuthRepository;

struct AuthUnknown {
    bool operator==(const AuthUnknown &) const = default;
};
struct AuthAuthenticated {
    AuthUser user;
    bool operator==(const AuthAuthenticated &) const = default;
};
struct AuthUnauthenticated {
    bool operator==(const AuthUnauthenticated &) const = default;
};
using AuthState = std::variant<AuthUnknown, AuthAuthenticated, AuthUnauthenticated>;

[[nodiscard]] QString authStateText(const AuthState &state);

struct AuthStatusChanged {
    AuthStatus status = AuthStatus::Unknown;
    bool operator==(const AuthStatusChanged &) const = default;
};
struct AuthLogoutRequested {
    bool operator==(const AuthLogoutRequested &) const = default;
};
using AuthEvent = std::variant<AuthStatusChanged, AuthLogoutRequested>;

// The app-wide sign-in state, fed by its own repository instance's status stream. A
// state equal to the current one is not published again, except as the very first one.
class AuthBloc final : public QObject {
    Q_OBJECT

public:
    explicit AuthBloc(IAuthRepository &repository, QObject *parent = nullptr);

    [[nodiscard]] const AuthState &state() const { return _state; }
    void add(const AuthEvent &event);
    // Stops hearing the repository; later announcements change nothing.
    void close();
    [[nodiscard]] bool isClosed() const { return _closed; }

Q_SIGNALS:
    void stateChanged(const AuthState &state);
    // Once a process: the sign-in will not be remembered after the window closes, as there
    // is no keyring to keep it in.
    void sessionNotRemembered();

private:
    void onStatusChanged(AuthStatus status);
    QCoro::Task<> readUser(std::uint64_t event);
    QCoro::Task<> logout();
    void emitState(AuthState next);

    QPointer<IAuthRepository> _repository;
    QMetaObject::Connection _subscription;
    QMetaObject::Connection _notKeptSubscription;
    AuthState _state = AuthUnknown{};
    bool _published = false;
    bool _closed = false;
    Lifetime _lifetime;
    // The latest status event: a user read started by an earlier one is discarded.
    std::uint64_t _latestStatusEvent = 0;
};

Q_DECLARE_METATYPE(AuthState)
