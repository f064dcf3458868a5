/*
 * Decides where a location leads for a given sign-in and profile state, without side effects.
 * resolveLocation() drives the rest: at each step it asks the global rule first and the route's
 * own rule only if the global one does not move, then starts over from the new location. Rules
 * return nothing to stay, which is also how undecided sign-in and a loading profile are held in
 * place until a later call with newer state.
 */
#include "frame/router/redirect.h"

#include "frame/router/routes.h"

using namespace Qt::StringLiterals;

namespace {

bool isAuthPage(const QString &path) {
    return path == RoutePaths::kLogin || path == RoutePaths::kSignup ||
           path == RoutePaths::kSignupEmail || path == RoutePaths::kForgotPassword ||
           path == RoutePaths::kVerifyEmail;
}

bool isRootPage(const QString &path) {
    return path == RoutePaths::kRoot || path == RoutePaths::kHome;
}

// Leaves the query out, so "/login?source=x" still counts as "/login".
QString matchedPath(const QUrl &location) { return AppLocation::path(location); }

// The route's own redirect, after the global one.
std::optional<QUrl> routeRedirect(const AuthState &auth, const UserProfileState &profile,
                                  const QUrl &location) {
    const QString path = matchedPath(location);
    if (path == RoutePaths::kHistory || path == RoutePaths::kScenarios)
        return locationOf(RoutePaths::kRoadmap);
    // Reached while sign-in is undecided, when redirectFor() returns nothing before its own check
    // of this path; the location then goes to the welcome page.
    if (path == RoutePaths::kOnboarding) return onboardingRedirect(auth, profile, location);
    return std::nullopt;
}

QUrl finishedOrAddLanguage(const UserProfileState &profile) {
    return locationOf(profile.hasCompletedOnboarding() ? RoutePaths::kDashboard
                                                       : RoutePaths::kAddLanguage);
}

}  // namespace

std::optional<QUrl> onboardingRedirect(const AuthState &auth, const UserProfileState &profile,
                                       const QUrl &location) {
    if (!std::holds_alternative<AuthAuthenticated>(auth)) {
        std::optional<QString> target = AppLocation::query(location, u"target");
        // "lang" is read only when "target" is missing. An empty "target" blocks it and is then
        // dropped, so "?target=&lang=de" leads to plain "/welcome".
        if (!target) target = AppLocation::query(location, u"lang");
        if (target && target->isEmpty()) target.reset();
        return WelcomeArgs{target}.toLocation();
    }
    if (profile.isLoading) return std::nullopt;
    return finishedOrAddLanguage(profile);
}

std::optional<QUrl> redirectFor(const AuthState &auth, const UserProfileState &profile,
                                const QUrl &location) {
    if (std::holds_alternative<AuthUnknown>(auth)) return std::nullopt;
    const bool signedIn = std::holds_alternative<AuthAuthenticated>(auth);
    const QString path = matchedPath(location);
    const bool authPage = isAuthPage(path);
    const bool rootPage = isRootPage(path);
    const bool welcomePage = path == RoutePaths::kWelcome;
    const bool guestTutor =
        path == RoutePaths::kTutor && AppLocation::query(location, u"guest") == u"1"_s;
    const bool isPublic = authPage || rootPage || welcomePage || guestTutor;

    // Must come before the signed-out check, which would send visitors to "/login" instead of the
    // welcome page.
    if (path == RoutePaths::kOnboarding) return onboardingRedirect(auth, profile, location);
    if (!signedIn) {
        if (isPublic) return std::nullopt;
        return locationOf(RoutePaths::kLogin);
    }
    if (profile.isLoading) return std::nullopt;
    // The guest tutor is public but left out here, so a signed-in learner can stay on it.
    if (authPage || rootPage || welcomePage) return finishedOrAddLanguage(profile);
    // Also answers "/add-language" for that page itself; resolveLocation() takes the equal
    // location as staying.
    if (!profile.hasCompletedOnboarding() && !guestTutor)
        return locationOf(RoutePaths::kAddLanguage);
    return std::nullopt;
}

// For a signed-in learner with onboarding finished, "/history" passes the global rule, its route
// moves it to "/roadmap", and the next round finds nothing: one redirect.
Resolution resolveLocation(const AuthState &auth, const UserProfileState &profile,
                           const QUrl &location, int limit) {
    Resolution resolution{location, std::nullopt, 0};
    for (;;) {
        std::optional<QUrl> next = redirectFor(auth, profile, resolution.location);
        if (!next || *next == resolution.location)
            next = routeRedirect(auth, profile, resolution.location);
        if (!next || *next == resolution.location) return resolution;
        // Checked before moving, so exactly `limit` moves are allowed; with 5, the sixth sets the
        // error.
        if (resolution.redirects == limit) {
            resolution.error = u"Too many redirects (more than " + QString::number(limit) +
                               u") at " + AppLocation::text(resolution.location);
            return resolution;
        }
        resolution.location = *next;
        ++resolution.redirects;
    }
}
