/*
 * Switches between the splash and the home view in a stacked layout, following the gate. The
 * constructor subscribes render to the gate's changes and then calls it once for the view already
 * in force.
 */
#include "app/ui/root_gate_page.h"

#include <QStackedLayout>

#include "app/ui/splash_screen.h"

RootGatePage::RootGatePage(AuthBloc &auth, bool dark, HomeFactory makeHome, TimerSource &timers,
                           QWidget *parent)
    : QWidget(parent), _gate(auth, timers), _dark(dark), _makeHome(std::move(makeHome)) {
    setObjectName(QStringLiteral("rootGate"));
    _views = new QStackedLayout(this);
    connect(&_gate, &RootGate::changed, this, &RootGatePage::render);
    render();
}

QWidget *RootGatePage::currentView() const { return _views->currentWidget(); }

void RootGatePage::render() {
    // Each view is made the first time it shows and kept after that.
    if (_gate.view() == RootGateView::Splash) {
        if (!_splash) {
            _splash = new SplashScreen(_dark, this);
            _splash->setObjectName(QStringLiteral("splashScreen"));
            _views->addWidget(_splash);
        }
        _views->setCurrentWidget(_splash);
        return;
    }
    if (!_home) {
        // The factory runs at most once per page if it returns a widget, and only when the gate
        // first leaves the splash; the layout takes the widget over.
        _home = _makeHome();
        _views->addWidget(_home);
    }
    _views->setCurrentWidget(_home);
}

#include "moc_root_gate_page.cpp"
