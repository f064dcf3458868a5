/*
 * Turns the repository's status signals and logout requests into one published AuthState. Both
 * arrive through add; a status goes to onStatusChanged, which publishes directly or, for
 * Authenticated, first lets readUser fetch the user. emitState is the single place that changes
 * _state and sends stateChanged. The notice about a session that is not kept bypasses this path
 * and is forwarded from signal to signal.
 */
#include "account/auth_bloc.h"

#include "data/auth/auth_repository.h"

QString authStateText(const AuthState &state) {
    if (const auto *authenticated = std::get_if<AuthAuthenticated>(&state))
        return u"AuthAuthenticated(" + authenticated->user.toString() + u')';
    if (std::holds_alternative<AuthUnauthenticated>(state))
        return QStringLiteral("AuthUnauthenticated()");
    return QStringLiteral("AuthUnknown()");
}

AuthBloc::AuthBloc(IAuthRepository &repository, QObject *parent)
    : QObject(parent), _repository(&repository) {
    _subscription = connect(&repository, &IAuthRepository::authStatusChanged, this,
                            [this](AuthStatus status) { add(AuthStatusChanged{status}); });
    _notKeptSubscription = connect(&repository, &IAuthRepository::sessionNotKept, this,
                                   &AuthBloc::sessionNotRemembered);
}

void AuthBloc::add(const AuthEvent &event) {
    if (_closed) return;
    if (const auto *changed = std::get_if<AuthStatusChanged>(&event))
        onStatusChanged(changed->status);
    else
        logout();
}

void AuthBloc::close() {
    disconnect(_subscription);
    disconnect(_notKeptSubscription);
    _closed = true;
}

void AuthBloc::onStatusChanged(AuthStatus status) {
    // Counted for each status, not just for Authenticated. If Unauthenticated arrives as event 2
    // while event 1 still reads its user, the late result of 1 is dropped and cannot sign the
    // person in again.
    const std::uint64_t event = ++_latestStatusEvent;
    switch (status) {
        case AuthStatus::Authenticated:
            // The returned task is not awaited; readUser publishes its own result later.
            readUser(event);
            break;
        case AuthStatus::Unauthenticated:
            emitState(AuthUnauthenticated{});
            break;
        case AuthStatus::Unknown:
            emitState(AuthUnknown{});
            break;
    }
}

QCoro::Task<> AuthBloc::readUser(std::uint64_t event) {
    const Lifetime::Watch alive = _lifetime.watch();
    QPointer repository = _repository;
    if (!repository) co_return;
    AuthState next = AuthUnauthenticated{};
    try {
        AuthUser user = co_await repository->getCurrentUser();
        next = AuthAuthenticated{std::move(user)};
    } catch (...) {
        // A user that cannot be read counts as signed out, so listeners are not left waiting in
        // the previous state.
        next = AuthUnauthenticated{};
    }
    alive.check();
    if (_closed || event != _latestStatusEvent) co_return;
    emitState(std::move(next));
}

QCoro::Task<> AuthBloc::logout() {
    QPointer repository = _repository;
    if (!repository) co_return;
    // Nothing is published here: the client's sign-out event leads to unauthenticated.
    co_await repository->signOut();
}

void AuthBloc::emitState(AuthState next) {
    if (_closed) return;
    // _state starts as AuthUnknown, so without _published a first AuthUnknown would look like a
    // repeat and never be sent.
    if (_published && next == _state) return;
    _published = true;
    // Stored before the signal, so a slot that calls state() sees the new value.
    _state = std::move(next);
    Q_EMIT stateChanged(_state);
}

#include "moc_auth_bloc.cpp"
