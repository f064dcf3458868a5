/*
 * Reads and writes lesson progress rows, found by scenario id. A write checks its companion with
 * validateIntegrity and then goes through one shared CompanionSql, which names only the present
 * columns. A read steps a cached statement and turns its row into data with map(). The SELECT, the
 * column list and the offsets in map() all rely on the same column order, so they must change
 * together.
 */
#include "data/database/local_lesson_progress_table.h"

#include "data/database/app_database.h"
#include "data/database/app_database_schema.h"
#include "data/database/companion_sql.h"
#include "data/database/table_integrity.h"
#include "domain/record_text.h"

using namespace Qt::StringLiterals;
namespace ProgressColumns = AppDatabaseSchema::LessonProgressColumns;

namespace {

// map() reads these columns by offset, from 0 for id to 5 for is_fully_completed, so their order
// here is fixed.
constexpr char kSelectByScenarioId[] =
    "SELECT \"id\", \"scenario_id\", \"completed_steps_json\", \"step_progress_json\", "
    "\"last_accessed_at\", \"is_fully_completed\" FROM \"local_lesson_progress_table\" "
    "WHERE \"scenario_id\" = ?";

const CompanionSql &writesLocalLessonProgressTable() {
    // Built once, on the first call, so the statement texts it caches serve every later write. A
    // column's place in the list is its bit in the mask: id is bit 0, scenario_id bit 1. The last
    // argument makes updates select by scenario_id, not by id.
    static const CompanionSql sql(
        AppDatabaseSchema::kLessonProgressTable,
        {ProgressColumns::kId, ProgressColumns::kScenarioId, ProgressColumns::kCompletedStepsJson,
         ProgressColumns::kStepProgressJson, ProgressColumns::kLastAccessedAt,
         ProgressColumns::kIsFullyCompleted},
        ProgressColumns::kScenarioId);
    return sql;
}

}  // namespace

QString LocalLessonProgressTableData::toString() const {
    return RecordText(u"LocalLessonProgressTableData")
        .field(u"id", static_cast<qint64>(id))
        .field(u"scenarioId", scenarioId)
        .field(u"completedStepsJson", completedStepsJson)
        .field(u"stepProgressJson", stepProgressJson)
        .field(u"lastAccessedAt", lastAccessedAt)
        .field(u"isFullyCompleted", isFullyCompleted)
        .toString();
}

OrderedJson LocalLessonProgressTableData::toJson() const {
    OrderedJson json;
    json.insert(u"id"_s, static_cast<long long>(id));
    json.insert(u"scenarioId"_s, scenarioId);
    json.insert(u"completedStepsJson"_s, completedStepsJson);
    json.insert(u"stepProgressJson"_s, stepProgressJson);
    // Milliseconds here, whole seconds in the table: a stored 1700000000 is written as
    // 1700000000000. The key is present even without a date.
    json.insert(u"lastAccessedAt"_s,
                lastAccessedAt
                    ? OrderedJson(static_cast<long long>(lastAccessedAt->millisecondsSinceEpoch()))
                    : OrderedJson());
    json.insert(u"isFullyCompleted"_s, isFullyCompleted);
    return json;
}

LocalLessonProgressTableCompanion LocalLessonProgressTableCompanion::insert(
    QString scenarioId, ColumnValue<QString> completedStepsJson,
    ColumnValue<QString> stepProgressJson, ColumnValue<DateTime> lastAccessedAt,
    ColumnValue<bool> isFullyCompleted) {
    // The empty first value leaves id absent, so the INSERT does not name it and SQLite assigns
    // one. Other absent columns take their table defaults in the same way, such as '[]' for the
    // completed steps.
    return {{},
            std::move(scenarioId),
            std::move(completedStepsJson),
            std::move(stepProgressJson),
            std::move(lastAccessedAt),
            std::move(isFullyCompleted)};
}

QString LocalLessonProgressTableCompanion::toString() const {
    return RecordText(u"LocalLessonProgressTableCompanion")
        .field(u"id", id.toString())
        .field(u"scenarioId", scenarioId.toString())
        .field(u"completedStepsJson", completedStepsJson.toString())
        .field(u"stepProgressJson", stepProgressJson.toString())
        .field(u"lastAccessedAt", lastAccessedAt.toString())
        .field(u"isFullyCompleted", isFullyCompleted.toString())
        .toString();
}

void LocalLessonProgressTable::validateIntegrity(const LocalLessonProgressTableCompanion &companion,
                                                 bool isInserting) {
    // Only scenarioId passes true: it is the one NOT NULL column that has neither a default nor a
    // value assigned by SQLite. The text limits have to be checked here because the CREATE TABLE
    // statement sets none.
    TableIntegrity(isInserting)
        .notNull(u"id", companion.id, false)
        .notNull(u"scenarioId", companion.scenarioId, true)
        .limitedText(u"completedStepsJson", companion.completedStepsJson, false,
                     ProgressColumns::kCompletedStepsJsonMaxLength)
        .limitedText(u"stepProgressJson", companion.stepProgressJson, false,
                     ProgressColumns::kStepProgressJsonMaxLength)
        .nullable(u"lastAccessedAt", companion.lastAccessedAt)
        .notNull(u"isFullyCompleted", companion.isFullyCompleted, false)
        .throwIfFailed(companion);
}

LocalLessonProgressTableData LocalLessonProgressTable::map(const SqliteStatement &row,
                                                           int firstColumn) {
    const int c = firstColumn;
    // A NULL in a required column raises StateError before any field is filled. Offset 4,
    // last_accessed_at, is left out because it may be NULL.
    requireNotNull(row, c, ProgressColumns::kId);
    requireNotNull(row, c + 1, ProgressColumns::kScenarioId);
    requireNotNull(row, c + 2, ProgressColumns::kCompletedStepsJson);
    requireNotNull(row, c + 3, ProgressColumns::kStepProgressJson);
    requireNotNull(row, c + 5, ProgressColumns::kIsFullyCompleted);
    LocalLessonProgressTableData data;
    data.id = row.integer(c);
    data.scenarioId = row.text(c + 1);
    data.completedStepsJson = row.text(c + 2);
    data.stepProgressJson = row.text(c + 3);
    if (!row.isNull(c + 4))
        data.lastAccessedAt = AppDatabase::fromStoredSeconds(row.integer(c + 4));
    data.isFullyCompleted = row.integer(c + 5) != 0;
    return data;
}

std::optional<LocalLessonProgressTableData> LocalLessonProgressTable::selectByScenarioId(
    SqliteDatabase &db, const QString &scenarioId) {
    SqliteStatement statement = db.cached(kSelectByScenarioId);
    statement.bind(1, scenarioId);
    // scenario_id is UNIQUE, so one step finds the only possible row.
    if (!statement.step()) return std::nullopt;
    return map(statement);
}

std::int64_t LocalLessonProgressTable::insert(SqliteDatabase &db,
                                              const LocalLessonProgressTableCompanion &row) {
    // Checked first, so a rejected companion never reaches SQLite. The INSERT has no conflict
    // clause: a second row for the same scenario fails on the UNIQUE constraint instead of
    // replacing the first.
    validateIntegrity(row, true);
    return writesLocalLessonProgressTable().insert(db, row);
}

int LocalLessonProgressTable::updateByScenarioId(SqliteDatabase &db, const QString &scenarioId,
                                                 const LocalLessonProgressTableCompanion &changes) {
    // The answer is 1 or 0, since scenario_id is unique. A 0 means either that no row has this
    // scenario or that the companion had no present columns.
    validateIntegrity(changes, false);
    return writesLocalLessonProgressTable().update(db, scenarioId, changes);
}
