#pragma once

#include <QWidget>

#include "app/shell_routes.h"
#include "app/ui/frame_services.h"

class VamuSidebar;

// Holds every routed page. On app routes in a window at least 900 wide it is the desktop
// frame: the theme's background with the sidebar beside the page. The lesson shows the page
// alone; everything else is the web frame, where the page draws its own header and side menu.
class VamuAppShell final : public QWidget {
    Q_OBJECT
public:
    VamuAppShell(FrameServices services, QWidget *child, QWidget *parent = nullptr);

    // Whether the page that holds context is shown in the desktop frame (the window at least
    // 900 wide and the page's route an app route): pages then leave out their own header and
    // side menu.
    [[nodiscard]] static bool isActive(const QWidget *context);

    [[nodiscard]] ShellRoutes::Layout layout() const { return _layout; }
    [[nodiscard]] VamuSidebar *sidebar() const { return _sidebar; }
    // Where the page and its snack bars live.
    [[nodiscard]] QWidget *pageArea() const { return _pageArea; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    FrameServices _services;
    VamuSidebar *_sidebar;
    QWidget *_pageArea;
    ShellRoutes::Layout _layout = ShellRoutes::Layout::Web;
};

// Whether the window that holds context is wide enough (1280) for the widest content.
namespace WebContentFrame {
[[nodiscard]] bool isActive(const QWidget *context);
}  // namespace WebContentFrame
