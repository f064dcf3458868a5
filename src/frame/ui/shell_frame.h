#pragma once

#include <QUrl>

class QWidget;

// The frame that holds the routed pages. Pages ask which frame they are shown in without
// knowing the shell that assembles it.
class ShellFrame {
public:
    virtual ~ShellFrame() = default;

    // Whether the page that holds context is shown in the desktop frame (the window at least
    // 900 wide and the page's route an app route): pages then leave out their own header and
    // side menu.
    [[nodiscard]] static bool isActive(const QWidget *context);

protected:
    // The location the frame shows, for a widget that is not on a routed page.
    [[nodiscard]] virtual QUrl shownLocation() const = 0;
};

// Whether the window that holds context is wide enough (1280) for the widest content.
namespace WebContentFrame {
[[nodiscard]] bool isActive(const QWidget *context);
}  // namespace WebContentFrame
