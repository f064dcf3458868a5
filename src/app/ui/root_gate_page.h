#pragma once

#include <QWidget>
#include <functional>

#include "frame/router/root_gate.h"

class QStackedLayout;

// The page of "/" and "/home": the splash while the sign-in state settles (or while a
// signed-in learner waits for the redirect), the landing page otherwise.
class RootGatePage final : public QWidget {
    Q_OBJECT
public:
    using HomeFactory = std::function<QWidget *()>;

    RootGatePage(AuthBloc &auth, bool dark, HomeFactory makeHome,
                 TimerSource &timers = QtTimerSource::instance(), QWidget *parent = nullptr);

    [[nodiscard]] RootGateView view() const { return _gate.view(); }
    [[nodiscard]] QWidget *currentView() const;

private:
    void render();

    RootGate _gate;
    bool _dark;
    HomeFactory _makeHome;
    QStackedLayout *_views;
    QWidget *_splash = nullptr;
    QWidget *_home = nullptr;
};
