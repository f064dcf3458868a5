/*
 * Checks the written JSON, text forms, copying and equality of the offline records, and the name
 * lookups of their two enums. The records are built in code, not read from JSON. copyWith takes a
 * set of changes: set replaces a field, clear empties an optional one, and a field that is not
 * named keeps its value.
 */
#include <gtest/gtest.h>

#include "domain/offline_content_item.h"
#include "domain/offline_settings.h"

using namespace Qt::StringLiterals;

namespace {

TEST(OfflineContentItemTest, AbsentOptionalFieldsWriteNull) {
    OfflineContentItem item;
    item.id = u"7"_s;
    item.contentId = u"ls-1"_s;
    item.contentType = OfflineContentType::listening;
    item.title = u"Market"_s;
    item.status = OfflineDownloadStatus::downloaded;
    item.downloadProgress = 1.0;
    item.sizeBytes = 2048;
    // The whole text is compared, so field order, the null for each unset field and the decimal
    // point in 1.0 are all pinned.
    EXPECT_EQ(item.toJson().toJsonText(),
              R"({"id":"7","contentId":"ls-1","contentType":"listening","title":"Market",)"
              R"("description":null,"roadmapStepId":null,"status":"downloaded",)"
              R"("downloadProgress":1.0,"sizeBytes":2048,"savedAt":null,"lastAccessedAt":null,)"
              R"("expiresAt":null})");
    EXPECT_TRUE(item.toString().startsWith(
        u"OfflineContentItem(id: 7, contentId: ls-1, contentType: OfflineContentType.listening, "_s));
}

TEST(OfflineContentItemTest, TimesKeepTheirKindAndCopyWithClears) {
    OfflineContentItem item;
    // A UTC time is written with a final Z and a local one without it. The local text repeats the
    // given clock time, so the expected value does not depend on the machine's time zone.
    item.savedAt = DateTime::utc(2024, 5, 1, 10);
    item.expiresAt = DateTime::local(2024, 5, 8, 10);
    const QByteArray text = item.toJson().toJsonText();
    EXPECT_TRUE(text.contains(R"("savedAt":"2024-05-01T10:00:00.000Z")"));
    EXPECT_TRUE(text.contains(R"("expiresAt":"2024-05-08T10:00:00.000")"));
    // C++ requires designated initialisers in declaration order, so status has to come before
    // expiresAt here.
    const OfflineContentItem cleared =
        item.copyWith({.status = set(OfflineDownloadStatus::failed), .expiresAt = clear});
    EXPECT_EQ(cleared.status, OfflineDownloadStatus::failed);
    EXPECT_EQ(cleared.expiresAt, std::nullopt);
    EXPECT_EQ(cleared.savedAt, item.savedAt);
    EXPECT_NE(cleared, item);
}

// The enum values are listed by hand, so a new one is tested only after it is added to these
// loops.
TEST(OfflineContentItemTest, EnumNamesRoundTripAndUnknownNamesGiveNothing) {
    for (auto type : {OfflineContentType::listening, OfflineContentType::reading,
                      OfflineContentType::vocabularyPack, OfflineContentType::roadmapStep})
        EXPECT_EQ(offlineContentTypeFromName(offlineContentTypeName(type)), type);
    for (auto status : {OfflineDownloadStatus::notDownloaded, OfflineDownloadStatus::downloading,
                        OfflineDownloadStatus::downloaded, OfflineDownloadStatus::outdated,
                        OfflineDownloadStatus::failed})
        EXPECT_EQ(offlineDownloadStatusFromName(offlineDownloadStatusName(status)), status);
    // Lookup is case-sensitive: "Listening" is not the name "listening" and gives nothing.
    EXPECT_EQ(offlineContentTypeFromName(u"Listening"), std::nullopt);
    EXPECT_EQ(offlineDownloadStatusFromName(u""), std::nullopt);
    EXPECT_EQ(toString(OfflineDownloadStatus::outdated), u"OfflineDownloadStatus.outdated"_s);
}

TEST(OfflineSettingsTest, DefaultsAndEquality) {
    const OfflineSettings settings;
    EXPECT_EQ(settings.toJson().toJsonText(),
              R"({"autoPreloadLessons":5,"maxCacheSizeMb":100,"contentExpiryDays":7,)"
              R"("wifiOnlyDownloads":true,"showOfflineIndicator":true})");
    EXPECT_TRUE(settings.toString().startsWith(u"OfflineSettings(autoPreloadLessons: 5, "_s));
    const OfflineSettings cellular = settings.copyWith({.wifiOnlyDownloads = set(false)});
    EXPECT_NE(cellular, settings);
    // Setting the flag back must restore equality, which shows that copyWith left the other
    // settings alone.
    EXPECT_EQ(cellular.copyWith({.wifiOnlyDownloads = set(true)}), settings);
    EXPECT_EQ(qHash(settings), qHash(OfflineSettings{}));
}

}  // namespace
