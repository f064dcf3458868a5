/*
 * Declares the offline preferences as a plain value with usable defaults, changed by taking a
 * patched copy.
 */
#pragma once

#include <QString>

#include "core/ordered_json.h"
#include "core/patch.h"

// The learner's offline preferences; kept in memory only.
struct OfflineSettings {
    qint64 autoPreloadLessons = 5;
    qint64 maxCacheSizeMb = 100;
    qint64 contentExpiryDays = 7;
    bool wifiOnlyDownloads = true;
    bool showOfflineIndicator = true;

    // Mirrors the preferences field by field; copyWith must apply each patch added here, or the
    // change is lost without an error.
    struct Changes {
        Patch<qint64> autoPreloadLessons;
        Patch<qint64> maxCacheSizeMb;
        Patch<qint64> contentExpiryDays;
        Patch<bool> wifiOnlyDownloads;
        Patch<bool> showOfflineIndicator;
    };
    [[nodiscard]] OfflineSettings copyWith(const Changes &changes) const;

    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const OfflineSettings &) const = default;
};

[[nodiscard]] size_t qHash(const OfflineSettings &value, size_t seed = 0) noexcept;
