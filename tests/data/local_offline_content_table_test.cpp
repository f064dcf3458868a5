/*
 * Checks how rows of offline content are validated, written and read back on a migrated database.
 * A companion holds the columns to write, each one absent, null or set; the table class checks it
 * before any SQL runs, and SQLite then applies its defaults and the unique content id. Reads map a
 * row to a data object and refuse a null where the column does not allow one. The tests start from
 * minimalContent and change just the column under test.
 */
#include "data/database/local_offline_content_table.h"

#include <gtest/gtest.h>

#include "table_integrity_cases.h"

using namespace Qt::StringLiterals;

namespace {

class LocalOfflineContentTableTest : public MigratedDatabaseTest {
protected:
    // Hides the base method of the same name, so the call has to be qualified to reach the version
    // that takes a table name.
    [[nodiscard]] int rowCount() {
        return MigratedDatabaseTest::rowCount("local_offline_content_table");
    }
};

// Falls on a whole second, so it compares equal after a round trip through the database.
const DateTime kSaved = DateTime::local(2024, 5, 1, 10);

// Sets exactly the four columns an insert requires and leaves the others absent, so dropping one
// of them gives a single failure.
LocalOfflineContentTableCompanion minimalContent(const QString &contentId) {
    LocalOfflineContentTableCompanion row;
    row.contentId = contentId;
    row.contentType = u"listening"_s;
    row.title = u"Market"_s;
    row.savedAt = kSaved;
    return row;
}

}  // namespace

TEST_F(LocalOfflineContentTableTest, InsertWithoutStatusAndProgressTakesTheSqlDefaults) {
    const std::int64_t id = LocalOfflineContentTable::insert(_db, minimalContent(u"ls-1"_s));
    LocalOfflineContentTableData expected;
    expected.id = id;
    expected.contentId = u"ls-1"_s;
    expected.contentType = u"listening"_s;
    expected.title = u"Market"_s;
    expected.status = u"notDownloaded"_s;
    expected.downloadProgress = 0.0;
    expected.savedAt = kSaved;
    // The select returns an optional; comparing it directly makes a missing row a failed
    // expectation, not a dereference of an empty value.
    EXPECT_EQ(LocalOfflineContentTable::selectByContentId(_db, u"ls-1"_s), expected);
}

TEST_F(LocalOfflineContentTableTest, EveryIntegrityMessageNamesItsColumnInTableOrder) {
    LocalOfflineContentTableCompanion withoutSavedAt = minimalContent(u"c"_s);
    // Empty braces make the column absent, which is different from a present null: absent fails
    // only where an insert requires the column, null fails wherever the column is not nullable.
    withoutSavedAt.savedAt = {};
    LocalOfflineContentTableCompanion nullStatus = minimalContent(u"c"_s);
    nullStatus.status = ColumnValue<QString>::null();
    LocalOfflineContentTableCompanion nullDefaults = minimalContent(u"c"_s);
    nullDefaults.downloadProgress = ColumnValue<double>::null();
    nullDefaults.sizeBytes = ColumnValue<std::int64_t>::null();
    LocalOfflineContentTableCompanion nullNullable = minimalContent(u"c"_s);
    nullNullable.description = ColumnValue<QString>::null();
    nullNullable.expiresAt = ColumnValue<DateTime>::null();
    // Holds none of the required columns, which is valid for an update because absent columns keep
    // their stored values.
    LocalOfflineContentTableCompanion touch;
    touch.lastAccessedAt = kSaved;
    // The flag in each case is true for an insert and false for an update, and the last entry is
    // the full expected message, empty when the row is accepted. Failures are joined in table
    // order, so the empty companion reports contentId, contentType, title and savedAt in that
    // sequence.
    expectIntegrity<LocalOfflineContentTable, LocalOfflineContentTableCompanion>({
        {"an insert without its save time", withoutSavedAt, true, requiredFailure(u"savedAt")},
        {"an insert without any required column", LocalOfflineContentTableCompanion{}, true,
         requiredFailure(u"contentId") + requiredFailure(u"contentType") +
             requiredFailure(u"title") + requiredFailure(u"savedAt")},
        {"a present null status, although the column has a default", nullStatus, true,
         notNullableFailure(u"status")},
        {"present nulls in the other columns with a default", nullDefaults, true,
         notNullableFailure(u"downloadProgress") + notNullableFailure(u"sizeBytes")},
        {"present nulls in nullable columns", nullNullable, true, QString()},
        {"an update without its save time", touch, false, QString()},
        {"an update may not null the status", nullStatus, false, notNullableFailure(u"status")},
    });
}

TEST_F(LocalOfflineContentTableTest, RefusedWritesSendNothing) {
    LocalOfflineContentTableCompanion withoutSavedAt = minimalContent(u"ls-1"_s);
    withoutSavedAt.savedAt = {};
    EXPECT_THROW(LocalOfflineContentTable::insert(_db, withoutSavedAt), InvalidDataException);
    EXPECT_EQ(rowCount(), 0);

    const std::int64_t id = LocalOfflineContentTable::insert(_db, minimalContent(u"ls-1"_s));
    LocalOfflineContentTableCompanion nullStatus;
    nullStatus.status = ColumnValue<QString>::null();
    // A valid change beside the invalid one: the title staying "Market" shows that the update is
    // refused as a whole, not column by column.
    nullStatus.title = u"Other"_s;
    EXPECT_THROW(LocalOfflineContentTable::updateById(_db, id, nullStatus), InvalidDataException);
    EXPECT_EQ(LocalOfflineContentTable::selectByContentId(_db, u"ls-1"_s)->title, u"Market");
}

TEST_F(LocalOfflineContentTableTest, TheCompanionsTextShowsAbsentAndPresentColumns) {
    LocalOfflineContentTableCompanion companion = minimalContent(u"ls-1"_s);
    companion.downloadProgress = 0.5;
    // A present null prints as Value(null), while a column never set prints as Value.absent(). The
    // status stays absent in the text, since its default is applied by the database and not by the
    // companion.
    companion.dataJson = ColumnValue<QString>::null();
    companion.sizeBytes = std::int64_t{512};
    EXPECT_EQ(companion.toString(),
              u"LocalOfflineContentTableCompanion(id: Value.absent(), contentId: Value(ls-1), "
              u"contentType: Value(listening), title: Value(Market), description: Value.absent(), "
              u"roadmapStepId: Value.absent(), status: Value.absent(), downloadProgress: "
              u"Value(0.5), audioFilePath: Value.absent(), dataJson: Value(null), sizeBytes: "
              u"Value(512), savedAt: Value("_s +
                  kSaved.toIso8601() +
                  u"), lastAccessedAt: Value.absent(), expiresAt: Value.absent())");
}

TEST_F(LocalOfflineContentTableTest, SecondInsertOfAContentIdFailsAndKeepsTheFirstRow) {
    LocalOfflineContentTable::insert(_db, minimalContent(u"ls-1"_s));
    LocalOfflineContentTableCompanion again = minimalContent(u"ls-1"_s);
    again.title = u"Harbour"_s;
    // The companion itself is valid, so the refusal comes from SQLite's uniqueness check, hence
    // SqliteException and not InvalidDataException.
    EXPECT_THROW(LocalOfflineContentTable::insert(_db, again), SqliteException);
    EXPECT_EQ(LocalOfflineContentTable::selectByContentId(_db, u"ls-1"_s)->title, u"Market");
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(LocalOfflineContentTableTest, NullInANotNullColumnFailsTheRead) {
    // CREATE TABLE AS copies the column names but not the NOT NULL constraints, so the copy
    // accepts a null that the real table would reject. The other non-nullable columns are filled,
    // which leaves saved_at as the sole cause of the error.
    _db.execute(
        "CREATE TABLE loose AS SELECT * FROM local_offline_content_table;"
        "INSERT INTO loose (id, content_id, content_type, title, status, download_progress, "
        "size_bytes, saved_at) VALUES (1, 'c', 'listening', 'Market', 'downloaded', 1.0, 0, "
        "NULL);");
    auto row = _db.prepare("SELECT * FROM loose");
    // The source table is empty when copied, so this step lands on the inserted row.
    ASSERT_TRUE(row.step());
    EXPECT_THROW((void)LocalOfflineContentTable::map(row), StateError);
}
