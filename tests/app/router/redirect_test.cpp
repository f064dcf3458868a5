/*
 * Checks where a requested location ends up for each combination of sign-in and profile state.
 * Small builders turn a context into the two states, and the resolver then follows redirects until
 * the location settles or a limit is exceeded. A table covers the routes, and separate tests cover
 * query rewriting, incomplete profiles, redirect counts and the limit.
 */
#include "frame/router/redirect.h"

#include <gtest/gtest.h>

#include "frame/router/routes.h"

using namespace Qt::StringLiterals;

namespace {

// The values double as indexes into the expected array of the table test, so their order must
// match the columns of Row.
enum Context { Unknown, SignedOut, Loading, Finished, Unfinished };

AuthState authOf(Context context) {
    switch (context) {
        case Unknown:
            return AuthUnknown{};
        case SignedOut:
            return AuthUnauthenticated{};
        // Loading, Finished and Unfinished share one signed-in user; only the profile tells them
        // apart.
        default:
            return AuthAuthenticated{AuthUser{u"learner-1"_s, u"ada@example.com"_s}};
    }
}

// Unknown and SignedOut get the empty profile. Finished and Unfinished hold the same languages and
// level and differ only in the onboarding date.
UserProfileState profileOf(Context context) {
    UserProfileState profile = UserProfileState::empty();
    if (context == Loading) return UserProfileState::initial();
    if (context == Finished || context == Unfinished) {
        profile.nativeLanguageCode = u"en"_s;
        profile.targetLanguageCode = u"es"_s;
        profile.cefrLevel = u"A2"_s;
    }
    if (context == Finished) profile.onboardingCompletedAt = DateTime::utc(2026, 1, 1);
    return profile;
}

QString landing(Context context, const QString &location) {
    const Resolution resolution =
        resolveLocation(authOf(context), profileOf(context), AppLocation::fromText(location));
    // The streamed message is evaluated only when the expectation fails, so the empty optional is
    // not dereferenced on success.
    EXPECT_FALSE(resolution.error.has_value()) << resolution.error->toStdString();
    return AppLocation::text(resolution.location);
}

struct Row {
    QString location;
    // Where it lands while the sign-in state is unknown, signed out, signed in with the
    // profile loading, with a finished profile and with an unfinished one.
    QString unknown, signedOut, loading, finished, unfinished;
};

const QString kStay;  // an empty cell: the location stays

// A guest tutor link stays put in all five contexts, while the same path with guest=0 follows the
// rules of a normal page. Query parameters are part of the comparison, so a location that stays
// must keep them unchanged.
TEST(Redirect, EveryRouteInEverySignInAndProfileState) {
    const QString dash = u"/dashboard"_s, add = u"/add-language"_s, login = u"/login"_s,
                  roadmap = u"/roadmap"_s, welcome = u"/welcome"_s;
    const Row rows[] = {
        {u"/"_s, kStay, kStay, kStay, dash, add},
        {u"/home"_s, kStay, kStay, kStay, dash, add},
        {u"/welcome"_s, kStay, kStay, kStay, dash, add},
        {u"/login"_s, kStay, kStay, kStay, dash, add},
        {u"/signup"_s, kStay, kStay, kStay, dash, add},
        {u"/signup/email"_s, kStay, kStay, kStay, dash, add},
        {u"/forgot-password"_s, kStay, kStay, kStay, dash, add},
        {u"/verify-email"_s, kStay, kStay, kStay, dash, add},
        {u"/dashboard"_s, kStay, login, kStay, kStay, add},
        {u"/settings?tab=learning"_s, kStay, login, kStay, kStay, add},
        {u"/limit-reached"_s, kStay, login, kStay, kStay, add},
        {u"/history"_s, roadmap, login, roadmap, roadmap, add},
        {u"/scenarios"_s, roadmap, login, roadmap, roadmap, add},
        {u"/conversation/abc?roadmapId=r1&stepIndex=3"_s, kStay, login, kStay, kStay, add},
        {u"/tutor"_s, kStay, login, kStay, kStay, add},
        {u"/tutor?guest=0"_s, kStay, login, kStay, kStay, add},
        {u"/tutor?guest=1&intent=welcome"_s, kStay, kStay, kStay, kStay, kStay},
        {u"/listening?sessionId=s1"_s, kStay, login, kStay, kStay, add},
        {u"/reading?sessionId=s1"_s, kStay, login, kStay, kStay, add},
        {u"/flashcards?mode=cram"_s, kStay, login, kStay, kStay, add},
        {u"/vocabulary"_s, kStay, login, kStay, kStay, add},
        {u"/onboarding"_s, welcome, welcome, kStay, dash, add},
        {u"/add-language"_s, kStay, login, kStay, kStay, kStay},
        {u"/roadmap"_s, kStay, login, kStay, kStay, add},
        {u"/no-such-page"_s, kStay, login, kStay, kStay, add},
    };
    for (const Row &row : rows) {
        const QString expected[] = {row.unknown, row.signedOut, row.loading, row.finished,
                                    row.unfinished};
        for (const Context context : {Unknown, SignedOut, Loading, Finished, Unfinished}) {
            SCOPED_TRACE(row.location.toStdString() + " in context " + std::to_string(context));
            // For example, "/history" in context Finished reads index 3 and expects "/roadmap",
            // while "/tutor" there has an empty cell and expects "/tutor" itself.
            const QString wanted = expected[context].isEmpty() ? row.location : expected[context];
            EXPECT_EQ(landing(context, row.location), wanted);
        }
    }
}

TEST(Redirect, AnIncompleteLearningProfileCountsAsUnfinished) {
    UserProfileState profile = profileOf(Finished);
    // The onboarding date stays set, so the missing level alone must make the profile count as
    // unfinished.
    profile.cefrLevel.reset();
    const AuthState auth = authOf(Finished);
    // redirectFor gives the target of a single step, where resolveLocation follows the chain to
    // its end.
    EXPECT_EQ(redirectFor(auth, profile, locationOf(RoutePaths::kDashboard)),
              locationOf(RoutePaths::kAddLanguage));
    EXPECT_EQ(redirectFor(auth, profile, locationOf(RoutePaths::kLogin)),
              locationOf(RoutePaths::kAddLanguage));
}

// An explicit target wins over lang, lang is used when there is no target, and an empty target is
// dropped from the new query.
TEST(Redirect, TheFormerOnboardingPathKeepsTheTargetForTheWelcomePage) {
    const std::pair<QString, QString> cases[] = {
        {u"/onboarding?lang=de"_s, u"/welcome?target=de"_s},
        {u"/onboarding?target=fr&lang=de"_s, u"/welcome?target=fr"_s},
        {u"/onboarding?target="_s, u"/welcome"_s},
        {u"/onboarding"_s, u"/welcome"_s},
        {u"/onboarding?target=a%26guest%3D1"_s, u"/welcome?target=a%26guest%3D1"_s},
    };
    for (const auto &[from, to] : cases) {
        SCOPED_TRACE(from.toStdString());
        EXPECT_EQ(landing(SignedOut, from), to);
    }
    // The encoded value must survive the rewrite as one parameter. If %26 and %3D were decoded too
    // early, "a&guest=1" would split and add a guest parameter, which the tutor route treats as a
    // guest visit.
    const QUrl rewritten = AppLocation::fromText(landing(SignedOut, cases[4].first));
    EXPECT_EQ(AppLocation::query(rewritten, u"target"), u"a&guest=1"_s);
    EXPECT_EQ(AppLocation::query(rewritten, u"guest"), std::nullopt);
}

// An unfinished profile is sent to the add-language page, but a visitor already there must count
// zero redirects or the chain would loop. Signed out, "/history" goes straight to the login page,
// without a detour through "/roadmap".
TEST(Redirect, ARedirectToTheVisitedLocationIsNoRedirect) {
    const Resolution resolution = resolveLocation(authOf(Unfinished), profileOf(Unfinished),
                                                  locationOf(RoutePaths::kAddLanguage));
    EXPECT_EQ(resolution.redirects, 0);
    EXPECT_EQ(
        resolveLocation(authOf(SignedOut), profileOf(SignedOut), locationOf(RoutePaths::kHistory))
            .redirects,
        1);
}

TEST(Redirect, AChainLongerThanTheLimitIsAnError) {
    // "/history" needs one redirect to settle: a limit of none refuses it.
    const Resolution refused =
        resolveLocation(authOf(Finished), profileOf(Finished), locationOf(RoutePaths::kHistory), 0);
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_TRUE(refused.error->startsWith(u"Too many redirects"));
    // One redirect leads to "/roadmap", which needs no other, so a chain that uses exactly its
    // limit is accepted.
    const Resolution allowed =
        resolveLocation(authOf(Finished), profileOf(Finished), locationOf(RoutePaths::kHistory), 1);
    EXPECT_FALSE(allowed.error.has_value());
    EXPECT_EQ(allowed.location, locationOf(RoutePaths::kRoadmap));
}

}  // namespace
