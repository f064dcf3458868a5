/*
 * Decides from path and window width which frame a page gets. The route questions all come down to
 * one prefix test that ends at a slash, and the frame choice combines them with fixed width
 * limits.
 */
#include "frame/shell_routes.h"

#include <array>

namespace {

constexpr int kDesktopFrameWidth = 900;
constexpr int kWideContentWidth = 1280;

constexpr std::array<QStringView, 8> kAppRoutes = {
    u"/dashboard",  u"/roadmap",    u"/reading", u"/listening",
    u"/flashcards", u"/vocabulary", u"/tutor",   u"/settings",
};

bool belongsToAny(QStringView path, auto routes) {
    for (QStringView route : routes)
        if (ShellRoutes::belongsTo(path, route)) return true;
    return false;
}

}  // namespace

bool ShellRoutes::belongsTo(QStringView path, QStringView route) {
    if (path == route) return true;
    // The size test comes first so that the index stays in range. The slash keeps "/reading-list"
    // out of "/reading", while "/reading/3" belongs to it.
    return path.size() > route.size() && path.startsWith(route) && path[route.size()] == u'/';
}

bool ShellRoutes::isAppRoute(QStringView path) { return belongsToAny(path, kAppRoutes); }

bool ShellRoutes::isImmersiveRoute(QStringView path) { return belongsTo(path, u"/conversation"); }

bool ShellRoutes::isCollapsedRoute(QStringView path) { return belongsTo(path, u"/reading"); }

ShellRoutes::Layout ShellRoutes::layoutFor(int width, QStringView path) {
    // Tested before the width, so the lesson stays alone on the screen at 600 as at 1600.
    if (isImmersiveRoute(path)) return Layout::Immersive;
    if (width >= kDesktopFrameWidth && isAppRoute(path)) return Layout::Desktop;
    return Layout::Web;
}

bool ShellRoutes::isShellActive(int windowWidth, QStringView path) {
    return windowWidth >= kDesktopFrameWidth && isAppRoute(path);
}

bool ShellRoutes::isWideContent(int windowWidth) { return windowWidth >= kWideContentWidth; }
