#include "account/auth_bloc.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QTest>

#include "data/auth/auth_failures.h"
#include "data/auth/auth_repository.h"
#include "support/state_recorder.h"

using namespace Qt::StringLiterals;

namespace {

// Answers getCurrentUser when the test releases it, so reads can be held in flight.
class GatedAuthRepository final : public IAuthRepository {
public:
    GatedAuthRepository() { _gate.start(); }

    QCoro::Task<AuthUser> getCurrentUser() override {
        ++userReads;
        if (gated) co_await _gate.future();
        ++finishedReads;
        if (userFails) throw UnauthorizedFailure();
        co_return AuthUser(user);
    }
    QCoro::Task<void> signIn(QString, QString) override { co_return; }
    QCoro::Task<void> signInWithGoogleNative() override { co_return; }
    QCoro::Task<void> signInWithApple() override { co_return; }
    QCoro::Task<void> signUp(QString, QString, QString, QString) override { co_return; }
    QCoro::Task<void> confirmSignUp(QString, QString) override { co_return; }
    QCoro::Task<void> resendSignUpCode(QString) override { co_return; }
    QCoro::Task<void> resetPassword(QString) override { co_return; }
    QCoro::Task<void> confirmResetPassword(QString, QString, QString) override { co_return; }
    QCoro::Task<void> signOut() override {
        ++signOuts;
        co_return;
    }

    void announce(AuthStatus status) { Q_EMIT authStatusChanged(status); }
    void release() { _gate.finish(); }

    AuthUser user{u"sub-1"_s, u"ada@example.com"_s};
    bool userFails = false;
    bool gated = false;
    int userReads = 0;
    int finishedReads = 0;
    int signOuts = 0;

private:
    QPromise<void> _gate;
};

}  // namespace

TEST(AuthBloc, TurnsAnnouncementsIntoStates) {
    const AuthUser ada{u"sub-1"_s, u"ada@example.com"_s};
    const struct {
        const char *name;
        QList<AuthStatus> announced;
        bool userFails;
        QList<AuthState> states;
    } cases[] = {
        {"valid stored session", {AuthStatus::Authenticated}, false, {AuthAuthenticated{ada}}},
        {"nobody signed in", {AuthStatus::Unauthenticated}, false, {AuthUnauthenticated{}}},
        {"session unavailable publishes unknown once",
         {AuthStatus::Unknown, AuthStatus::Unknown},
         false,
         {AuthUnknown{}}},
        {"same user twice publishes once",
         {AuthStatus::Authenticated, AuthStatus::Authenticated},
         false,
         {AuthAuthenticated{ada}}},
        {"user read rejected", {AuthStatus::Authenticated}, true, {AuthUnauthenticated{}}},
        {"sign-out after sign-in",
         {AuthStatus::Authenticated, AuthStatus::Unauthenticated, AuthStatus::Unauthenticated},
         false,
         {AuthAuthenticated{ada}, AuthUnauthenticated{}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GatedAuthRepository repository;
        repository.userFails = c.userFails;
        AuthBloc bloc(repository);
        EXPECT_EQ(bloc.state(), AuthState(AuthUnknown{}));
        StateRecorder<AuthState> states(bloc, &AuthBloc::stateChanged);
        for (AuthStatus status : c.announced) repository.announce(status);
        QCoreApplication::processEvents();
        EXPECT_EQ(states.states(), c.states);
    }
}

TEST(AuthBloc, TheLatestAnnouncementWinsOverASlowUserRead) {
    GatedAuthRepository repository;
    repository.gated = true;
    AuthBloc bloc(repository);
    StateRecorder<AuthState> states(bloc, &AuthBloc::stateChanged);
    repository.announce(AuthStatus::Authenticated);
    repository.announce(AuthStatus::Unauthenticated);
    repository.release();
    // The released read resumes from the event loop; it must do so while the test runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return repository.finishedReads == 1; }));
    EXPECT_EQ(states.states(), QList<AuthState>{AuthUnauthenticated{}});
    EXPECT_EQ(bloc.state(), AuthState(AuthUnauthenticated{}));
}

TEST(AuthBloc, LogoutSignsOutWithoutPublishingAndCloseStopsListening) {
    GatedAuthRepository repository;
    AuthBloc bloc(repository);
    StateRecorder<AuthState> states(bloc, &AuthBloc::stateChanged);
    bloc.add(AuthLogoutRequested{});
    EXPECT_EQ(repository.signOuts, 1);
    EXPECT_TRUE(states.states().isEmpty());

    bloc.close();
    repository.announce(AuthStatus::Authenticated);
    repository.announce(AuthStatus::Unauthenticated);
    EXPECT_TRUE(states.states().isEmpty());
    EXPECT_EQ(repository.userReads, 0);
    EXPECT_EQ(bloc.state(), AuthState(AuthUnknown{}));
}
