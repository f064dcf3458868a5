/*
 * Runs AppDatabase against real SQLite files in a temporary folder and checks which file an owner
 * gets, when it is created, how older files are upgraded and what happens to files that can't be
 * used. A fixed user and a fixed documents directory decide the path, and jobs given to run()
 * receive the open connection and hand their findings back through runTask. Many tests first write
 * a file with a plain SqliteDatabase, close it, and then let AppDatabase open the same path.
 * Others close the AppDatabase first and inspect the file through a second connection, so they see
 * what really reached the disk.
 */
#include "data/database/app_database.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/documents_directory.h"
#include "data/database/app_database_schema.h"
#include "support/fixed_current_user.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

// The version-1 form of the schema: the vocabulary table without its last column.
constexpr char kVersion1Schema[] = R"sql(
CREATE TABLE "local_lesson_progress_table" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  "scenario_id" TEXT NOT NULL UNIQUE, "completed_steps_json" TEXT NOT NULL DEFAULT '[]',
  "step_progress_json" TEXT NOT NULL DEFAULT '{}', "last_accessed_at" INTEGER NULL,
  "is_fully_completed" INTEGER NOT NULL DEFAULT 0 CHECK ("is_fully_completed" IN (0, 1)));
CREATE TABLE "local_vocabulary_word_table" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  "word_id" TEXT NOT NULL UNIQUE, "word" TEXT NOT NULL, "translation" TEXT NOT NULL,
  "definition" TEXT NULL, "ipa" TEXT NULL, "audio_hint" TEXT NULL, "part_of_speech" TEXT NULL,
  "examples_json" TEXT NULL, "grammar_json" TEXT NULL, "difficulty" TEXT NULL,
  "scenario_id" TEXT NULL, "interval" INTEGER NOT NULL DEFAULT 0,
  "ease_factor" REAL NOT NULL DEFAULT 2.5, "repetitions" INTEGER NOT NULL DEFAULT 0,
  "next_review" INTEGER NULL,
  "is_hard_word" INTEGER NOT NULL DEFAULT 0 CHECK ("is_hard_word" IN (0, 1)),
  "target_language" TEXT NULL);
CREATE TABLE "local_offline_content_table" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  "content_id" TEXT NOT NULL UNIQUE, "content_type" TEXT NOT NULL, "title" TEXT NOT NULL,
  "description" TEXT NULL, "roadmap_step_id" TEXT NULL,
  "status" TEXT NOT NULL DEFAULT 'notDownloaded', "download_progress" REAL NOT NULL DEFAULT 0.0,
  "audio_file_path" TEXT NULL, "data_json" TEXT NULL, "size_bytes" INTEGER NOT NULL DEFAULT 0,
  "saved_at" INTEGER NOT NULL, "last_accessed_at" INTEGER NULL, "expires_at" INTEGER NULL);
INSERT INTO "local_vocabulary_word_table" ("word_id", "word", "translation", "target_language")
  VALUES ('w1', 'Haus', 'house', 'de');
PRAGMA user_version = 1;
)sql";

QStringList columnsOf(SqliteDatabase &db, const char *table) {
    const QByteArray sql = QByteArray("PRAGMA table_info(\"") + table + "\")";
    auto statement = db.prepare(sql.constData());
    QStringList names;
    while (statement.step()) names.append(statement.text(1));
    return names;
}

// Lists the application tables in creation order, which the rowid of sqlite_master follows here.
// The name pattern leaves out sqlite_sequence, the table SQLite adds by itself for AUTOINCREMENT
// columns.
QStringList tablesOf(SqliteDatabase &db) {
    auto statement = db.prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'local_%' ORDER BY "
        "rowid");
    QStringList names;
    while (statement.step()) names.append(statement.text(0));
    return names;
}

// The explicit indexes (not those of UNIQUE constraints), by name.
QStringList indexesOf(SqliteDatabase &db) {
    // SQLite stores a null sql text for the indexes it makes for UNIQUE constraints, so the filter
    // keeps just those made by CREATE INDEX.
    auto statement = db.prepare(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
    QStringList names;
    while (statement.step()) names.append(statement.text(0));
    return names;
}

// Must stay in name order because indexesOf sorts by name and the lists are compared element by
// element: "any_language" comes before "queue".
const QStringList kQueueIndexes{u"local_vocabulary_word_any_language_queue_idx"_s,
                                u"local_vocabulary_word_queue_idx"_s};

// Gives the SHA-256 of the whole content, or an empty array when the file can't be opened. An
// empty array can't equal the 32-byte digest of a file that was read.
QByteArray fileDigest(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder and may
// reuse the guest file name.
class AppDatabaseTest : public ::testing::Test {
protected:
    QString fileFor(const QString &name) const { return _dir.path() + u'/' + name; }

    // Must be declared before _documents, whose initializer reads the path: members are
    // initialized in declaration order.
    QTemporaryDir _dir;
    FixedDocumentsDirectory _documents{_dir.path()};
};

}  // namespace

// An identity outside the plain form becomes "~" followed by the hex of its bytes, so no separator
// or dot reaches the path: "../x" is 2e 2e 2f 78. The flag in DbOwner tells a signed-in user from
// the guest. A user whose identity is literally "guest" is encoded as well, which keeps the two
// from sharing a file.
TEST(DatabaseFileName, KeepsPlainIdentitiesAndEncodesEveryOtherOne) {
    struct Case {
        const char *why;
        DbOwner owner;
        QString expected;
    };
    const Case cases[] = {
        {"guest", {u"guest"_s, false}, u"vamu_app_db_guest.sqlite"_s},
        {"plain identity, case kept", {u"Ab-12_cd"_s, true}, u"vamu_app_db_Ab-12_cd.sqlite"_s},
        {"separators and dots are encoded", {u"../x"_s, true}, u"vamu_app_db_~2e2e2f78.sqlite"_s},
        {"a user named guest is not the guest",
         {u"guest"_s, true},
         u"vamu_app_db_~6775657374.sqlite"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(databaseFileName(c.owner), c.expected);
    }
}

// Creation is lazy: the constructor leaves the folder as it was, and the first job brings the
// file, the tables, the indexes and the version. A null sub selects the guest file.
TEST_F(AppDatabaseTest, FirstStatementCreatesTheOwnersFileWithTheTablesAtTheCurrentVersion) {
    struct Case {
        const char *why;
        QString sub;
        QString file;
    };
    const Case cases[] = {
        {"nobody signed in", QString(), u"vamu_app_db_guest.sqlite"_s},
        {"signed in, identity unchanged", u"User-ABC"_s, u"vamu_app_db_User-ABC.sqlite"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        FixedCurrentUser user(c.sub);
        AppDatabase database(_documents, user);
        // Checked between construction and the first run(), the one moment that shows the
        // constructor creates nothing.
        EXPECT_FALSE(QFile::exists(fileFor(c.file)));
        // Everything is read within one job and returned as plain values, so no statement outlives
        // its turn on the connection.
        const auto outcome = runTask(database.run([](SqliteDatabase &db) {
            auto journal = db.prepare("PRAGMA journal_mode");
            journal.step();
            return std::make_tuple(tablesOf(db), db.userVersion(), journal.text(0),
                                   columnsOf(db, "local_lesson_progress_table"), indexesOf(db));
        }));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        EXPECT_TRUE(QFile::exists(fileFor(c.file)));
        EXPECT_EQ(database.filePath(), fileFor(c.file));
        const auto &[tables, version, journal, lessonColumns, indexes] = *outcome.value;
        // The order matters too: tablesOf reports creation order, so moving a table within the
        // schema changes this list.
        EXPECT_EQ(
            tables,
            (QStringList{u"local_lesson_progress_table"_s, u"local_vocabulary_word_table"_s,
                         u"local_offline_content_table"_s, u"local_pending_xp_award_table"_s}));
        EXPECT_EQ(version, 4);
        EXPECT_EQ(indexes, kQueueIndexes);
        // Journal mode is asked of the connection the job received, so this covers the setup
        // AppDatabase gives its own connection.
        EXPECT_EQ(journal, u"wal");
        EXPECT_EQ(lessonColumns, (QStringList{u"id"_s, u"scenario_id"_s, u"completed_steps_json"_s,
                                              u"step_progress_json"_s, u"last_accessed_at"_s,
                                              u"is_fully_completed"_s}));
        runTask(database.close());
    }
}

// The owner is fixed by the first statement, neither earlier nor later. Reading it in the
// constructor would pick the guest file here, and reading it per statement would move to the file
// of s2 after the second change of user.
TEST_F(AppDatabaseTest, OwnerIsReadOnceAtTheFirstStatementAndKeptAfterwards) {
    FixedCurrentUser user{QString()};
    AppDatabase database(_documents, user);
    user.setSub(u"s1"_s);  // signed in after construction, before the first statement

    // Three jobs are requested before the outcome of any is awaited, so the single count in
    // calls() also covers requests that overlap the opening.
    auto first = database.run([](SqliteDatabase &db) { return db.userVersion(); });
    auto second = database.run([](SqliteDatabase &db) { return db.userVersion(); });
    auto third = database.run([](SqliteDatabase &db) { return db.userVersion(); });
    EXPECT_TRUE(runTask(std::move(first)).ok());
    EXPECT_TRUE(runTask(std::move(second)).ok());
    EXPECT_TRUE(runTask(std::move(third)).ok());
    EXPECT_EQ(user.calls(), 1);
    EXPECT_EQ(database.filePath(), fileFor(u"vamu_app_db_s1.sqlite"_s));

    // A change of user after opening has no effect on this object. Serving another user's data
    // takes a new AppDatabase.
    user.setSub(u"s2"_s);
    EXPECT_TRUE(runTask(database.run([](SqliteDatabase &db) { return db.userVersion(); })).ok());
    EXPECT_EQ(database.filePath(), fileFor(u"vamu_app_db_s1.sqlite"_s));
    EXPECT_FALSE(QFile::exists(fileFor(u"vamu_app_db_s2.sqlite"_s)));
}

// Closing must not open the database just to close it again. The folder is checked twice because
// the refused statement must not create the file either.
TEST_F(AppDatabaseTest, ClosingAnUnusedDatabaseCreatesNoFileAndLaterStatementsFail) {
    FixedCurrentUser user{QString()};
    AppDatabase database(_documents, user);
    EXPECT_TRUE(runTask(database.close()).ok());
    EXPECT_TRUE(QDir(_dir.path()).isEmpty());
    const auto late = runTask(database.run([](SqliteDatabase &db) { return db.userVersion(); }));
    EXPECT_TRUE(late.failedWith<StateError>());
    EXPECT_TRUE(QDir(_dir.path()).isEmpty());
}

// The insert is requested first and close() second, with neither awaited in between, so close()
// has to queue behind the pending job instead of dropping it.
TEST_F(AppDatabaseTest, CloseLetsJobsAlreadyGivenFinishFirst) {
    FixedCurrentUser user;
    AppDatabase database(_documents, user);
    auto create = database.run([](SqliteDatabase &db) {
        db.execute("INSERT INTO local_lesson_progress_table (scenario_id) VALUES ('a')");
        return db.changes();
    });
    auto close = database.close();
    EXPECT_TRUE(runTask(std::move(create)).ok());
    EXPECT_TRUE(runTask(std::move(close)).ok());
    // A separate connection opened after the close shows that the row is in the file and not just
    // in the state of the first connection.
    SqliteDatabase reopened(database.filePath());
    auto count = reopened.prepare("SELECT COUNT(*) FROM local_lesson_progress_table");
    count.step();
    EXPECT_EQ(count.integer(0), 1);
}

// A null path stands for a platform without a documents directory. The failure comes before the
// owner is looked up, hence zero calls, and the second attempt must report the same message as the
// first.
TEST_F(AppDatabaseTest, MissingDocumentsDirectoryFailsEveryStatementOfTheObject) {
    FixedDocumentsDirectory none{QString()};
    FixedCurrentUser user;
    AppDatabase database(none, user);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const auto outcome =
            runTask(database.run([](SqliteDatabase &db) { return db.userVersion(); }));
        EXPECT_EQ(outcome.errorMessage(), u"Unable to get application documents directory");
    }
    EXPECT_EQ(user.calls(), 0);
}

// Upgrades a version 1 file straight to version 4, passing through the steps between. The row
// inserted by the old schema must survive, with null in the column it never had.
TEST_F(AppDatabaseTest, VersionOneFileGainsTheSourceLanguageColumnAndTheIndexesAndKeepsItsRows) {
    const QString path = fileFor(u"vamu_app_db_guest.sqlite"_s);
    {
        // The inner scope closes this connection before AppDatabase opens the same path.
        SqliteDatabase v1(path);
        v1.execute(kVersion1Schema);
    }
    FixedCurrentUser user{QString()};
    AppDatabase database(_documents, user);
    const auto outcome = runTask(database.run([](SqliteDatabase &db) {
        auto row =
            db.prepare("SELECT word, source_language IS NULL FROM local_vocabulary_word_table");
        // EXPECT is needed here, since an ASSERT macro returns without a value and so can't be
        // used in a lambda that returns one.
        EXPECT_TRUE(row.step());
        return std::make_tuple(columnsOf(db, "local_vocabulary_word_table"), db.userVersion(),
                               row.text(0), row.integer(1), indexesOf(db));
    }));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    const auto &[columns, version, word, sourceIsNull, indexes] = *outcome.value;
    // The old table has 18 columns, and ALTER TABLE ADD COLUMN appends at the end, which makes 19
    // with source_language last.
    EXPECT_EQ(columns.size(), 19);
    EXPECT_EQ(columns.last(), u"source_language");
    EXPECT_EQ(version, 4);
    EXPECT_EQ(indexes, kQueueIndexes);
    EXPECT_EQ(word, u"Haus");
    EXPECT_EQ(sourceIsNull, 1);
}

// In the second case one of the two index names is already taken when the upgrade starts. The
// upgrade must still succeed and end with exactly the two expected names.
TEST_F(AppDatabaseTest, VersionTwoFileGainsTheQueueIndexesAndKeepsItsRows) {
    struct Case {
        const char *why;
        const char *earlierIndex;
    };
    const Case cases[] = {
        {"a file of version 2", ""},
        {"a file whose queue index an earlier build made on its first queue call",
         "CREATE INDEX local_vocabulary_word_queue_idx ON local_vocabulary_word_table "
         "(target_language, is_hard_word DESC, next_review, ease_factor, source_language, "
         "interval);"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Both cases use the guest file name, so each needs a folder of its own, or the second
        // would meet the file left by the first.
        QTemporaryDir dir;
        FixedDocumentsDirectory documents(dir.path());
        {
            SqliteDatabase v2(dir.path() + u"/vamu_app_db_guest.sqlite"_s);
            v2.execute(kVersion1Schema);
            v2.execute(AppDatabaseSchema::kAddSourceLanguageColumn);
            v2.execute(c.earlierIndex);
            // Must come after kVersion1Schema, which ends by setting the version to 1.
            v2.execute("PRAGMA user_version = 2;");
        }
        FixedCurrentUser user{QString()};
        AppDatabase database(documents, user);
        const auto outcome = runTask(database.run([](SqliteDatabase &db) {
            auto words = db.prepare("SELECT COUNT(*) FROM local_vocabulary_word_table");
            words.step();
            return std::make_tuple(db.userVersion(), indexesOf(db), words.integer(0));
        }));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        // The last element is spelled as a 64-bit integer to match what the statement returns for
        // COUNT(*).
        EXPECT_EQ(*outcome.value, std::make_tuple(4, kQueueIndexes, std::int64_t{1}));
        runTask(database.close());
    }
}

// The file claims version 4 but has none of the application tables. Any CREATE TABLE run on
// opening would therefore show up in tablesOf, and an empty list shows that the version number
// alone decides.
TEST_F(AppDatabaseTest, CurrentVersionFileIsOpenedWithoutSchemaStatements) {
    const QString path = fileFor(u"vamu_app_db_guest.sqlite"_s);
    {
        SqliteDatabase current(path);
        current.execute("CREATE TABLE other (x INTEGER); PRAGMA user_version = 4;");
    }
    FixedCurrentUser user{QString()};
    AppDatabase database(_documents, user);
    const auto outcome = runTask(database.run([](SqliteDatabase &db) { return tablesOf(db); }));
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome.value->isEmpty());
}

// A version above the current one must be refused before anything is written, a change of journal
// mode included, since that alone would alter the file. Two attempts show that the refusal holds
// for later statements too.
TEST_F(AppDatabaseTest, NewerFileIsNeverDowngradedNorTouched) {
    const QString path = fileFor(u"vamu_app_db_guest.sqlite"_s);
    {
        SqliteDatabase newer(path);
        newer.execute("CREATE TABLE future (x INTEGER); PRAGMA user_version = 5;");
    }
    // Taken after the writing connection is closed and before AppDatabase exists, so a difference
    // can come only from AppDatabase.
    const QByteArray before = fileDigest(path);
    FixedCurrentUser user{QString()};
    {
        AppDatabase database(_documents, user);
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            const auto outcome =
                runTask(database.run([](SqliteDatabase &db) { return db.userVersion(); }));
            EXPECT_TRUE(outcome.failedWith<NewerDatabaseException>());
            EXPECT_EQ(outcome.errorMessage(),
                      u"Your saved progress on this computer comes from a newer version of Vamu "
                      u"(data version 5). Update Vamu to use it; nothing was changed.");
        }
        runTask(database.close());
    }
    EXPECT_EQ(fileDigest(path), before);
    // Rules out a side journal as well as a renamed copy: a newer file is not treated like an
    // unreadable one.
    EXPECT_EQ(QDir(_dir.path()).entryList(QDir::Files), QStringList{u"vamu_app_db_guest.sqlite"_s});
    // Opened after the digest and the folder were checked, so this connection can't influence
    // either result.
    SqliteDatabase reopened(path);
    EXPECT_EQ(reopened.userVersion(), 5);
}

// Covers two ways of being unreadable. In both, the old bytes must remain under another name while
// the statement that met them succeeds on a new database, so the caller sees no error.
TEST_F(AppDatabaseTest, UnreadableFileIsKeptUnderANewNameAndAFreshOneServes) {
    const QByteArray garbage = QByteArray(8192, '\x5a');
    // A valid header over damaged pages fails later than garbage from the first byte.
    QByteArray damagedPages;
    {
        const QString donor = fileFor(u"donor.sqlite"_s);
        {
            SqliteDatabase db(donor);
            db.execute("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('kept');");
        }
        QFile file(donor);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        damagedPages = file.readAll();
        ASSERT_TRUE(file.remove());
        // The SQLite header takes the first 100 bytes. Keeping these and filling the rest with
        // 0xff leaves a file of the same size that is recognized as a database but has no usable
        // page content.
        damagedPages.replace(100, damagedPages.size() - 100,
                             QByteArray(damagedPages.size() - 100, '\xff'));
    }
    for (const QByteArray &content : {garbage, damagedPages}) {
        SCOPED_TRACE(content.startsWith("SQLite format 3") ? "damaged pages" : "garbage");
        QTemporaryDir dir;
        FixedDocumentsDirectory documents{dir.path()};
        const QString path = dir.filePath(u"vamu_app_db_guest.sqlite"_s);
        // Beside garbage a journal is kept too; beside a file SQLite opens, the journal is
        // SQLite's to judge.
        const bool isGarbage = content == garbage;
        // The journal gets the same bytes as the main file, so one comparison below serves for
        // both.
        const QStringList suffixes = isGarbage ? QStringList{u""_s, u"-wal"_s} : QStringList{u""_s};
        for (const QString &suffix : suffixes) {
            QFile file(path + suffix);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        FixedCurrentUser user{QString()};
        AppDatabase database(documents, user);
        // Writes a row as well as reading the version, so the replacement must be a usable
        // database with its tables and not just an empty file.
        auto write = [](SqliteDatabase &db) {
            db.execute("INSERT INTO local_lesson_progress_table (scenario_id) VALUES ('s1')");
            return db.userVersion();
        };
        const auto outcome = runTask(database.run(write));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        EXPECT_EQ(*outcome.value, AppDatabase::schemaVersion);
        // Closing first lets the folder settle and the data reach the file before both are
        // inspected.
        runTask(database.close());

        const QStringList aside =
            QDir(dir.path()).entryList({u"vamu_app_db_guest.sqlite.unreadable-*"_s}, QDir::Files);
        // Two files are expected for garbage, the database and its journal, and one for damaged
        // pages.
        ASSERT_EQ(aside.size(), suffixes.size()) << aside.join(u' ').toStdString();
        for (const QString &name : aside) {
            QFile kept(dir.filePath(name));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), content) << name.toStdString();
        }
        SqliteDatabase fresh(path);
        auto count = fresh.prepare("SELECT count(*) FROM local_lesson_progress_table");
        ASSERT_TRUE(count.step());
        EXPECT_EQ(count.integer(0), 1);
    }
}

// The upgrade from version 1 alters a table this file lacks, so it fails with an SQLite error that
// names the table. The version must stay 1: a raised number over an unfinished upgrade would make
// later openings skip the missing steps.
TEST_F(AppDatabaseTest, FailedUpgradeFailsEveryStatementAndKeepsTheOldVersion) {
    const QString path = fileFor(u"vamu_app_db_guest.sqlite"_s);
    {
        SqliteDatabase broken(path);  // version 1 without the vocabulary table to alter
        broken.execute("PRAGMA user_version = 1;");
    }
    FixedCurrentUser user{QString()};
    {
        AppDatabase database(_documents, user);
        const auto first =
            runTask(database.run([](SqliteDatabase &db) { return db.userVersion(); }));
        const auto second =
            runTask(database.run([](SqliteDatabase &db) { return db.userVersion(); }));
        EXPECT_TRUE(first.failedWith<SqliteException>());
        // The second statement must report the same cause, not a follow-on error from a
        // half-upgraded file.
        EXPECT_EQ(second.errorMessage(), first.errorMessage());
        EXPECT_TRUE(first.errorMessage().contains(u"local_vocabulary_word_table"));
        runTask(database.close());
    }
    SqliteDatabase reopened(path);
    EXPECT_EQ(reopened.userVersion(), 1);
}

// Fractions are dropped, not rounded: 12:00:00.900 is stored as 12:00:00. Whether the value was
// UTC is not stored, so a UTC time comes back as local time for the same instant.
TEST(AppDatabaseStorage, DateTimesAreWholeSecondsReadBackAsLocalTime) {
    const DateTime local = DateTime::local(2024, 5, 1, 12, 0, 0, 900);
    const DateTime utc = DateTime::utc(2024, 5, 1, 10, 0, 0, 250);
    EXPECT_EQ(AppDatabase::fromStoredSeconds(AppDatabase::toStoredSeconds(local)),
              DateTime::local(2024, 5, 1, 12, 0, 0));
    const DateTime back = AppDatabase::fromStoredSeconds(AppDatabase::toStoredSeconds(utc));
    EXPECT_FALSE(back.isUtc());
    EXPECT_EQ(back.toUtc(), DateTime::utc(2024, 5, 1, 10, 0, 0));
    // Before the epoch the cut goes toward zero: -1500 ms is -1.5 s and gives -1, where rounding
    // down would give -2.
    EXPECT_EQ(AppDatabase::toStoredSeconds(DateTime::fromMillisecondsSinceEpoch(-1500, true)), -1);
}

// Unlike content SQLite can't read, a path that can't be opened is not replaced. The statement
// fails, and once the obstacle is gone the next one opens normally on the same object.
TEST_F(AppDatabaseTest, FileThatCannotBeOpenedFailsThatStatementAndTheNextOneTriesAgain) {
    const QString path = fileFor(u"vamu_app_db_guest.sqlite"_s);
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file should be
    FixedCurrentUser user{QString()};
    AppDatabase database(_documents, user);
    const auto first = runTask(database.run([](SqliteDatabase &db) { return db.userVersion(); }));
    EXPECT_TRUE(first.failedWith<SqliteException>()) << first.errorText().toStdString();
    ASSERT_TRUE(QDir(path).removeRecursively());
    const auto second = runTask(database.run([](SqliteDatabase &db) { return db.userVersion(); }));
    ASSERT_TRUE(second.ok()) << second.errorText().toStdString();
    EXPECT_EQ(*second.value, 4);
    // The retry reuses the owner found on the first attempt, so a change of user between attempts
    // can't switch files.
    EXPECT_EQ(user.calls(), 1);
}

// Reproducer found by fault injection: an owner identity longer than a file name could be.
TEST_F(AppDatabaseTest, AnIdentityTooLongForAFileNameStillGetsADatabaseOfItsOwn) {
    QStringList files;
    // Both identities have 401 characters and differ only in the last one, so a name made by
    // cutting the identity short would be the same for both.
    const QString base(400, u'a');
    for (const QString &sub : {QString(base + u'1'), QString(base + u'2')}) {
        FixedCurrentUser user(sub);
        AppDatabase database(_documents, user);
        const auto outcome =
            runTask(database.run([](SqliteDatabase &db) { return db.userVersion(); }));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        // The limit is measured in UTF-8 bytes, as common file systems count it, and not in
        // characters.
        EXPECT_LE(QFileInfo(database.filePath()).fileName().toUtf8().size(), 255);
        files.append(database.filePath());
        runTask(database.close());
    }
    EXPECT_NE(files[0], files[1]);
}
