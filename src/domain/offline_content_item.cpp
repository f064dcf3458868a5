/*
 * Names the offline content types and download states, and copies, writes, prints and hashes
 * catalogue entries. Two tables pair enum values with their texts, and both directions of lookup
 * search the same table, so a name that is written can be read back. Entries are changed by making
 * a patched copy with copyWith and leaving the original as it was. The JSON carries enum names
 * instead of numbers, so reordering an enum does not alter it.
 */
#include "domain/offline_content_item.h"

#include <QHashFunctions>
#include <array>
#include <utility>

#include "domain/record_text.h"

namespace {

// These texts are what toJson writes and what the lookup by name accepts, so changing one makes
// data written earlier unreadable by that name. A new enum value needs a row here and a larger
// array size.
constexpr std::array<std::pair<OfflineContentType, const char16_t *>, 4> kTypeNames{{
    {OfflineContentType::listening, u"listening"},
    {OfflineContentType::reading, u"reading"},
    {OfflineContentType::vocabularyPack, u"vocabularyPack"},
    {OfflineContentType::roadmapStep, u"roadmapStep"},
}};

constexpr std::array<std::pair<OfflineDownloadStatus, const char16_t *>, 5> kStatusNames{{
    {OfflineDownloadStatus::notDownloaded, u"notDownloaded"},
    {OfflineDownloadStatus::downloading, u"downloading"},
    {OfflineDownloadStatus::downloaded, u"downloaded"},
    {OfflineDownloadStatus::outdated, u"outdated"},
    {OfflineDownloadStatus::failed, u"failed"},
}};

// Searches by value, so rows need not follow the enum's order. A value without a row gives a null
// string, not an error.
template <typename Enum, size_t N>
QString nameOf(const std::array<std::pair<Enum, const char16_t *>, N> &names, Enum value) {
    for (const auto &[candidate, name] : names)
        if (candidate == value) return QString::fromUtf16(name);
    return {};
}

// The reverse search, exact and case-sensitive: "roadmapStep" gives the value and "RoadmapStep"
// gives nothing. Returning no value leaves the choice of a fallback to the caller.
template <typename Enum, size_t N>
std::optional<Enum> valueOf(const std::array<std::pair<Enum, const char16_t *>, N> &names,
                            QStringView text) {
    for (const auto &[candidate, name] : names)
        if (text == QStringView(name)) return candidate;
    return std::nullopt;
}

}  // namespace

QString offlineContentTypeName(OfflineContentType type) { return nameOf(kTypeNames, type); }

QString offlineDownloadStatusName(OfflineDownloadStatus status) {
    return nameOf(kStatusNames, status);
}

std::optional<OfflineContentType> offlineContentTypeFromName(QStringView name) {
    return valueOf(kTypeNames, name);
}

std::optional<OfflineDownloadStatus> offlineDownloadStatusFromName(QStringView name) {
    return valueOf(kStatusNames, name);
}

QString toString(OfflineContentType type) {
    return u"OfflineContentType." + offlineContentTypeName(type);
}

QString toString(OfflineDownloadStatus status) {
    return u"OfflineDownloadStatus." + offlineDownloadStatusName(status);
}

// Starts from a full copy, then lets each patch decide its field from the current value. The
// current values are read from this object and not from the copy, so the order of the lines does
// not matter. A field forgotten here would keep its old value even when a change was given. Fields
// are patched independently: nothing here brings downloadProgress or savedAt into line with a new
// status.
OfflineContentItem OfflineContentItem::copyWith(const Changes &changes) const {
    OfflineContentItem next = *this;
    next.id = changes.id.applyTo(id);
    next.contentId = changes.contentId.applyTo(contentId);
    next.contentType = changes.contentType.applyTo(contentType);
    next.title = changes.title.applyTo(title);
    next.description = changes.description.applyTo(description);
    next.roadmapStepId = changes.roadmapStepId.applyTo(roadmapStepId);
    next.status = changes.status.applyTo(status);
    next.downloadProgress = changes.downloadProgress.applyTo(downloadProgress);
    next.sizeBytes = changes.sizeBytes.applyTo(sizeBytes);
    next.savedAt = changes.savedAt.applyTo(savedAt);
    next.lastAccessedAt = changes.lastAccessedAt.applyTo(lastAccessedAt);
    next.expiresAt = changes.expiresAt.applyTo(expiresAt);
    return next;
}

// The two enums are turned into names first, while the three times go through jsonOf because each
// of them may be absent.
OrderedJson OfflineContentItem::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("contentId"), contentId},
        {QStringLiteral("contentType"), offlineContentTypeName(contentType)},
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), description},
        {QStringLiteral("roadmapStepId"), roadmapStepId},
        {QStringLiteral("status"), offlineDownloadStatusName(status)},
        {QStringLiteral("downloadProgress"), downloadProgress},
        {QStringLiteral("sizeBytes"), sizeBytes},
        {QStringLiteral("savedAt"), jsonOf(savedAt)},
        {QStringLiteral("lastAccessedAt"), jsonOf(lastAccessedAt)},
        {QStringLiteral("expiresAt"), jsonOf(expiresAt)},
    });
}

// The leading :: is needed. Inside this member the plain name toString finds the member itself,
// which hides the free overloads for the enums.
QString OfflineContentItem::toString() const {
    return RecordText(u"OfflineContentItem")
        .field(u"id", id)
        .field(u"contentId", contentId)
        .field(u"contentType", ::toString(contentType))
        .field(u"title", title)
        .field(u"description", description)
        .field(u"roadmapStepId", roadmapStepId)
        .field(u"status", ::toString(status))
        .field(u"downloadProgress", downloadProgress)
        .field(u"sizeBytes", sizeBytes)
        .field(u"savedAt", savedAt)
        .field(u"lastAccessedAt", lastAccessedAt)
        .field(u"expiresAt", expiresAt)
        .toString();
}

// Takes in every field toJson writes, including download progress and last access time, so an
// entry's hash moves as it is downloaded or opened.
size_t qHash(const OfflineContentItem &value, size_t seed) noexcept {
    return qHash(value.toJson().toJsonText(), seed ^ 0x0ff1U);
}
