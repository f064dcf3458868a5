#pragma once

#include <QUrl>

// Opens an address in the system browser. The program's implementation uses the desktop
// services of the GUI layer; tests follow the address themselves.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when no browser could be asked to open it.
    [[nodiscard]] virtual bool openUrl(const QUrl &url) = 0;
};
