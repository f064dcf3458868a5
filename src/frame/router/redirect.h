#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "account/auth_bloc.h"
#include "account/user_profile_state.h"

// The global redirect, a pure function of the sign-in state, the learner profile and the
// location: nothing while sign-in is undecided; signed-out visitors stay on the public
// pages (root, welcome, the sign-in pages, the guest tutor) and go to "/login" from the
// others; a signed-in learner whose profile has loaded goes from the public pages to
// "/dashboard" (or "/add-language" while onboarding is unfinished), and from every other
// page but the guest tutor to "/add-language" while onboarding is unfinished. The former
// "/onboarding" path is rewritten first. Nothing means "stay".
[[nodiscard]] std::optional<QUrl> redirectFor(const AuthState &auth,
                                              const UserProfileState &profile,
                                              const QUrl &location);

// The redirect of the former "/onboarding" path: the welcome page (keeping "target", or else
// "lang") for visitors; the dashboard or "/add-language" for signed-in learners.
[[nodiscard]] std::optional<QUrl> onboardingRedirect(const AuthState &auth,
                                                     const UserProfileState &profile,
                                                     const QUrl &location);

// Where a navigation lands: the global redirect and then the route's own redirect, again
// and again until neither moves, at most kRedirectLimit times. A redirect to the location
// being visited is no redirect.
struct Resolution {
    QUrl location;
    // Set when the chain was longer than the limit; the location is then the last one tried.
    std::optional<QString> error;
    int redirects = 0;

    bool operator==(const Resolution &) const = default;
};

inline constexpr int kRedirectLimit = 5;

[[nodiscard]] Resolution resolveLocation(const AuthState &auth, const UserProfileState &profile,
                                         const QUrl &location, int limit = kRedirectLimit);
