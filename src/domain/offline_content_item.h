/*
 * Declares the offline catalogue entry, its two enums and the conversions between enum values and
 * text. An entry is a plain value: it is changed through copyWith, compared field by field and
 * hashed from its JSON.
 */
#pragma once

#include <QString>
#include <optional>

#include "core/date_time.h"
#include "core/ordered_json.h"
#include "core/patch.h"

// Kinds of content saved for offline use; the stored text is the value's name.
enum class OfflineContentType { listening, reading, vocabularyPack, roadmapStep };

// The state of an entry's local copy; the names double as the stored text, as with the content
// types.
enum class OfflineDownloadStatus { notDownloaded, downloading, downloaded, outdated, failed };

[[nodiscard]] QString offlineContentTypeName(OfflineContentType type);
[[nodiscard]] QString offlineDownloadStatusName(OfflineDownloadStatus status);
// The first value whose name equals the text, or nothing.
[[nodiscard]] std::optional<OfflineContentType> offlineContentTypeFromName(QStringView name);
[[nodiscard]] std::optional<OfflineDownloadStatus> offlineDownloadStatusFromName(QStringView name);
// "OfflineContentType.listening", "OfflineDownloadStatus.failed".
[[nodiscard]] QString toString(OfflineContentType type);
[[nodiscard]] QString toString(OfflineDownloadStatus status);

// One entry of the offline catalogue.
struct OfflineContentItem {
    QString id;
    QString contentId;
    // A default-made entry is a roadmap step that has not been downloaded, so set the type
    // explicitly for anything else.
    OfflineContentType contentType = OfflineContentType::roadmapStep;
    QString title;
    std::optional<QString> description;
    std::optional<QString> roadmapStepId;
    OfflineDownloadStatus status = OfflineDownloadStatus::notDownloaded;
    double downloadProgress = 0.0;
    qint64 sizeBytes = 0;
    // The three times are unset until someone fills them in; no default is derived from the
    // current time.
    std::optional<DateTime> savedAt;
    std::optional<DateTime> lastAccessedAt;
    std::optional<DateTime> expiresAt;

    // One patch for each field of the entry, under the same name. Patches hold the plain type even
    // where the entry's field is optional, as with description. A new field belongs in the entry,
    // here and in copyWith.
    struct Changes {
        Patch<QString> id;
        Patch<QString> contentId;
        Patch<OfflineContentType> contentType;
        Patch<QString> title;
        Patch<QString> description;
        Patch<QString> roadmapStepId;
        Patch<OfflineDownloadStatus> status;
        Patch<double> downloadProgress;
        Patch<qint64> sizeBytes;
        Patch<DateTime> savedAt;
        Patch<DateTime> lastAccessedAt;
        Patch<DateTime> expiresAt;
    };
    // Leaves this object untouched, so a dropped result loses the change; hence the nodiscard.
    [[nodiscard]] OfflineContentItem copyWith(const Changes &changes) const;

    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    // Compares all fields, so two copies of one entry with different progress are not equal.
    // Compare id to ask whether they are the same entry.
    bool operator==(const OfflineContentItem &) const = default;
};

[[nodiscard]] size_t qHash(const OfflineContentItem &value, size_t seed = 0) noexcept;
