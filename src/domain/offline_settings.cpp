/*
 * Copies, writes, prints and hashes the offline preferences, each as a plain list of the same five
 * fields. A new preference has to be added to every one of these functions except the hash, which
 * follows toJson.
 */
#include "domain/offline_settings.h"

#include <QHashFunctions>

#include "domain/record_text.h"

// Each patch is applied to the current value and the result is returned as a new object. No range
// check is made here, so limits on cache size or expiry days are up to the caller.
OfflineSettings OfflineSettings::copyWith(const Changes &changes) const {
    OfflineSettings next = *this;
    next.autoPreloadLessons = changes.autoPreloadLessons.applyTo(autoPreloadLessons);
    next.maxCacheSizeMb = changes.maxCacheSizeMb.applyTo(maxCacheSizeMb);
    next.contentExpiryDays = changes.contentExpiryDays.applyTo(contentExpiryDays);
    next.wifiOnlyDownloads = changes.wifiOnlyDownloads.applyTo(wifiOnlyDownloads);
    next.showOfflineIndicator = changes.showOfflineIndicator.applyTo(showOfflineIndicator);
    return next;
}

// Values are written as plain numbers and booleans; the units, megabytes and days, appear only in
// the key names.
OrderedJson OfflineSettings::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("autoPreloadLessons"), autoPreloadLessons},
        {QStringLiteral("maxCacheSizeMb"), maxCacheSizeMb},
        {QStringLiteral("contentExpiryDays"), contentExpiryDays},
        {QStringLiteral("wifiOnlyDownloads"), wifiOnlyDownloads},
        {QStringLiteral("showOfflineIndicator"), showOfflineIndicator},
    });
}

QString OfflineSettings::toString() const {
    return RecordText(u"OfflineSettings")
        .field(u"autoPreloadLessons", autoPreloadLessons)
        .field(u"maxCacheSizeMb", maxCacheSizeMb)
        .field(u"contentExpiryDays", contentExpiryDays)
        .field(u"wifiOnlyDownloads", wifiOnlyDownloads)
        .field(u"showOfflineIndicator", showOfflineIndicator)
        .toString();
}

// Built on toJson, so a preference left out there would compare as different yet hash the same.
size_t qHash(const OfflineSettings &value, size_t seed) noexcept {
    return qHash(value.toJson().toJsonText(), seed ^ 0x05e7U);
}
