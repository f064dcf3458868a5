/*
 * Checks the catalogue of offline content, which keeps one database row per content id, against a
 * test database and a clock that moves only when a test advances it. Rows normally enter through
 * saveContent, and their save, access and expiry times are then compared with the clock. Rows that
 * the repository would not write itself, such as ones with unknown names or no expiry, are
 * inserted with plain SQL. Many expectations depend on the order of saves and clock steps before
 * them.
 */
#include "data/offline/local_offline_content_repository.h"

#include <gtest/gtest.h>

#include "core/documents_directory.h"
#include "data/database/sqlite.h"
#include "support/fixed_time.h"
#include "support/run_task.h"
#include "support/test_database.h"

using namespace Qt::StringLiterals;

// Kept outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which searches the namespace of the printed type.
void PrintTo(const OfflineContentItem &value, std::ostream *os) {
    *os << value.toString().toStdString();
}

namespace {

class LocalOfflineContentRepositoryTest : public ::testing::Test {
protected:
    // Saves a listening item in which only the id and size vary. Calling it again with the same id
    // updates the existing row.
    void save(const QString &contentId, qint64 size = 0) {
        ASSERT_TRUE(runTask(_catalogue.saveContent({.contentId = contentId,
                                                    .contentType = OfflineContentType::listening,
                                                    .title = u"Market"_s,
                                                    .dataJson = u"{}"_s,
                                                    .sizeBytes = size}))
                        .ok());
    }
    // The outcome wraps an optional in another optional: the outer one is empty when the task
    // failed, the inner one when no row exists. Both flatten to nullopt here, and the EXPECT marks
    // the failure case. ASSERT cannot be used in a function that returns a value.
    std::optional<OfflineContentItem> get(const QString &contentId) {
        auto outcome = runTask(_catalogue.getContent(contentId));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        return outcome.value.value_or(std::nullopt);
    }
    QList<OfflineContentItem> all() { return *runTask(_catalogue.getAllCachedContent()).value; }
    // Reaches the table without going through the repository. The text is copied into the closure,
    // so the task owns its SQL for as long as it runs.
    void execute(const char *sql) {
        const QByteArray text(sql);
        ASSERT_TRUE(runTask(_device.database.run([text](SqliteDatabase &db) {
                        db.execute(text.constData());
                    })).ok());
    }

    TestDatabase _device{u"user-1"_s};
    const DateTime _start = DateTime::local(2024, 5, 1, 10, 0, 0);
    // The clock starts 0.9 seconds past _start, yet the tests expect stored times equal to _start.
    // Times are therefore cut to whole seconds; rounding would give 10:00:01.
    FixedClock _clock{_start.addMicroseconds(900'000)};
    LocalOfflineContentRepository _catalogue{_device.database, _clock};
};

TEST_F(LocalOfflineContentRepositoryTest, ASaveWritesTheWholeRow) {
    ASSERT_TRUE(runTask(_catalogue.saveContent({.contentId = u"rd-1"_s,
                                                .contentType = OfflineContentType::reading,
                                                .title = u"Valencia"_s,
                                                .description = u"A walk"_s,
                                                .roadmapStepId = u"step-2"_s,
                                                .dataJson = u"{\"id\":\"rd-1\"}"_s,
                                                .sizeBytes = 512}))
                    .ok());
    OfflineContentItem expected;
    expected.id = u"1"_s;
    expected.contentId = u"rd-1"_s;
    expected.contentType = OfflineContentType::reading;
    expected.title = u"Valencia"_s;
    expected.description = u"A walk"_s;
    expected.roadmapStepId = u"step-2"_s;
    expected.status = OfflineDownloadStatus::downloaded;
    expected.downloadProgress = 1.0;
    expected.sizeBytes = 512;
    expected.savedAt = _start;
    expected.lastAccessedAt = _start;
    // 604,800 seconds is 7 * 24 * 3600, so a saved item lives for seven days.
    expected.expiresAt = _start.addSeconds(604'800);
    EXPECT_EQ(all(), QList<OfflineContentItem>{expected});
    EXPECT_EQ(*runTask(_catalogue.getTotalStorageUsed()).value, 512);
}

TEST_F(LocalOfflineContentRepositoryTest, SavingAgainKeepsOneRowAndTheFirstSaveTime) {
    save(u"ls-1"_s, 10);
    _clock.advanceSeconds(3600);
    ASSERT_TRUE(runTask(_catalogue.markFailed(u"ls-1"_s)).ok());
    EXPECT_EQ(get(u"ls-1"_s)->status, OfflineDownloadStatus::failed);
    EXPECT_FALSE(*runTask(_catalogue.isContentAvailable(u"ls-1"_s)).value);
    // Saving again repairs the failed row: the status returns to downloaded, the progress to 1.0,
    // and the size becomes 20. The first savedAt is kept, while access and expiry are counted from
    // the second save, 3600 seconds later.
    save(u"ls-1"_s, 20);
    const QList<OfflineContentItem> rows = all();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].savedAt, _start);
    EXPECT_EQ(rows[0].lastAccessedAt, _start.addSeconds(3600));
    EXPECT_EQ(rows[0].expiresAt, _start.addSeconds(3600 + 604'800));
    EXPECT_EQ(rows[0].status, OfflineDownloadStatus::downloaded);
    EXPECT_EQ(rows[0].downloadProgress, 1.0);
    EXPECT_EQ(rows[0].sizeBytes, 20);
}

TEST_F(LocalOfflineContentRepositoryTest, GetContentAnswersTheRowAsReadAndTouchesIt) {
    save(u"ls-1"_s);
    _clock.advanceSeconds(60);
    const auto first = get(u"ls-1"_s);
    ASSERT_TRUE(first.has_value());
    // The first read returns the access time from before it touched the row. The second read sees
    // what the first one wrote, 60 seconds after the start.
    EXPECT_EQ(first->lastAccessedAt, _start);
    EXPECT_EQ(get(u"ls-1"_s)->lastAccessedAt, _start.addSeconds(60));
    EXPECT_EQ(get(u"missing"_s), std::nullopt);
}

// Marking an unknown id as failed succeeds without inserting a placeholder row.
TEST_F(LocalOfflineContentRepositoryTest, MarkFailedWithoutARowCreatesNothing) {
    ASSERT_TRUE(runTask(_catalogue.markFailed(u"ghost"_s)).ok());
    EXPECT_TRUE(all().isEmpty());
    EXPECT_EQ(*runTask(_catalogue.getTotalStorageUsed()).value, 0);
}

TEST_F(LocalOfflineContentRepositoryTest, ExpiryIsStrictlyBeforeNowAndRowsWithoutExpiryStay) {
    save(u"old"_s);
    // Timeline in days: "old" is saved at 0 and expires at 7, "new" is saved at 1 and expires at
    // 8. The steps below bring the clock to exactly day 7 and then one second past it, so only
    // "old" falls due.
    _clock.advanceSeconds(24 * 3600);
    save(u"new"_s);
    // Leaves out the expiry column. The row must survive the cleanup although its saved_at of 0 is
    // far older than the others.
    execute(
        "INSERT INTO local_offline_content_table (content_id, content_type, title, saved_at) "
        "VALUES ('forever', 'roadmapStep', 'Kept', 0)");
    _clock.advanceSeconds(6 * 24 * 3600);  // "old" expires at this very second
    EXPECT_EQ(*runTask(_catalogue.deleteExpiredContent()).value, 0);
    EXPECT_TRUE(*runTask(_catalogue.isContentAvailable(u"old"_s)).value);

    _clock.advanceSeconds(1);
    const auto expired = runTask(_catalogue.getExpiredContent());
    ASSERT_EQ(expired.value->size(), 1);
    EXPECT_EQ(expired.value->at(0).contentId, u"old"_s);
    // Expired but still "downloaded" counts as available until deleted.
    EXPECT_TRUE(*runTask(_catalogue.isContentAvailable(u"old"_s)).value);
    EXPECT_EQ(*runTask(_catalogue.deleteExpiredContent()).value, 1);
    QStringList left;
    for (const OfflineContentItem &item : all()) left.append(item.contentId);
    EXPECT_EQ(left, (QStringList{u"new"_s, u"forever"_s}));
}

TEST_F(LocalOfflineContentRepositoryTest, UnknownNamesFallBack) {
    // Neither 'podcast' nor 'paused' is a known name. Reading the row still works: the type falls
    // back to roadmapStep and the status to notDownloaded, and the omitted progress and expiry
    // read as 0.0 and nullopt.
    execute(
        "INSERT INTO local_offline_content_table (content_id, content_type, title, status, "
        "saved_at) VALUES ('odd', 'podcast', 'Odd', 'paused', 0)");
    const auto item = get(u"odd"_s);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->contentType, OfflineContentType::roadmapStep);
    EXPECT_EQ(item->status, OfflineDownloadStatus::notDownloaded);
    EXPECT_EQ(item->downloadProgress, 0.0);
    EXPECT_EQ(item->expiresAt, std::nullopt);
}

TEST_F(LocalOfflineContentRepositoryTest, DeleteOneSizeAndClearAll) {
    save(u"a"_s, 100);
    save(u"b"_s, 250);
    EXPECT_EQ(*runTask(_catalogue.getTotalStorageUsed()).value, 350);
    ASSERT_TRUE(runTask(_catalogue.deleteContent(u"a"_s)).ok());
    // The repeat is deliberate: deleting an id that is already gone succeeds and leaves the total
    // at 250.
    ASSERT_TRUE(runTask(_catalogue.deleteContent(u"a"_s)).ok());
    EXPECT_EQ(*runTask(_catalogue.getTotalStorageUsed()).value, 250);
    ASSERT_TRUE(runTask(_catalogue.clearAll()).ok());
    EXPECT_TRUE(all().isEmpty());
    EXPECT_EQ(*runTask(_catalogue.getTotalStorageUsed()).value, 0);
}

TEST_F(LocalOfflineContentRepositoryTest, ContentIdsAreBoundNeverSpliced) {
    // The quote would end the string literal if the id were pasted into the SQL. Reading the same
    // id back and still finding one row shows that it travels as a plain value and that the table
    // exists.
    const QString hostile = u"x'); DROP TABLE local_offline_content_table; --"_s;
    save(hostile, 5);
    EXPECT_EQ(get(hostile)->contentId, hostile);
    EXPECT_EQ(all().size(), 1);
}

}  // namespace
