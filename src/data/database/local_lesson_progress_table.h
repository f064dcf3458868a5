#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "core/date_time.h"
#include "core/ordered_json.h"
#include "data/database/column_value.h"
#include "data/database/sqlite.h"

// One row of "local_lesson_progress_table".
struct LocalLessonProgressTableData {
    std::int64_t id = 0;
    QString scenarioId;
    QString completedStepsJson;
    QString stepProgressJson;
    std::optional<DateTime> lastAccessedAt;
    bool isFullyCompleted = false;

    bool operator==(const LocalLessonProgressTableData &) const = default;
    [[nodiscard]] QString toString() const;
    // Date-times as integer milliseconds since the epoch.
    [[nodiscard]] OrderedJson toJson() const;
};

// The input of an insert or update; absent columns are left out of the statement.
struct LocalLessonProgressTableCompanion {
    ColumnValue<std::int64_t> id;
    ColumnValue<QString> scenarioId;
    ColumnValue<QString> completedStepsJson;
    ColumnValue<QString> stepProgressJson;
    ColumnValue<DateTime> lastAccessedAt;
    ColumnValue<bool> isFullyCompleted;

    // The insert form: the scenario id is required, every other column optional.
    [[nodiscard]] static LocalLessonProgressTableCompanion insert(
        QString scenarioId, ColumnValue<QString> completedStepsJson = {},
        ColumnValue<QString> stepProgressJson = {}, ColumnValue<DateTime> lastAccessedAt = {},
        ColumnValue<bool> isFullyCompleted = {});

    bool operator==(const LocalLessonProgressTableCompanion &) const = default;
    [[nodiscard]] QString toString() const;
    // Calls `visit` with each column in table order.
    template <typename Visit>
    void visit(Visit &&visit) const {
        visit(id);
        visit(scenarioId);
        visit(completedStepsJson);
        visit(stepProgressJson);
        visit(lastAccessedAt);
        visit(isFullyCompleted);
    }
};

// Typed statements on "local_lesson_progress_table"; run them inside a database job.
class LocalLessonProgressTable final {
public:
    // Throws InvalidDataException listing every failed column.
    static void validateIntegrity(const LocalLessonProgressTableCompanion &companion,
                                  bool isInserting);
    // Reads a row selected as "id", "scenario_id", ... in column order from `firstColumn`.
    [[nodiscard]] static LocalLessonProgressTableData map(const SqliteStatement &row,
                                                          int firstColumn = 0);

    [[nodiscard]] static std::optional<LocalLessonProgressTableData> selectByScenarioId(
        SqliteDatabase &db, const QString &scenarioId);
    // A plain insert of the present columns; answers the new row id.
    static std::int64_t insert(SqliteDatabase &db, const LocalLessonProgressTableCompanion &row);
    // Sets the present columns of the row with that scenario id; answers the changed rows.
    static int updateByScenarioId(SqliteDatabase &db, const QString &scenarioId,
                                  const LocalLessonProgressTableCompanion &changes);
};
