/*
 * Puts the app's authentication interface on top of a user pool client. Client events and a check
 * shortly after construction become status changes, which are emitted later from the event loop.
 * The calls forward to the client and translate its UserPoolException into an AuthFailure, so
 * callers need not know the client's errors. The signed-in user is cached for a limited time and
 * dropped on sign-in, sign-out and expiry. Coroutines that use the object after a co_await hold a
 * lifetime watch and check it first, because the object may be destroyed while they are suspended.
 */
#include "data/auth/amplify_auth_repository.h"

#include <QJsonArray>
#include <QTimer>

#include "core/diagnostics.h"
#include "data/auth/auth_failures.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kAmplifyAuthRepositoryComponent = u"AmplifyAuthRepository";

void logAmplifyAuthRepository(const QString &message) {
    diag::print(kAmplifyAuthRepositoryComponent, message);
}

// Raises the AuthFailure that stands for a failure of a client call.
[[noreturn]] void rethrowMapped(const std::exception_ptr &error) {
    // Rethrowing is the way to sort an exception_ptr by type. An AuthFailure passes unchanged, and
    // whatever is neither that nor a client failure becomes UnknownAuthFailure.
    try {
        std::rethrow_exception(error);
    } catch (const AuthFailure &) {
        throw;
    } catch (const UserPoolException &failure) {
        std::rethrow_exception(AmplifyAuthRepository::mapClientFailure(failure));
    } catch (...) {
        throw UnknownAuthFailure();
    }
}

QString describeClientFailure(const UserPoolException &failure) {
    return failure.message() + u" (recovery: " + failure.recoverySuggestion().value_or(u"none"_s) +
           u", underlying: " + failure.underlying().value_or(u"none"_s) + u')';
}

}  // namespace

AmplifyAuthRepository::AmplifyAuthRepository(IUserPoolClient &client, const Clock &clock,
                                             QObject *parent)
    : IAuthRepository(parent), _client(client), _clock(clock) {
    connect(&_client, &IUserPoolClient::authEvent, this, &AmplifyAuthRepository::handleEvent);
    // Waits for the event loop, so the code that builds the repository can connect to its signals
    // before the first status goes out.
    QTimer::singleShot(0, this, [this] { initialCheck(); });
}

void AmplifyAuthRepository::handleEvent(const QString &name) {
    if (name == AuthEvents::kSignedIn) {
        // The cache is dropped before the announcement, so a listener that asks for the user at
        // once does not get the previous one.
        _cachedUser.reset();
        announce(AuthStatus::Authenticated);
    } else if (name == AuthEvents::kSignedOut || name == AuthEvents::kSessionExpired) {
        _cachedUser.reset();
        announce(AuthStatus::Unauthenticated);
    } else if (name == AuthEvents::kSessionNotKept) {
        Q_EMIT sessionNotKept();
    }
}

void AmplifyAuthRepository::announce(AuthStatus status) {
    // Queued even on the same thread: the signal goes out after the current call has returned, and
    // Qt discards it if this object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, status] { Q_EMIT authStatusChanged(status); }, Qt::QueuedConnection);
}

QCoro::Task<> AmplifyAuthRepository::initialCheck() {
    const Lifetime::Watch alive = _lifetime.watch();
    // A local copy of the pointer lets the later calls reach the client without going through this
    // object.
    IUserPoolClient *client = &_client;
    UserPoolSession session;
    try {
        session = co_await client->fetchAuthSession();
    } catch (...) {
        // Needed before announce, which uses this object. A failed session fetch says nothing
        // about sign-in, hence Unknown and not Unauthenticated.
        alive.check();
        announce(AuthStatus::Unknown);
        co_return;
    }
    alive.check();
    if (!session.isSignedIn) {
        announce(AuthStatus::Unauthenticated);
        co_return;
    }
    // C++ forbids co_await inside a catch block, so the handler only sets this flag and the
    // sign-out is awaited further down.
    bool stale = false;
    try {
        co_await client->getCurrentUser();
    } catch (...) {
        stale = true;
    }
    alive.check();
    if (!stale) {
        announce(AuthStatus::Authenticated);
        co_return;
    }
    logAmplifyAuthRepository(QStringLiteral("Stale session detected during init, signing out..."));
    try {
        // A failed sign-out is only logged; the status still becomes Unauthenticated.
        co_await client->signOut();
    } catch (...) {
        logAmplifyAuthRepository(u"Signing out the stale session failed: " +
                                 describeException(std::current_exception()));
    }
    alive.check();
    announce(AuthStatus::Unauthenticated);
}

// The first match wins, so the order matters: a message holding both "UserNotFoundException" and
// "Incorrect username or password" gives InvalidCredentialsFailure. The searches are
// case-sensitive. A failure that fits no case keeps its message in a ServerFailure.
std::exception_ptr AmplifyAuthRepository::mapClientFailure(const UserPoolException &failure) {
    using Kind = UserPoolException::Kind;
    const QString &message = failure.message();
    const QString underlying = failure.underlying().value_or(u"none"_s);
    if (failure.kind() == Kind::NotAuthorized || failure.kind() == Kind::ServiceNotAuthorized ||
        message.contains(u"Incorrect username or password") ||
        message.contains(u"NotAuthorizedException"))
        return std::make_exception_ptr(InvalidCredentialsFailure());
    if (message.contains(u"User does not exist") || message.contains(u"UserNotFoundException") ||
        underlying.contains(u"UserNotFoundException"))
        return std::make_exception_ptr(UserNotFoundFailure());
    if (message.contains(u"User already exists") || message.contains(u"UsernameExistsException") ||
        underlying.contains(u"UsernameExistsException"))
        return std::make_exception_ptr(UserAlreadyExistsFailure());
    if (message.contains(u"Network") ||
        failure.recoverySuggestion().value_or(QString()).contains(u"network"))
        return std::make_exception_ptr(NetworkFailure());
    return std::make_exception_ptr(ServerFailure(message));
}

QStringList AmplifyAuthRepository::groupsOf(const UserPoolSession &session) const {
    if (!session.isUserPoolSession || !session.tokens) return {};
    const auto listIn = [](const QJsonObject &claims) -> std::optional<QStringList> {
        const QJsonValue value = claims.value(u"cognito:groups");
        if (!value.isArray()) return std::nullopt;
        QStringList groups;
        for (const QJsonValue &item : value.toArray())
            groups.append(item.isString() ? item.toString() : item.toVariant().toString());
        return groups;
    };
    // The ID token goes first, and even an empty list there settles the answer. The access token
    // is asked only when the ID token has no array under this claim.
    if (auto groups = listIn(session.tokens->idClaims)) return *groups;
    if (auto groups = listIn(session.tokens->accessClaims)) return *groups;
    return {};
}

QCoro::Task<AuthUser> AmplifyAuthRepository::getCurrentUser() {
    // Both times are in microseconds, so the limit in seconds is scaled by 1'000'000. An age
    // exactly at the limit already fetches again.
    if (_cachedUser && _clock.now().microsecondsSinceEpoch() - _cachedAt.microsecondsSinceEpoch() <
                           kUserCacheSeconds * 1'000'000)
        co_return AuthUser(*_cachedUser);

    const Lifetime::Watch alive = _lifetime.watch();
    IUserPoolClient *client = &_client;
    try {
        // The three calls run one after another, each followed by a lifetime check, since the code
        // after them writes to the cache members.
        const UserPoolUser current = co_await client->getCurrentUser();
        alive.check();
        const UserAttributes attributes = co_await client->fetchUserAttributes();
        alive.check();
        const UserPoolSession session = co_await client->fetchAuthSession();
        alive.check();

        AuthUser user;
        user.userId = current.userId;
        user.username = current.username;
        // Trouble reading the groups costs only the groups; the user is still returned.
        try {
            user.groups = groupsOf(session);
        } catch (const std::exception &error) {
            logAmplifyAuthRepository(u"Failed to extract groups: " + describeException(error));
        }
        // Attributes with other keys are ignored, and if a key is repeated the last value stays.
        for (const auto &[key, value] : attributes) {
            if (key == u"email")
                user.email = value;
            else if (key == u"given_name")
                user.firstName = value;
            else if (key == u"family_name")
                user.lastName = value;
            else if (key == u"name")
                user.fullName = value;
            else if (key == u"picture")
                user.photoUrl = value;
        }
        // Reached only when all three calls succeeded, so a half-read user is not cached.
        _cachedUser = user;
        _cachedAt = _clock.now();
        co_return user;
    } catch (const ReleasedError &) {
        throw;
    } catch (const AuthFailure &) {
        throw;
    } catch (const UserPoolException &failure) {
        // Tested before the general mapping, which has no case for this text.
        if (failure.message().contains(u"Signed out")) throw UnauthorizedFailure();
        std::rethrow_exception(mapClientFailure(failure));
    } catch (...) {
        throw UnknownAuthFailure();
    }
}

// One sign-in try without recovery, used by signIn for the first attempt and the retry. It touches
// no member after its co_await, so it needs no lifetime watch.
QCoro::Task<void> AmplifyAuthRepository::signInAttempt(QString email, QString password) {
    const SignInResult result = co_await _client.signIn(email, password);
    if (result.isSignedIn) {
        logAmplifyAuthRepository(QStringLiteral("Sign in successful"));
        co_return;
    }
    logAmplifyAuthRepository(u"Sign in not complete, next step: " +
                             signInStepText(result.nextStep));
    switch (result.nextStep) {
        case SignInStep::ConfirmSignUp:
            throw UserNotConfirmedFailure();
        case SignInStep::Done:
            // This combination is logged and then ends like a success.
            logAmplifyAuthRepository(
                QStringLiteral("Unexpected: step is done but isSignedIn=false"));
            co_return;
        case SignInStep::ResetPassword:
            throw ServerFailure(QStringLiteral("Password reset required."));
        case SignInStep::ConfirmSignInWithNewPassword:
            throw ServerFailure(QStringLiteral("Please reset your password."));
        default:
            throw ServerFailure(u"Additional verification required (" +
                                signInStepText(result.nextStep) + u").");
    }
}

QCoro::Task<void> AmplifyAuthRepository::signIn(QString email, QString password) {
    logAmplifyAuthRepository(QStringLiteral("Sign in attempted"));
    IUserPoolClient *client = &_client;
    const Lifetime::Watch alive = _lifetime.watch();
    // Carries the client failure out of the catch block, where the recovery below could not use
    // co_await.
    std::optional<UserPoolException> failure;
    try {
        co_await signInAttempt(email, password);
        co_return;
    } catch (const AuthFailure &) {
        throw;
    } catch (const UserPoolException &first) {
        failure = first;
    } catch (const std::exception &error) {
        logAmplifyAuthRepository(u"Unknown error during sign in: " + describeException(error));
        throw UnknownAuthFailure();
    } catch (...) {
        logAmplifyAuthRepository(QStringLiteral("Unknown error during sign in: unknown"));
        throw UnknownAuthFailure();
    }

    // The client refuses to sign in over an existing session, so that session is signed out and
    // the same credentials are tried once more.
    if (failure->message().contains(u"already signed in") ||
        failure->message().contains(u"AlreadySignedIn")) {
        logAmplifyAuthRepository(QStringLiteral("Stale session detected, signing out first..."));
        bool retried = false;
        try {
            co_await client->signOut();
            logAmplifyAuthRepository(
                QStringLiteral("Signed out stale session, retrying sign in..."));
            alive.check();
            co_await signInAttempt(email, password);
            retried = true;
        } catch (const std::exception &error) {
            // If the repository is gone, this raises again, so its release is not logged and
            // reported as a failed sign-in. Other errors from the sign-out or the retry are
            // logged, and the first failure is the one the caller gets.
            alive.check();
            logAmplifyAuthRepository(u"Error signing out stale session: " +
                                     describeException(error));
        }
        if (retried) co_return;
    }
    logAmplifyAuthRepository(u"Sign in failed: " + describeClientFailure(*failure));
    std::rethrow_exception(mapClientFailure(*failure));
}

QCoro::Task<void> AmplifyAuthRepository::webSignIn(WebSignInProvider provider) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        const SignInResult result = co_await _client.signInWithWebUI(provider);
        logAmplifyAuthRepository(u"Web sign in finished, signed in: " +
                                 (result.isSignedIn ? u"true"_s : u"false"_s) + u", next step: " +
                                 signInStepText(result.nextStep));
        // The check comes before announce, which needs this object. Password sign-in makes no such
        // announcement itself and relies on the client's signed-in event.
        alive.check();
        if (result.isSignedIn) announce(AuthStatus::Authenticated);
    } catch (const ReleasedError &) {
        throw;
    } catch (const UserPoolException &failure) {
        // Both spellings are accepted. Cancelling ends the call normally, with no failure and no
        // status change, so a caller cannot take a normal return as proof of sign-in.
        if (failure.message().contains(u"User canceled") ||
            failure.message().contains(u"User cancelled")) {
            logAmplifyAuthRepository(QStringLiteral("User cancelled sign-in"));
            co_return;
        }
        std::rethrow_exception(mapClientFailure(failure));
    } catch (const AuthFailure &) {
        throw;
    } catch (...) {
        throw UnknownAuthFailure();
    }
}

QCoro::Task<void> AmplifyAuthRepository::signInWithGoogleNative() {
    return webSignIn(WebSignInProvider::Google);
}

QCoro::Task<void> AmplifyAuthRepository::signInWithApple() {
    return webSignIn(WebSignInProvider::Apple);
}

QCoro::Task<void> AmplifyAuthRepository::signUp(QString email, QString firstName, QString lastName,
                                                QString password) {
    UserAttributes attributes;
    // These keys are the ones getCurrentUser reads back into email, firstName and lastName.
    attributes.append(qMakePair(u"email"_s, email));
    attributes.append(qMakePair(u"given_name"_s, firstName));
    attributes.append(qMakePair(u"family_name"_s, lastName));
    try {
        co_await _client.signUp(email, password, attributes);
    } catch (...) {
        rethrowMapped(std::current_exception());
    }
}

QCoro::Task<void> AmplifyAuthRepository::confirmSignUp(QString email, QString code) {
    bool complete = false;
    try {
        complete = co_await _client.confirmSignUp(email, code);
    } catch (...) {
        rethrowMapped(std::current_exception());
    }
    // An answer without an error can still leave the sign-up unfinished, and that counts as a
    // failure here.
    if (!complete) throw UnknownAuthFailure();
}

QCoro::Task<void> AmplifyAuthRepository::resendSignUpCode(QString email) {
    try {
        co_await _client.resendSignUpCode(email);
    } catch (...) {
        rethrowMapped(std::current_exception());
    }
}

QCoro::Task<void> AmplifyAuthRepository::resetPassword(QString email) {
    try {
        co_await _client.resetPassword(email);
    } catch (...) {
        rethrowMapped(std::current_exception());
    }
}

QCoro::Task<void> AmplifyAuthRepository::confirmResetPassword(QString email, QString newPassword,
                                                              QString code) {
    try {
        // The new password comes before the code. Both are QString, so swapping them would still
        // compile.
        co_await _client.confirmResetPassword(email, newPassword, code);
    } catch (...) {
        rethrowMapped(std::current_exception());
    }
}

QCoro::Task<void> AmplifyAuthRepository::signOut() {
    // Dropped before the wait, so getCurrentUser does not answer from the old cache meanwhile, and
    // it stays dropped if the sign-out fails. The status change comes from handleEvent.
    _cachedUser.reset();
    try {
        co_await _client.signOut();
    } catch (...) {
        rethrowMapped(std::current_exception());
    }
}

#include "moc_amplify_auth_repository.cpp"
#include "moc_auth_repository.cpp"
