/*
 * Tests the lesson progress table at the level of SQL rows and companions, the partial rows in
 * which a column may be absent, null or set. The fixture migrates an in-memory database directly,
 * without AppDatabase's file handling or worker. Writes pass validateIntegrity first and then the
 * constraints of SQLite, so a bad companion raises InvalidDataException, while a duplicate is left
 * for SQLite to refuse. Reads go through map(), which turns a row into typed data.
 */
#include "data/database/local_lesson_progress_table.h"

#include <gtest/gtest.h>

#include "data/database/app_database.h"
#include "data/database/table_integrity.h"

using namespace Qt::StringLiterals;

namespace {

class LocalLessonProgressTableTest : public ::testing::Test {
protected:
    // Runs the real migration on an empty database, so the tests use the schema the application
    // gets and not a copy of it.
    void SetUp() override { AppDatabase::migrate(_db); }

    [[nodiscard]] int rowCount() {
        auto count = _db.prepare("SELECT COUNT(*) FROM local_lesson_progress_table");
        count.step();
        return static_cast<int>(count.integer(0));
    }

    SqliteDatabase _db{u":memory:"_s};
};

// Returns the validation message, or a null string when the companion is accepted. No database is
// involved, so the rules can be checked apart from the insert.
QString refusal(const LocalLessonProgressTableCompanion &companion, bool isInserting) {
    try {
        LocalLessonProgressTable::validateIntegrity(companion, isInserting);
    } catch (const InvalidDataException &e) {
        return e.message();
    }
    return {};
}

}  // namespace

// Absent columns are left to the database, so the "[]", "{}" and false seen here come from the
// DEFAULT clauses of the table.
TEST_F(LocalLessonProgressTableTest, InsertWithOnlyTheScenarioIdTakesTheSqlDefaults) {
    const std::int64_t id =
        LocalLessonProgressTable::insert(_db, LocalLessonProgressTableCompanion::insert(u"s1"_s));
    const auto row = LocalLessonProgressTable::selectByScenarioId(_db, u"s1"_s);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(*row,
              (LocalLessonProgressTableData{id, u"s1"_s, u"[]"_s, u"{}"_s, std::nullopt, false}));
}

TEST_F(LocalLessonProgressTableTest, StoresBooleansAsOneAndDateTimesAsWholeSeconds) {
    LocalLessonProgressTable::insert(
        _db, LocalLessonProgressTableCompanion::insert(
                 u"s1"_s, {}, {}, DateTime::local(2024, 5, 1, 12, 0, 0, 900), true));
    // Reads the stored numbers without map(), since a mistake made equally in writing and reading
    // would cancel out in a round trip.
    auto raw =
        _db.prepare("SELECT last_accessed_at, is_fully_completed FROM local_lesson_progress_table");
    ASSERT_TRUE(raw.step());
    EXPECT_EQ(raw.integer(0), AppDatabase::toStoredSeconds(DateTime::local(2024, 5, 1, 12, 0, 0)));
    EXPECT_EQ(raw.integer(1), 1);
    const auto row = LocalLessonProgressTable::selectByScenarioId(_db, u"s1"_s);
    // The 900 ms given on insert are gone after the round trip: only whole seconds are stored.
    EXPECT_EQ(row->lastAccessedAt, DateTime::local(2024, 5, 1, 12, 0, 0));
    EXPECT_TRUE(row->isFullyCompleted);
}

// The limits are inclusive: 10000 and 50000 characters pass, 10001 and 50001 don't. Each case has
// its own scenario id, so the UNIQUE constraint can't cause a failure here.
TEST_F(LocalLessonProgressTableTest, TextLimitsAcceptTheLimitAndRefuseOneMore) {
    struct Case {
        const char *why;
        LocalLessonProgressTableCompanion companion;
        QString failure;
    };
    const Case cases[] = {
        {"completed steps at the limit",
         LocalLessonProgressTableCompanion::insert(u"a"_s, QString(10000, u'x')), QString()},
        {"completed steps over the limit",
         LocalLessonProgressTableCompanion::insert(u"b"_s, QString(10001, u'x')),
         u"• completedStepsJson: Must at most be 10000 characters long.\n"_s},
        {"step progress at the limit",
         LocalLessonProgressTableCompanion::insert(u"c"_s, {}, QString(50000, u'x')), QString()},
        {"step progress over the limit",
         LocalLessonProgressTableCompanion::insert(u"d"_s, {}, QString(50001, u'x')),
         u"• stepProgressJson: Must at most be 50000 characters long.\n"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const int before = rowCount();
        const QString message = refusal(c.companion, true);
        // Only the end is compared, because the message begins by printing the companion with its
        // full text. For the same reason the failure output is cut to the last 120 characters.
        EXPECT_TRUE(c.failure.isEmpty() ? message.isEmpty() : message.endsWith(c.failure))
            << message.right(120).toStdString();
        if (c.failure.isEmpty()) {
            LocalLessonProgressTable::insert(_db, c.companion);
            EXPECT_EQ(rowCount(), before + 1);
        } else {
            // insert() must apply the same check itself and do so before writing, which the
            // unchanged row count confirms.
            EXPECT_THROW(LocalLessonProgressTable::insert(_db, c.companion), InvalidDataException);
            EXPECT_EQ(rowCount(), before);
        }
    }
}

TEST_F(LocalLessonProgressTableTest, RefusalNamesTheCompanionAndEveryFailedColumnInOrder) {
    LocalLessonProgressTableCompanion companion;
    companion.completedStepsJson = u"[]"_s;
    // A present null differs from an absent value: absent lets the default apply, while null would
    // be written and is refused.
    companion.isFullyCompleted = ColumnValue<bool>::null();
    EXPECT_EQ(refusal(companion, true),
              u"Sorry, LocalLessonProgressTableCompanion(id: Value.absent(), scenarioId: "
              u"Value.absent(), completedStepsJson: Value([]), stepProgressJson: Value.absent(), "
              u"lastAccessedAt: Value.absent(), isFullyCompleted: Value(null)) cannot be used for "
              u"that because: \n"
              u"• scenarioId: This value was required, but isn't present\n"
              u"• isFullyCompleted: This column is not nullable and doesn't have a default value. "
              u"Null fields thus can't be inserted.\n"_s);
    // An update may leave the scenario id out; a present null stays refused.
    EXPECT_TRUE(
        refusal(LocalLessonProgressTableCompanion{.completedStepsJson = u"[]"_s}, false).isEmpty());
    // Leaving out the scenario id is fine for an update, so this refusal comes from the null in
    // isFullyCompleted alone.
    EXPECT_FALSE(refusal(companion, false).isEmpty());
}

// Insert is not an upsert. The second row is valid by itself and fails on the UNIQUE scenario id,
// leaving the first one unchanged.
TEST_F(LocalLessonProgressTableTest, SecondInsertOfAScenarioFailsAndKeepsTheFirstRow) {
    LocalLessonProgressTable::insert(
        _db, LocalLessonProgressTableCompanion::insert(u"s1"_s, u"[\"reading\"]"_s));
    EXPECT_THROW(LocalLessonProgressTable::insert(
                     _db, LocalLessonProgressTableCompanion::insert(u"s1"_s, u"[\"summary\"]"_s)),
                 SqliteException);
    EXPECT_EQ(LocalLessonProgressTable::selectByScenarioId(_db, u"s1"_s)->completedStepsJson,
              u"[\"reading\"]");
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(LocalLessonProgressTableTest, UpdateSetsOnlyThePresentColumns) {
    LocalLessonProgressTable::insert(
        _db, LocalLessonProgressTableCompanion::insert(u"s1"_s, u"[\"reading\"]"_s, {}, {}, true));
    // The result is the number of rows changed.
    EXPECT_EQ(LocalLessonProgressTable::updateByScenarioId(
                  _db, u"s1"_s, {.stepProgressJson = u"{\"reading\":{}}"_s}),
              1);
    // With no column present there is nothing to set, so the result is 0 even though the row
    // exists.
    EXPECT_EQ(LocalLessonProgressTable::updateByScenarioId(_db, u"s1"_s, {}), 0);
    const auto row = LocalLessonProgressTable::selectByScenarioId(_db, u"s1"_s);
    EXPECT_EQ(row->completedStepsJson, u"[\"reading\"]");
    EXPECT_EQ(row->stepProgressJson, u"{\"reading\":{}}");
    EXPECT_TRUE(row->isFullyCompleted);
}

// The real table can't hold such a null, so a table without constraints supplies it, with its six
// columns in the order of the real ones. The third, completed_steps_json in the real table, must
// not be null and makes map() throw. The null in the fifth is allowed, as last_accessed_at is
// nullable.
TEST_F(LocalLessonProgressTableTest, NullInANotNullColumnFailsTheRead) {
    _db.execute(
        "CREATE TABLE loose (id INTEGER, scenario_id TEXT, a TEXT, b TEXT, c INTEGER, d INTEGER);"
        "INSERT INTO loose VALUES (1, 's', NULL, '{}', NULL, 0);");
    auto row = _db.prepare("SELECT * FROM loose");
    ASSERT_TRUE(row.step());
    EXPECT_THROW((void)LocalLessonProgressTable::map(row), StateError);
}
