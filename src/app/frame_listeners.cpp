/*
 * Turns streams of states into single events by comparing each new state with the one before it.
 * Both handlers store the new state before they act or return, so the next signal is compared with
 * the right one.
 */
#include "app/frame_listeners.h"

#include "frame/router/app_router.h"
#include "frame/state/active_languages_cubit.h"
#include "settings/quota/quota_cubit.h"

// Starting from the current states means that a learner already signed in, or a quota already
// exhausted, triggers nothing at construction.
FrameListeners::FrameListeners(AuthBloc &auth, ActiveLanguagesCubit &activeLanguages,
                               QuotaCubit &quota, AppRouter &router, QObject *parent)
    : QObject(parent),
      _activeLanguages(activeLanguages),
      _quota(quota),
      _router(router),
      _previousAuth(auth.state()),
      _previousQuota(quota.state()) {
    connect(&auth, &AuthBloc::stateChanged, this, &FrameListeners::onAuthState);
    connect(&quota, &QuotaCubit::stateChanged, this, &FrameListeners::onQuota);
}

bool FrameListeners::isExhausted(const std::optional<QuotaStatus> &status) {
    // No status counts as not exhausted, so a first reading that is already exceeded does trigger
    // the push.
    return status && status->isExceeded();
}

void FrameListeners::onAuthState(const AuthState &state) {
    const bool signedIn = std::holds_alternative<AuthAuthenticated>(state) &&
                          !std::holds_alternative<AuthAuthenticated>(_previousAuth);
    _previousAuth = state;
    if (!signedIn) return;
    _activeLanguages.loadFromRoadmaps();
    _quota.refresh();
}

void FrameListeners::onQuota(const std::optional<QuotaStatus> &status) {
    const bool becameExhausted = isExhausted(status) && !isExhausted(_previousQuota);
    _previousQuota = status;
    if (!becameExhausted) return;
    const QUrl location = _router.location();
    // The limit page is matched by its exact path, the tutor by prefix, so locations below the
    // tutor's are left alone too.
    if (AppLocation::path(location) == RoutePaths::kLimitReached ||
        AppLocation::text(location).startsWith(RoutePaths::kTutor))
        return;
    _router.push(locationOf(RoutePaths::kLimitReached));
}

#include "moc_frame_listeners.cpp"
