#pragma once

#include <QString>
#include <QUrl>

// The maker's web pages that the side menu and the footer open, and the support address.
// They are build settings (CMake cache variables VAMU_*_PAGE_URL and VAMU_SUPPORT_EMAIL).
struct FrameLinks {
    QUrl privacyPageUrl;
    QUrl termsPageUrl;
    QUrl imprintPageUrl;
    QUrl supportPageUrl;
    QUrl deleteAccountPageUrl;
    QString supportEmailAddress;

    [[nodiscard]] static FrameLinks fromBuildSettings();
    // "mailto:" + the address + "?subject=Vamu%20support%20request"
    [[nodiscard]] QUrl supportMailUrl() const;

    bool operator==(const FrameLinks &) const = default;
};
