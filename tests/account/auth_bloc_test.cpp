/*
 * Feeds status announcements from a fake repository into the auth bloc and compares the states it
 * publishes. An Authenticated status makes the bloc read the user before it publishes, while the
 * other statuses need no read. That read can finish late, so the order of announcements, not of
 * finished reads, has to decide the final state.
 */
#include "account/auth_bloc.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "data/auth/auth_failures.h"
#include "support/frame_fakes.h"
#include "support/state_recorder.h"

using namespace Qt::StringLiterals;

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
        FakeAuthRepository repository;
        repository.user = ada;
        // A status of Authenticated is not enough: if the user cannot be read, the bloc ends up
        // unauthenticated.
        if (c.userFails) repository.userError = std::make_exception_ptr(UnauthorizedFailure());
        AuthBloc bloc(repository);
        // The bloc already starts as Unknown, yet the first Unknown announcement is still
        // published. Just the repeat after it is dropped.
        EXPECT_EQ(bloc.state(), AuthState(AuthUnknown{}));
        StateRecorder<AuthState> states(bloc, &AuthBloc::stateChanged);
        for (AuthStatus status : c.announced) repository.announce(status);
        QCoreApplication::processEvents();
        EXPECT_EQ(states.states(), c.states);
    }
}

TEST(AuthBloc, TheLatestAnnouncementWinsOverASlowUserRead) {
    FakeAuthRepository repository;
    TestGate userRead;
    // Holds the user read open so that the sign-out is announced while it is still running.
    repository.userGate = &userRead;
    AuthBloc bloc(repository);
    StateRecorder<AuthState> states(bloc, &AuthBloc::stateChanged);
    repository.announce(AuthStatus::Authenticated);
    repository.announce(AuthStatus::Unauthenticated);
    userRead.open();
    // The held read ends after the later announcement; what it read is stale.
    ASSERT_TRUE(QTest::qWaitFor([&] { return repository.finishedUserCalls == 1; }));
    // If the late result were used, an authenticated state would follow here and leave a
    // signed-out user shown as signed in.
    EXPECT_EQ(states.states(), QList<AuthState>{AuthUnauthenticated{}});
    EXPECT_EQ(bloc.state(), AuthState(AuthUnauthenticated{}));
}

TEST(AuthBloc, LogoutSignsOutWithoutPublishingAndCloseStopsListening) {
    FakeAuthRepository repository;
    AuthBloc bloc(repository);
    StateRecorder<AuthState> states(bloc, &AuthBloc::stateChanged);
    bloc.add(AuthLogoutRequested{});
    // Logging out changes no state by itself. The state follows the repository's announcement, and
    // the fake makes none here.
    EXPECT_EQ(repository.signOuts, 1);
    EXPECT_TRUE(states.states().isEmpty());

    bloc.close();
    repository.announce(AuthStatus::Authenticated);
    repository.announce(AuthStatus::Unauthenticated);
    EXPECT_TRUE(states.states().isEmpty());
    // The read count shows that a closed bloc does not even begin to handle an announcement,
    // rather than just hiding its result.
    EXPECT_EQ(repository.currentUserCalls, 0);
    EXPECT_EQ(bloc.state(), AuthState(AuthUnknown{}));
}
