/*
 * Checks how the router's stack and the root gate react to sign-in, profile and navigation. The
 * fixture supplies the shared sign-in bloc, the profile and a clock that moves only when a test
 * advances it. Sign-in changes reach existing routers and gates without a further call, so the
 * order of storing a profile, signing in and constructing the object decides what each test sees.
 */
#include "frame/router/app_router.h"

#include "app/frame_fixture.h"
#include "frame/router/root_gate.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class AppRouterTest : public FrameFixture {
protected:
    // Lists locations from the bottom of the stack to the top, so a pushed page comes last.
    QStringList stackTexts(const AppRouter &router) {
        QStringList texts;
        for (const RouteEntry &entry : router.stack())
            texts.append(AppLocation::text(entry.location));
        return texts;
    }
};

TEST_F(AppRouterTest, StartsAtTheRootAndFollowsSignInAndProfile) {
    AppRouter router(bloc, profile);
    EXPECT_EQ(stackTexts(router), QStringList{u"/"_s});
    // The finished profile is stored before signing in; an unfinished one would lead to the
    // add-language page instead.
    storeFinishedProfile();
    signIn();
    EXPECT_EQ(stackTexts(router), QStringList{u"/dashboard"_s});
    signOut();
    EXPECT_EQ(stackTexts(router), QStringList{u"/login"_s});
}

TEST_F(AppRouterTest, PushCompletesWithThePoppedValueAndGoReplacesTheStack) {
    storeFinishedProfile();
    signIn();
    AppRouter router(bloc, profile, locationOf(RoutePaths::kDashboard));
    // The task returned by push stays pending until its entry leaves the stack, so it is awaited
    // only after the pop.
    auto pushed = router.push(SettingsArgs{u"general"_s}.toLocation());
    EXPECT_EQ(stackTexts(router), (QStringList{u"/dashboard"_s, u"/settings?tab=general"_s}));
    EXPECT_TRUE(router.canPop());
    router.pop(u"saved"_s);
    EXPECT_EQ(await(std::move(pushed)), QVariant(u"saved"_s));
    EXPECT_FALSE(router.canPop());
    // Popping the last remaining entry changes nothing.
    router.pop();
    EXPECT_EQ(stackTexts(router), QStringList{u"/dashboard"_s});

    auto replaced = router.push(locationOf(RoutePaths::kVocabulary));
    const quint64 dashboardKey = router.stack().first().key;
    router.go(locationOf(RoutePaths::kRoadmap));
    EXPECT_EQ(stackTexts(router), QStringList{u"/roadmap"_s});
    // An entry removed by go still completes its push, with an invalid QVariant, so a caller
    // waiting on it is not left hanging.
    EXPECT_FALSE(await(std::move(replaced)).isValid());
    EXPECT_NE(router.top().key, dashboardKey);
    const quint64 roadmapKey = router.top().key;
    // Going to the location already shown keeps the entry and its key, whereas the move from
    // dashboard to roadmap made a new one.
    router.go(locationOf(RoutePaths::kRoadmap));
    EXPECT_EQ(router.top().key, roadmapKey);
}

TEST_F(AppRouterTest, NavigationIsRedirectedAndUnknownPathsMatchNoRoute) {
    signIn();  // onboarding unfinished
    AppRouter router(bloc, profile);
    EXPECT_EQ(stackTexts(router), QStringList{u"/add-language"_s});
    router.go(locationOf(RoutePaths::kDashboard));
    EXPECT_EQ(stackTexts(router), QStringList{u"/add-language"_s});
    // The guest tutor is open to an unfinished profile, so this push is not redirected.
    router.push(TutorArgs::guestWelcome(u"en"_s, u"de"_s).toLocation());
    EXPECT_EQ(router.top().match->pattern, u"/tutor"_s);
    router.go(AppLocation::fromText(u"/tutor?guest=1&x=/nope"_s));
    // An unknown path is still subject to the redirect rules, so the unfinished profile sends it
    // to the add-language page.
    router.go(AppLocation::fromText(u"/guest/unknown"_s));
    EXPECT_EQ(stackTexts(router), QStringList{u"/add-language"_s});
    storeFinishedProfile();
    await(profile.initialize());
    router.go(AppLocation::fromText(u"/somewhere/else"_s));
    EXPECT_EQ(stackTexts(router), QStringList{u"/somewhere/else"_s});
    // With a finished profile the unknown path stays on the stack, but its entry carries no route
    // match.
    EXPECT_FALSE(router.top().match.has_value());
}

TEST_F(AppRouterTest, TheRootGateWaitsAtMostTheSplashLimitForAnUndecidedSignIn) {
    RootGate gate(bloc, time);
    EXPECT_EQ(gate.view(), RootGateView::Splash);
    // The limit is 1200 ms: the splash still shows at 1199 and gives way one millisecond later.
    time.advance(1199ms);
    EXPECT_EQ(gate.view(), RootGateView::Splash);
    time.advance(1ms);
    EXPECT_EQ(gate.view(), RootGateView::Home);
    EXPECT_FALSE(gate.isWaiting());
}

TEST_F(AppRouterTest, TheRootGateShowsTheLandingPageAtOnceWhenSignedOut) {
    RootGate undecided(bloc, time);
    time.advance(500ms);
    signOut();
    EXPECT_EQ(undecided.view(), RootGateView::Home);

    RootGate signedOut(bloc, time);
    EXPECT_EQ(signedOut.view(), RootGateView::Home);
    EXPECT_FALSE(signedOut.isWaiting());

    // Signing in brings the splash back, and two seconds do not end it: the limit applies only
    // while the sign-in is undecided.
    signIn();
    EXPECT_EQ(signedOut.view(), RootGateView::Splash);
    time.advance(2s);
    EXPECT_EQ(signedOut.view(), RootGateView::Splash);
}

}  // namespace
