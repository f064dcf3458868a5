/*
 * In-memory replacements for the secure store, the user pool and the guest sessions, steered
 * through public fields that a test sets before a call and reads after it. None of their
 * coroutines waits on anything, so each has its result or its exception as soon as it is called.
 * Errors are kept as exception pointers and thrown again on each call until the test clears them,
 * except the queued sign-in errors, which are used up one by one.
 */
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QStringList>
#include <deque>
#include <functional>

#include "account/guest_session_service.h"
#include "data/auth/auth_repository.h"
#include "data/auth/secure_store.h"
#include "data/auth/user_pool_client.h"
#include "data/graphql/graphql_client.h"

// An in-memory secure store; `available = false` behaves like a machine without one.
class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        // An unavailable store looks the same as a missing key, even when values holds it. Writes
        // then report false and store nothing, while remove() ignores the flag.
        if (!available || !values.contains(key)) co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<bool> write(QString key, QString value) override {
        if (!available) co_return false;
        values.insert(key, value);
        co_return true;
    }
    QCoro::Task<void> remove(QString key) override {
        values.remove(key);
        co_return;
    }
    bool available = true;
    QHash<QString, QString> values;
};

// A user-pool client whose answers the test sets; counts the calls it gets.
class FakeUserPoolClient final : public IUserPoolClient {
public:
    QCoro::Task<UserPoolSession> fetchAuthSession() override {
        // Counted before the error is thrown, so failed calls are included.
        ++sessionCalls;
        if (sessionError) std::rethrow_exception(sessionError);
        co_return UserPoolSession(session);
    }
    QCoro::Task<UserPoolUser> getCurrentUser() override {
        ++currentUserCalls;
        if (currentUserError) std::rethrow_exception(currentUserError);
        co_return UserPoolUser(user);
    }
    QCoro::Task<UserAttributes> fetchUserAttributes() override {
        co_return UserAttributes(attributes);
    }
    QCoro::Task<SignInResult> signIn(QString, QString) override {
        ++signInCalls;
        // Each call uses up one entry, and a null entry lets that call succeed. With an error and
        // then a null queued, the first call throws and the second returns signInResult, as do
        // later ones once the queue is empty.
        if (!signInErrors.empty()) {
            const std::exception_ptr error = signInErrors.front();
            // Removed before the throw; otherwise the same error would come back on every call.
            signInErrors.pop_front();
            if (error) std::rethrow_exception(error);
        }
        co_return signInResult;
    }
    QCoro::Task<SignInResult> signInWithWebUI(WebSignInProvider provider) override {
        // Noted before a possible failure, so a failed attempt is listed too.
        webProviders.append(provider);
        if (failure) std::rethrow_exception(failure);
        co_return signInResult;
    }
    QCoro::Task<void> signUp(QString username, QString, UserAttributes given) override {
        signedUpAs = username;
        signUpAttributes = given;
        if (failure) std::rethrow_exception(failure);
        co_return;
    }
    QCoro::Task<bool> confirmSignUp(QString, QString) override {
        if (failure) std::rethrow_exception(failure);
        co_return signUpComplete;
    }
    QCoro::Task<void> resendSignUpCode(QString) override { return plain(); }
    QCoro::Task<void> resetPassword(QString) override { return plain(); }
    QCoro::Task<void> confirmResetPassword(QString, QString, QString) override { return plain(); }
    QCoro::Task<void> signOut() override {
        ++signOutCalls;
        if (signOutError) std::rethrow_exception(signOutError);
        co_return;
    }

    void emitEvent(QStringView name) { Q_EMIT authEvent(name.toString()); }

    UserPoolSession session;
    std::exception_ptr sessionError;
    // Returned whatever session holds; a test that needs no current user sets currentUserError.
    UserPoolUser user{QStringLiteral("sub-1"), QStringLiteral("ada@example.com")};
    std::exception_ptr currentUserError;
    UserAttributes attributes;
    SignInResult signInResult{true, SignInStep::Done};
    std::deque<std::exception_ptr> signInErrors;
    // Shared by web sign-in, sign-up, its confirmation and the calls that go through plain().
    // Password sign-in, sign-out, the session and the current user have their own errors, and
    // fetching attributes does not fail.
    std::exception_ptr failure;
    std::exception_ptr signOutError;
    bool signUpComplete = true;
    QString signedUpAs;
    UserAttributes signUpAttributes;
    QList<WebSignInProvider> webProviders;
    int sessionCalls = 0;
    int currentUserCalls = 0;
    int signInCalls = 0;
    int signOutCalls = 0;

private:
    QCoro::Task<void> plain() {
        if (failure) std::rethrow_exception(failure);
        co_return;
    }
};

// The tokens are plain words with nothing encoded in them, so the claims are exactly the objects
// passed in.
inline UserPoolSession signedInSession(const QJsonObject &idClaims = {},
                                       const QJsonObject &accessClaims = {}) {
    UserPoolSession session;
    session.isSignedIn = true;
    session.tokens =
        UserPoolTokens{QStringLiteral("id"), QStringLiteral("access"), idClaims, accessClaims};
    return session;
}

#include <ostream>

#include "account/auth_bloc.h"

// GoogleTest finds this by argument-dependent lookup and prints the state as text when an
// expectation fails, so it must stay in the namespace of AuthState.
inline void PrintTo(const AuthState &state, std::ostream *out) {
    *out << authStateText(state).toStdString();
}

// Has no session until one is started; starts one unless told to fail.
class FakeGuestSessions final : public IGuestSessionService {
public:
    QCoro::Task<std::optional<GuestSession>> getCurrentSession() override { co_return session; }
    QCoro::Task<std::optional<GuestSession>> startSession() override {
        ++starts;
        // Refusing leaves session untouched: the caller gets nothing if there was none, but still
        // gets one that was already set. The attempt counts in starts either way.
        if (!refuse) session = GuestSession{QStringLiteral("guest-1"), QStringLiteral("token"), 0};
        co_return session;
    }
    QCoro::Task<void> clearSession() override {
        ++clears;
        session.reset();
        co_return;
    }

    std::optional<GuestSession> session;
    bool refuse = false;
    int starts = 0;
    int clears = 0;
};
