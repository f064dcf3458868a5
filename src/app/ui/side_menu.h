#pragma once

#include <QWidget>

#include "app/ui/frame_services.h"

class WindowOverlay;

// The end drawer of the landing page, the dashboard and the settings page: the title row and,
// in a window narrower than 850, the learning languages, the account links, the theme and the
// interface language; always the legal and support links, which open in the system browser.
class SideMenu final : public QWidget {
    Q_OBJECT
public:
    SideMenu(FrameServices services, int windowWidth, QWidget *parent = nullptr);

    // Opens the side menu as a drawer from the trailing edge of context's window.
    static WindowOverlay *open(QWidget *context, FrameServices services);

    [[nodiscard]] bool showsAccountRows() const { return _accountRows; }

private:
    // Builds the content in the interface language in force.
    void rebuild();
    void closeDrawer();
    void openExternal(const QUrl &address);

    FrameServices _services;
    bool _accountRows;
    QWidget *_content = nullptr;
};
