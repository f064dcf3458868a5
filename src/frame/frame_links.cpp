#include "frame/frame_links.h"

#include "frame/build_settings.h"

FrameLinks FrameLinks::fromBuildSettings() {
    return {
        .privacyPageUrl = QUrl(QStringLiteral(VAMU_PRIVACY_PAGE_URL)),
        .termsPageUrl = QUrl(QStringLiteral(VAMU_TERMS_PAGE_URL)),
        .imprintPageUrl = QUrl(QStringLiteral(VAMU_IMPRINT_PAGE_URL)),
        .supportPageUrl = QUrl(QStringLiteral(VAMU_SUPPORT_PAGE_URL)),
        .deleteAccountPageUrl = QUrl(QStringLiteral(VAMU_DELETE_ACCOUNT_PAGE_URL)),
        .supportEmailAddress = QStringLiteral(VAMU_SUPPORT_EMAIL),
    };
}

QUrl FrameLinks::supportMailUrl() const {
    // The address goes in as the path of the mail link, so it cannot add query values.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(supportEmailAddress);
    url.setQuery(QStringLiteral("subject=Vamu%20support%20request"), QUrl::StrictMode);
    return url;
}
