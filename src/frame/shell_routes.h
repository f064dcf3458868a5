#pragma once

#include <QStringView>

// Which frame a location is shown in. Paths are compared without their query: a path belongs
// to a route when it equals it or continues it after a "/".
namespace ShellRoutes {

enum class Layout {
    Immersive,  // the page alone (the lesson)
    Desktop,    // the sidebar beside the page
    Web,        // the page holds its own header and side menu
};

// Also what makes a sidebar destination active; as the path has no query, a destination with
// one ("/flashcards?mode=cram") never is.
[[nodiscard]] bool belongsTo(QStringView path, QStringView route);
// "/dashboard", "/roadmap", "/reading", "/listening", "/flashcards", "/vocabulary", "/tutor",
// "/settings" and every path below them.
[[nodiscard]] bool isAppRoute(QStringView path);
// The lesson: "/conversation" and below.
[[nodiscard]] bool isImmersiveRoute(QStringView path);
// Where the sidebar is always the narrow rail: "/reading" and below.
[[nodiscard]] bool isCollapsedRoute(QStringView path);

// The frame for a shell `width` logical pixels wide showing `path`.
[[nodiscard]] Layout layoutFor(int width, QStringView path);
// The desktop frame's test that pages ask: at least 900 wide and an app route.
[[nodiscard]] bool isShellActive(int windowWidth, QStringView path);
// Room for the widest content: at least 1280 wide.
[[nodiscard]] bool isWideContent(int windowWidth);

}  // namespace ShellRoutes
