/*
 * Checks the on-device progress store against a test database under a fixed clock. Saves turn
 * steps and progress into JSON text in one row per lesson, the completion flag is raised
 * separately, and static parsers turn the texts back into values. The tests cover single saves,
 * overlapping saves and batches, and what stays in the table when a save is refused.
 */
#include "data/lesson_progress/local_lesson_progress_repository.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QSet>

#include "core/clock.h"
#include "core/documents_directory.h"
#include "data/database/app_database.h"
#include "data/database/table_integrity.h"
#include "support/fixed_time.h"
#include "support/run_task.h"
#include "support/test_database.h"

using namespace Qt::StringLiterals;

namespace {

class LocalLessonProgressRepositoryTest : public ::testing::Test {
protected:
    // Reports a failed read as a test failure and then gives no row, so tests that dereference the
    // result need a row to exist.
    std::optional<LocalLessonProgressTableData> row(const QString &scenarioId) {
        auto outcome = runTask(_repository.getProgress(scenarioId));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        return outcome.value ? *outcome.value : std::nullopt;
    }

    TestDatabase _device{u"u1"_s};
    // The 900 milliseconds are there to be lost: stored access times are expected in whole
    // seconds.
    FixedClock _clock{DateTime::local(2024, 5, 1, 12, 0, 0, 900)};
    LocalLessonProgressRepository _repository{_device.database, _clock};
};

// Builds a row without a database, so the parsers can be given texts that the repository itself
// would not write.
LocalLessonProgressTableData rowWith(QString completed, QString progress) {
    return {1, u"s"_s, std::move(completed), std::move(progress), std::nullopt, false};
}

}  // namespace

TEST_F(LocalLessonProgressRepositoryTest, SaveInsertsThenUpdatesWithoutTouchingTheFlag) {
    // Marking first creates the row with empty lists, so the save below has to take the update
    // path, where a careless write could clear the flag.
    ASSERT_TRUE(runTask(_repository.markCompleted(u"s1"_s)).ok());
    EXPECT_EQ(row(u"s1"_s)->completedStepsJson, u"[]");
    EXPECT_EQ(row(u"s1"_s)->stepProgressJson, u"{}");
    EXPECT_TRUE(row(u"s1"_s)->isFullyCompleted);

    _clock.advanceSeconds(60);
    const StepProgress progress{{u"reading"_s, QVariantMap{{u"score"_s, 3}, {u"done"_s, true}}}};
    ASSERT_TRUE(runTask(_repository.saveProgress({u"reading"_s}, u"s1"_s, progress)).ok());
    const auto saved = row(u"s1"_s);
    EXPECT_EQ(saved->completedStepsJson, u"[\"reading\"]");
    // Keys come out sorted, "done" before "score", because QVariantMap orders them.
    EXPECT_EQ(saved->stepProgressJson, u"{\"reading\":{\"done\":true,\"score\":3}}");
    // 12:00:00.900 plus 60 seconds is 12:01:00.900, stored as 12:01:00.
    EXPECT_EQ(saved->lastAccessedAt, DateTime::local(2024, 5, 1, 12, 1, 0));
    EXPECT_TRUE(saved->isFullyCompleted);
    // QVariant compares numbers by value, so the int 3 matches whichever number type the parser
    // returns.
    EXPECT_EQ(LocalLessonProgressRepository::parseStepProgress(*saved), progress);
    EXPECT_TRUE(*runTask(_repository.isCompleted(u"s1"_s)).value);
    // A lesson without a row counts as not completed; it is not an error.
    EXPECT_FALSE(*runTask(_repository.isCompleted(u"other"_s)).value);
}

TEST_F(LocalLessonProgressRepositoryTest, SavesOfTheSameNewLessonAtOnceAllSucceedOnOneRow) {
    // QCoro tasks start running when called, so all twelve, eight saves and four marks, are under
    // way before the first one is awaited. Each may find the lesson still without a row, and none
    // may fail on the insert of another.
    std::vector<QCoro::Task<>> saves;
    for (int i = 0; i < 8; ++i) {
        saves.push_back(_repository.saveProgress({u"step"_s + QString::number(i)}, u"new"_s, {}));
        if (i % 2 == 0) saves.push_back(_repository.markCompleted(u"new"_s));
    }
    for (auto &save : saves) {
        const auto outcome = runTask(std::move(save));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    }
    // Counts in the table itself, since a read by lesson would not reveal a second row.
    const auto count = runTask(_device.database.run([](SqliteDatabase &db) {
        auto statement = db.prepare("SELECT COUNT(*) FROM local_lesson_progress_table");
        statement.step();
        return statement.integer(0);
    }));
    EXPECT_EQ(*count.value, 1);
    // The writes take effect in the order they were started, so the last save wins, and the flag
    // from the marks survives the saves after them.
    EXPECT_EQ(row(u"new"_s)->completedStepsJson, u"[\"step7\"]");
    EXPECT_TRUE(row(u"new"_s)->isFullyCompleted);
}

TEST_F(LocalLessonProgressRepositoryTest, SetsAreStoredAsListsAndUnencodableValuesRaise) {
    const StepProgress withSet{
        {u"flashcards"_s, QVariantMap{{u"seen"_s, QVariant::fromValue(QSet<QString>{u"w1"_s})}}}};
    ASSERT_TRUE(runTask(_repository.saveProgress({}, u"s1"_s, withSet)).ok());
    EXPECT_EQ(row(u"s1"_s)->stepProgressJson, u"{\"flashcards\":{\"seen\":[\"w1\"]}}");

    // QPoint has no JSON form, unlike the set above, which becomes a list.
    const StepProgress unencodable{
        {u"reading"_s, QVariantMap{{u"at"_s, QVariant::fromValue(QPoint(1, 2))}}}};
    EXPECT_TRUE(
        runTask(_repository.saveProgress({}, u"s2"_s, unencodable)).failedWith<FormatException>());
    // Encoding fails before anything is written, so no half-filled row is left behind.
    EXPECT_FALSE(row(u"s2"_s).has_value());
}

TEST_F(LocalLessonProgressRepositoryTest, OverLongTextsAreRefusedAndTheRowKept) {
    ASSERT_TRUE(runTask(_repository.saveProgress({u"reading"_s}, u"s1"_s, {})).ok());
    // As JSON this is 2000 quoted names of 12 characters, 1999 commas and two brackets: 26001
    // characters, too long for the column.
    const QStringList tooMany(2000, u"focusDrill"_s);
    EXPECT_TRUE(
        runTask(_repository.saveProgress(tooMany, u"s1"_s, {})).failedWith<InvalidDataException>());
    EXPECT_EQ(row(u"s1"_s)->completedStepsJson, u"[\"reading\"]");
}

TEST(LocalLessonProgressParsing, MalformedTextsReadBackEmpty) {
    struct Case {
        const char *why;
        QString completed;
        QString progress;
        QStringList steps;
        StepProgress stepProgress;
    };
    // Parsing is all or nothing for each text: in ["reading", 3] the number empties the whole
    // list, where the cloud decoder would keep "reading". A text of the wrong kind, such as an
    // object for the steps, also reads as empty instead of raising.
    const Case cases[] = {
        {"well formed",
         u"[\"reading\",\"summary\"]"_s,
         u"{\"reading\":{\"a\":1}}"_s,
         {u"reading"_s, u"summary"_s},
         {{u"reading"_s, QVariantMap{{u"a"_s, 1.0}}}}},
        {"not JSON", u"[reading"_s, u"{"_s, {}, {}},
        {"wrong kinds", u"{}"_s, u"[]"_s, {}, {}},
        {"one entry not an object empties the whole map",
         u"[\"reading\", 3]"_s,
         u"{\"reading\":{\"a\":1},\"exercises\":5}"_s,
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const auto data = rowWith(c.completed, c.progress);
        EXPECT_EQ(LocalLessonProgressRepository::parseCompletedSteps(data), c.steps);
        EXPECT_EQ(LocalLessonProgressRepository::parseStepProgress(data), c.stepProgress);
    }
}

TEST_F(LocalLessonProgressRepositoryTest, BatchedFormsReadAndWriteManyLessonsInOneGo) {
    ASSERT_TRUE(runTask(_repository.markCompleted(u"done"_s)).ok());
    _clock.advanceSeconds(60);
    const StepProgress progress{{u"reading"_s, QVariantMap{{u"score"_s, 7}}}};
    // One entry updates the completed lesson and the other inserts a new one, so both paths run in
    // a single batch.
    const auto saved = runTask(_repository.saveProgressBatch(
        {{{u"reading"_s}, u"done"_s, progress}, {{u"reading"_s, u"deepDive"_s}, u"new"_s, {}}}));
    ASSERT_TRUE(saved.ok()) << saved.errorText().toStdString();

    const auto rows = runTask(_repository.getProgressBatch({u"done"_s, u"new"_s, u"missing"_s}));
    ASSERT_TRUE(rows.ok()) << rows.errorText().toStdString();
    // An id without a row is left out of the result instead of being mapped to an empty row.
    EXPECT_EQ(rows.value->keys().size(), 2);
    for (const QString &id : {u"done"_s, u"new"_s}) {
        SCOPED_TRACE(id.toStdString());
        // The batched read has to give exactly the row that the single read gives.
        EXPECT_EQ(rows.value->value(id), *row(id));
    }
    EXPECT_TRUE(rows.value->value(u"done"_s).isFullyCompleted);
    EXPECT_EQ(LocalLessonProgressRepository::parseStepProgress(rows.value->value(u"done"_s)),
              progress);
    EXPECT_EQ(rows.value->value(u"new"_s).lastAccessedAt, DateTime::local(2024, 5, 1, 12, 1, 0));
}

TEST_F(LocalLessonProgressRepositoryTest, ABatchWithAFailingSaveStoresNone) {
    // The trigger makes SQLite abort the insert for one lesson id, so a save can fail after an
    // earlier one in the same batch has already been written.
    ASSERT_TRUE(runTask(_device.database.run([](SqliteDatabase &db) {
                    db.execute(
                        "CREATE TRIGGER refuse BEFORE INSERT ON local_lesson_progress_table "
                        "WHEN NEW.scenario_id = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END");
                })).ok());
    struct Case {
        const char *why;
        QList<LessonProgressSave> saves;
    };
    // The failing save comes second in both cases. The first batch is stopped by the
    // 26001-character text; the second gets as far as the trigger and needs a rollback to remove
    // "a" again.
    const Case cases[] = {
        {"refused before the database",
         {{{}, u"a"_s, {}}, {QStringList(2000, u"focusDrill"_s), u"b"_s, {}}}},
        {"failed inside the transaction", {{{}, u"a"_s, {}}, {{}, u"boom"_s, {}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(runTask(_repository.saveProgressBatch(c.saves)).ok());
        // Even the valid save of "a" must be absent, or a caller told of a failure would find half
        // of the batch stored.
        EXPECT_TRUE(runTask(_repository.getProgressBatch({u"a"_s, u"b"_s})).value->isEmpty());
    }
}
