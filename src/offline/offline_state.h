#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "domain/offline_content_item.h"
#include "domain/offline_settings.h"

// The offline downloads as the application shows them: the connection, the catalogue, the
// storage figures and the download under way.
struct OfflineState {
    bool isOnline = true;
    // The catalogue is being read or cleared.
    bool isLoading = false;
    // A download or preload is running.
    bool isDownloading = false;
    double downloadProgress = 0.0;
    // The step being downloaded; "Preparing..." before the first report.
    std::optional<QString> currentDownloadTitle;
    QList<OfflineContentItem> cachedItems;
    qint64 storageUsedBytes = 0;
    double storagePercent = 0.0;
    OfflineSettings settings;
    // The text of the last failure; every change that sets none clears it.
    std::optional<QString> error;

    // "1023 B", "1.5 KB", "1.0 MB".
    [[nodiscard]] static QString formatBytes(qint64 bytes);
    [[nodiscard]] QString formattedStorageUsed() const { return formatBytes(storageUsedBytes); }
    // The budget shown beside it: "100 MB" by default.
    [[nodiscard]] QString formattedMaxStorage() const;
    // The storage bar turns to its warning colour above this percentage.
    static constexpr double kWarningPercent = 80.0;
    [[nodiscard]] bool storageNearlyFull() const { return storagePercent > kWarningPercent; }

    [[nodiscard]] QString toString() const;
    bool operator==(const OfflineState &) const = default;
};
