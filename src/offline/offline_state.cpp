/*
 * Turns the offline state into text: sizes for the storage line and a one-line dump of the fields.
 */
#include "offline/offline_state.h"

using namespace Qt::StringLiterals;

// Units step by 1024 and end at MB: 1536 gives "1.5 KB" and 5 GB gives "5120.0 MB". One byte below
// a megabyte still takes the KB branch and rounds to "1024.0 KB".
QString OfflineState::formatBytes(qint64 bytes) {
    if (bytes < 1024) return QString::number(bytes) + u" B";
    if (bytes < 1024 * 1024)
        return QString::number(static_cast<double>(bytes) / 1024.0, 'f', 1) + u" KB";
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1) + u" MB";
}

QString OfflineState::formattedMaxStorage() const {
    return QString::number(settings.maxCacheSizeMb) + u" MB";
}

QString OfflineState::toString() const {
    // Items are cut down to id and status to keep the line short; an absent title or error reads
    // "null".
    QStringList items;
    for (const OfflineContentItem &item : cachedItems)
        items.append(item.contentId + u':' + offlineDownloadStatusName(item.status));
    return u"OfflineState(isOnline: " + QVariant(isOnline).toString() + u", isLoading: " +
           QVariant(isLoading).toString() + u", isDownloading: " +
           QVariant(isDownloading).toString() + u", downloadProgress: " +
           QString::number(downloadProgress) + u", currentDownloadTitle: " +
           currentDownloadTitle.value_or(u"null"_s) + u", cachedItems: [" + items.join(u", ") +
           u"], storageUsedBytes: " + QString::number(storageUsedBytes) + u", storagePercent: " +
           QString::number(storagePercent) + u", settings: " + settings.toString() + u", error: " +
           error.value_or(u"null"_s) + u')';
}
