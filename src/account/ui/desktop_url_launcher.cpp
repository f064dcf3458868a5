/*
 * Hands the URL to Qt's desktop services and returns their result.
 */
#include "account/ui/desktop_url_launcher.h"

#include <QDesktopServices>

bool DesktopUrlLauncher::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }
