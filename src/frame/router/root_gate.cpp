/*
 * Picks the splash or the landing page from the sign-in state and a one-shot timer. The timer
 * starts only if sign-in is undecided at construction; once it has fired, an undecided state shows
 * the landing page.
 */
#include "frame/router/root_gate.h"

RootGateView rootGateView(const AuthState &auth, bool timedOut) {
    if (std::holds_alternative<AuthAuthenticated>(auth)) return RootGateView::Splash;
    if (std::holds_alternative<AuthUnknown>(auth) && !timedOut) return RootGateView::Splash;
    return RootGateView::Home;
}

RootGate::RootGate(AuthBloc &auth, TimerSource &timers, QObject *parent)
    : QObject(parent), _auth(auth) {
    if (std::holds_alternative<AuthUnknown>(auth.state())) {
        _timer = timers.callAfter(kSplashLimit, [this] {
            // Cleared before the signal, so listeners already find isWaiting() false.
            _timer.reset();
            _timedOut = true;
            Q_EMIT changed();
        });
    }
    connect(&auth, &AuthBloc::stateChanged, this, &RootGate::changed);
}

#include "moc_root_gate.cpp"
