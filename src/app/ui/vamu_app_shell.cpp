/*
 * Puts the sidebar and the page area side by side in one row and decides from the window width and
 * the current path whether the sidebar shows. Route changes, sidebar state changes and resizes all
 * lead to the same rebuild, which stores the layout that painting later reads. A theme change
 * needs only a repaint.
 */
#include "app/ui/vamu_app_shell.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>

#include "app/ui/vamu_sidebar.h"
#include "core/slot_guard.h"
#include "frame/router/app_router.h"
#include "frame/state/sidebar_cubit.h"
#include "frame/ui/navigation_host.h"
#include "ui/gradient_background.h"
#include "ui/snack_bar.h"
#include "ui/style/theme.h"

using namespace Qt::StringLiterals;

VamuAppShell::VamuAppShell(FrameServices services, QWidget *child, QWidget *parent)
    : QWidget(parent), _services(services) {
    setObjectName(u"vamuAppShell"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _sidebar = new VamuSidebar(services, this);
    // Hidden until the first rebuild has chosen a layout.
    _sidebar->hide();
    row->addWidget(_sidebar);
    _pageArea = new QWidget(this);
    _pageArea->setObjectName(u"shellPageArea"_s);
    auto *pageLayout = new QHBoxLayout(_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(child);
    row->addWidget(_pageArea, 1);
    SnackBarHost::install(_pageArea);
    connect(&services.router, &AppRouter::stackChanged, this, &VamuAppShell::rebuild);
    connect(&services.sidebar, &SidebarCubit::stateChanged, this, &VamuAppShell::rebuild);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    // The signals report only later changes, so the starting state is applied here.
    rebuild();
}

QUrl VamuAppShell::shownLocation() const { return _services.router.location(); }

void VamuAppShell::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    rebuild();
}

void VamuAppShell::rebuild() {
    guardSlot(u"Shell", [&] {
        const QString path = AppLocation::path(_services.router.location());
        _layout = ShellRoutes::layoutFor(width(), path);
        const bool desktop = _layout == ShellRoutes::Layout::Desktop;
        if (desktop) {
            // A collapsed route keeps the stored choice as it is and hides the toggle.
            const bool collapsedRoute = ShellRoutes::isCollapsedRoute(path);
            // On a collapsed route the result is collapsed without a toggle, whatever the stored
            // state; elsewhere the stored state decides and the toggle shows. Configuring comes
            // before showing.
            _sidebar->configure(path, collapsedRoute || _services.sidebar.state(), !collapsedRoute);
        }
        _sidebar->setVisible(desktop);
        // The gradient depends on the layout, so a new layout must be repainted.
        update();
    });
}

void VamuAppShell::paintEvent(QPaintEvent *event) {
    if (_layout != ShellRoutes::Layout::Desktop) return;
    QPainter painter(this);
    paintGradient(painter, Theme::colors().backgroundGradient, rect(), event->rect());
}

#include "moc_vamu_app_shell.cpp"
