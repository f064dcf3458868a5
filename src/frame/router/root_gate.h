#pragma once

#include <QObject>
#include <chrono>
#include <memory>

#include "account/auth_bloc.h"
#include "core/timer_source.h"

enum class RootGateView { Splash, Home };

// The splash while a signed-in learner waits for the redirect or while the sign-in state
// is still undecided (until the time-out); the landing page otherwise.
[[nodiscard]] RootGateView rootGateView(const AuthState &auth, bool timedOut);

// What the root path shows. Opened while the sign-in state is undecided, it waits at most
// kSplashLimit for it before showing the landing page anyway.
class RootGate final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSplashLimit{1200};

    explicit RootGate(AuthBloc &auth, TimerSource &timers = QtTimerSource::instance(),
                      QObject *parent = nullptr);

    [[nodiscard]] RootGateView view() const { return rootGateView(_auth.state(), _timedOut); }
    [[nodiscard]] bool isWaiting() const { return _timer != nullptr; }

Q_SIGNALS:
    // After every sign-in state and at the time-out; the view may be unchanged.
    void changed();

private:
    AuthBloc &_auth;
    std::unique_ptr<ScheduledCall> _timer;
    bool _timedOut = false;
};
