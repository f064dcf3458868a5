/*
 * Declares a UrlLauncher that opens URLs through the desktop environment.
 */
#pragma once

#include "core/url_launcher.h"

class DesktopUrlLauncher final : public UrlLauncher {
public:
    [[nodiscard]] bool openUrl(const QUrl &url) override;
};
