/*
 * Checks how vocabulary words are validated, stored and read back on a migrated database,
 * including the conversion of booleans and times to SQLite integers. A companion carries the
 * columns to write and is checked before any SQL runs; the database adds defaults and keeps word
 * ids unique. Updates touch the present columns alone, so absent and null have different effects.
 * Each test builds on minimalWord, writes through the table class and reads back through it or,
 * where the stored form matters, with plain SQL.
 */
#include "data/database/local_vocabulary_word_table.h"

#include <gtest/gtest.h>

#include "table_integrity_cases.h"

using namespace Qt::StringLiterals;

namespace {

class LocalVocabularyWordTableTest : public MigratedDatabaseTest {
protected:
    // Binds the table name for the tests below; without the qualifier the call would find this
    // method, which takes no argument.
    [[nodiscard]] int rowCount() {
        return MigratedDatabaseTest::rowCount("local_vocabulary_word_table");
    }
};

// Fills the three columns an insert requires. The review fields stay absent and therefore come
// from the SQL defaults.
LocalVocabularyWordTableCompanion minimalWord(const QString &wordId) {
    LocalVocabularyWordTableCompanion row;
    row.wordId = wordId;
    row.word = u"Haus"_s;
    row.translation = u"house"_s;
    return row;
}

}  // namespace

TEST_F(LocalVocabularyWordTableTest, InsertWithTheRequiredColumnsTakesTheSqlDefaults) {
    const std::int64_t id = LocalVocabularyWordTable::insert(_db, minimalWord(u"w1"_s));
    // The review fields are not set here, so the comparison also ties the data struct's own
    // initial values to the SQL defaults: changing one without the other fails this test.
    LocalVocabularyWordTableData expected;
    expected.id = id;
    expected.wordId = u"w1"_s;
    expected.word = u"Haus"_s;
    expected.translation = u"house"_s;
    EXPECT_EQ(LocalVocabularyWordTable::selectByWordId(_db, u"w1"_s), expected);
}

TEST_F(LocalVocabularyWordTableTest, EveryIntegrityMessageNamesItsColumnInTableOrder) {
    LocalVocabularyWordTableCompanion withoutTranslation = minimalWord(u"w"_s);
    withoutTranslation.translation = {};
    LocalVocabularyWordTableCompanion nullDefaults = minimalWord(u"w"_s);
    // Having a default does not make a column nullable. Leaving interval out is fine, but an
    // explicit null would override the default and is refused.
    nullDefaults.interval = ColumnValue<std::int64_t>::null();
    nullDefaults.isHardWord = ColumnValue<bool>::null();
    LocalVocabularyWordTableCompanion nullNullable = minimalWord(u"w"_s);
    nullNullable.definition = ColumnValue<QString>::null();
    nullNullable.nextReview = ColumnValue<DateTime>::null();
    nullNullable.targetLanguage = ColumnValue<QString>::null();
    // A typical review update: one changed number and no word, which must pass although an insert
    // with the same content would fail.
    LocalVocabularyWordTableCompanion changeOnly;
    changeOnly.easeFactor = 2.1;
    LocalVocabularyWordTableCompanion nullWordInUpdate;
    nullWordInUpdate.word = ColumnValue<QString>::null();
    // Each case gives a label, the companion, whether it is checked as an insert, and the exact
    // message expected. Several failures are joined in column order, so interval comes before
    // isHardWord.
    expectIntegrity<LocalVocabularyWordTable, LocalVocabularyWordTableCompanion>({
        {"an insert without its translation", withoutTranslation, true,
         requiredFailure(u"translation")},
        {"an insert without any required column", LocalVocabularyWordTableCompanion{}, true,
         requiredFailure(u"wordId") + requiredFailure(u"word") + requiredFailure(u"translation")},
        {"present nulls in columns with a default", nullDefaults, true,
         notNullableFailure(u"interval") + notNullableFailure(u"isHardWord")},
        {"present nulls in nullable columns", nullNullable, true, QString()},
        {"an update leaves the required columns out", changeOnly, false, QString()},
        {"an update may not null a required column", nullWordInUpdate, false,
         notNullableFailure(u"word")},
    });
}

TEST_F(LocalVocabularyWordTableTest, RefusedWritesSendNothing) {
    LocalVocabularyWordTableCompanion withoutTranslation = minimalWord(u"w1"_s);
    withoutTranslation.translation = {};
    EXPECT_THROW(LocalVocabularyWordTable::insert(_db, withoutTranslation), InvalidDataException);
    EXPECT_EQ(rowCount(), 0);

    const std::int64_t id = LocalVocabularyWordTable::insert(_db, minimalWord(u"w1"_s));
    LocalVocabularyWordTableCompanion nullWord;
    nullWord.word = ColumnValue<QString>::null();
    // Valid on its own, but it must not be saved next to the null word: the interval read back is
    // still the default 0, not 3.
    nullWord.interval = std::int64_t{3};
    EXPECT_THROW(LocalVocabularyWordTable::updateById(_db, id, nullWord), InvalidDataException);
    EXPECT_EQ(LocalVocabularyWordTable::selectByWordId(_db, u"w1"_s)->interval, 0);
}

TEST_F(LocalVocabularyWordTableTest, TheCompanionsTextShowsAbsentAndPresentColumns) {
    LocalVocabularyWordTableCompanion companion = minimalWord(u"w1"_s);
    companion.easeFactor = 2.5;
    companion.isHardWord = true;
    // Given in UTC so that the expected text can be a fixed string ending in Z, whatever time zone
    // the test runs in.
    companion.nextReview = DateTime::utc(2024, 5, 1, 12);
    companion.grammarJson = ColumnValue<QString>::null();
    EXPECT_EQ(companion.toString(),
              u"LocalVocabularyWordTableCompanion(id: Value.absent(), wordId: Value(w1), word: "
              u"Value(Haus), translation: Value(house), definition: Value.absent(), ipa: "
              u"Value.absent(), audioHint: Value.absent(), partOfSpeech: Value.absent(), "
              u"examplesJson: Value.absent(), grammarJson: Value(null), difficulty: "
              u"Value.absent(), scenarioId: Value.absent(), interval: Value.absent(), easeFactor: "
              u"Value(2.5), repetitions: Value.absent(), nextReview: "
              u"Value(2024-05-01T12:00:00.000Z), isHardWord: Value(true), targetLanguage: "
              u"Value.absent(), sourceLanguage: Value.absent())"_s);
}

TEST_F(LocalVocabularyWordTableTest, StoresBooleansAsOneAndDateTimesAsWholeSeconds) {
    LocalVocabularyWordTableCompanion row = minimalWord(u"w1"_s);
    row.isHardWord = true;
    // The 900 milliseconds tell cutting off from rounding: 12:00:00.900 must be stored as
    // 12:00:00, where rounding would give 12:00:01.
    row.nextReview = DateTime::local(2024, 5, 1, 12, 0, 0, 900);
    LocalVocabularyWordTable::insert(_db, row);
    // Reads the raw columns past the mapping, because a matching error in writing and reading
    // would cancel out in a round trip.
    auto raw = _db.prepare("SELECT next_review, is_hard_word FROM local_vocabulary_word_table");
    ASSERT_TRUE(raw.step());
    EXPECT_EQ(raw.integer(0), AppDatabase::toStoredSeconds(DateTime::local(2024, 5, 1, 12)));
    EXPECT_EQ(raw.integer(1), 1);
    // The time read back has lost its milliseconds, so a caller cannot expect it to equal the
    // value it saved.
    const auto read = LocalVocabularyWordTable::selectByWordId(_db, u"w1"_s);
    EXPECT_EQ(read->nextReview, DateTime::local(2024, 5, 1, 12));
    EXPECT_TRUE(read->isHardWord);
}

TEST_F(LocalVocabularyWordTableTest, SecondInsertOfAWordIdFailsAndKeepsTheFirstRow) {
    LocalVocabularyWordTable::insert(_db, minimalWord(u"w1"_s));
    LocalVocabularyWordTableCompanion again = minimalWord(u"w1"_s);
    again.translation = u"home"_s;
    // Validation passes, since every required column is set; the repeated word id is found by the
    // database. The insert is no upsert: the translation stays "house" and the count stays at one.
    EXPECT_THROW(LocalVocabularyWordTable::insert(_db, again), SqliteException);
    EXPECT_EQ(LocalVocabularyWordTable::selectByWordId(_db, u"w1"_s)->translation, u"house");
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(LocalVocabularyWordTableTest, UpdateSetsOnlyThePresentColumns) {
    LocalVocabularyWordTableCompanion row = minimalWord(u"w1"_s);
    // Stored first so that the later null has something to erase; otherwise an ignored null would
    // look the same as a written one.
    row.definition = u"a building"_s;
    const std::int64_t id = LocalVocabularyWordTable::insert(_db, row);
    LocalVocabularyWordTableCompanion changes;
    changes.interval = std::int64_t{6};
    // A present null clears the column, whereas the absent translation keeps its value.
    changes.definition = ColumnValue<QString>::null();
    // The result is the number of rows changed: one here, and zero for the empty companion below,
    // although the id exists.
    EXPECT_EQ(LocalVocabularyWordTable::updateById(_db, id, changes), 1);
    EXPECT_EQ(LocalVocabularyWordTable::updateById(_db, id, {}), 0);
    const auto read = LocalVocabularyWordTable::selectByWordId(_db, u"w1"_s);
    EXPECT_EQ(read->interval, 6);
    EXPECT_EQ(read->definition, std::nullopt);
    EXPECT_EQ(read->translation, u"house");
}

TEST_F(LocalVocabularyWordTableTest, NullInANotNullColumnFailsTheRead) {
    // The copied table lacks the NOT NULL constraints, so ease_factor can be null while the other
    // non-nullable columns have values. Reading such a row has to throw; falling back to a default
    // would hide damaged data.
    _db.execute(
        "CREATE TABLE loose AS SELECT * FROM local_vocabulary_word_table;"
        "INSERT INTO loose (id, word_id, word, translation, interval, ease_factor, repetitions, "
        "is_hard_word) VALUES (1, 'w', 'Haus', 'house', 0, NULL, 0, 0);");
    auto row = _db.prepare("SELECT * FROM loose");
    ASSERT_TRUE(row.step());
    EXPECT_THROW((void)LocalVocabularyWordTable::map(row), StateError);
}
