#pragma once

#include <QWidget>

#include "app/ui/frame_services.h"
#include "frame/shell_routes.h"
#include "frame/ui/shell_frame.h"

class VamuSidebar;

// Holds every routed page. On app routes in a window at least 900 wide it is the desktop
// frame: the theme's background with the sidebar beside the page. The lesson shows the page
// alone; everything else is the web frame, where the page draws its own header and side menu.
class VamuAppShell final : public QWidget, public ShellFrame {
    Q_OBJECT
public:
    VamuAppShell(FrameServices services, QWidget *child, QWidget *parent = nullptr);

    [[nodiscard]] ShellRoutes::Layout layout() const { return _layout; }
    [[nodiscard]] VamuSidebar *sidebar() const { return _sidebar; }
    // Where the page and its snack bars live.
    [[nodiscard]] QWidget *pageArea() const { return _pageArea; }

protected:
    [[nodiscard]] QUrl shownLocation() const override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    FrameServices _services;
    VamuSidebar *_sidebar;
    QWidget *_pageArea;
    ShellRoutes::Layout _layout = ShellRoutes::Layout::Web;
};
