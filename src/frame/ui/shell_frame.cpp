/*
 * Decides a widget's layout from its top-level window's width and, for the shell, also from the
 * route it is on.
 */
#include "frame/ui/shell_frame.h"

#include <QWidget>

#include "frame/router/app_location.h"
#include "frame/shell_routes.h"
#include "frame/ui/navigation_host.h"

bool ShellFrame::isActive(const QWidget *context) {
    if (!context) return false;
    const int width = context->window()->width();
    if (const std::optional<QUrl> location = NavigationHost::routeLocationOf(context))
        return ShellRoutes::isShellActive(width, AppLocation::path(*location));
    // Off a routed page, the nearest enclosing frame supplies the location; the walk starts at the
    // widget itself, and no frame means inactive.
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (const auto *shell = dynamic_cast<const ShellFrame *>(w))
            return ShellRoutes::isShellActive(width, AppLocation::path(shell->shownLocation()));
    }
    return false;
}

bool WebContentFrame::isActive(const QWidget *context) {
    return context && ShellRoutes::isWideContent(context->window()->width());
}
