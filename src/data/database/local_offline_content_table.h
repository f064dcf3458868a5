#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/date_time.h"
#include "core/ordered_json.h"
#include "data/database/column_value.h"
#include "data/database/sqlite.h"

// One row of "local_offline_content_table".
struct LocalOfflineContentTableData {
    std::int64_t id = 0;
    QString contentId;
    QString contentType;
    QString title;
    std::optional<QString> description;
    std::optional<QString> roadmapStepId;
    QString status;
    double downloadProgress = 0.0;
    std::optional<QString> audioFilePath;
    std::optional<QString> dataJson;
    std::int64_t sizeBytes = 0;
    DateTime savedAt;
    std::optional<DateTime> lastAccessedAt;
    std::optional<DateTime> expiresAt;

    bool operator==(const LocalOfflineContentTableData &) const = default;
    [[nodiscard]] QString toString() const;
    // Date-times as integer milliseconds since the epoch.
    [[nodiscard]] OrderedJson toJson() const;
};

// The input of an insert or update; absent columns are left out of the statement.
struct LocalOfflineContentTableCompanion {
    ColumnValue<std::int64_t> id;
    ColumnValue<QString> contentId;
    ColumnValue<QString> contentType;
    ColumnValue<QString> title;
    ColumnValue<QString> description;
    ColumnValue<QString> roadmapStepId;
    ColumnValue<QString> status;
    ColumnValue<double> downloadProgress;
    ColumnValue<QString> audioFilePath;
    ColumnValue<QString> dataJson;
    ColumnValue<std::int64_t> sizeBytes;
    ColumnValue<DateTime> savedAt;
    ColumnValue<DateTime> lastAccessedAt;
    ColumnValue<DateTime> expiresAt;

    bool operator==(const LocalOfflineContentTableCompanion &) const = default;
    [[nodiscard]] QString toString() const;
    // Calls `visit` with each column in table order.
    template <typename Visit>
    void visit(Visit &&visit) const {
        visit(id);
        visit(contentId);
        visit(contentType);
        visit(title);
        visit(description);
        visit(roadmapStepId);
        visit(status);
        visit(downloadProgress);
        visit(audioFilePath);
        visit(dataJson);
        visit(sizeBytes);
        visit(savedAt);
        visit(lastAccessedAt);
        visit(expiresAt);
    }
};

// Typed statements on "local_offline_content_table"; run them inside a database job.
class LocalOfflineContentTable final {
public:
    // Throws InvalidDataException listing every failed column.
    static void validateIntegrity(const LocalOfflineContentTableCompanion &companion,
                                  bool isInserting);
    // Reads a row selected as "id", "content_id", ... in column order from `firstColumn`.
    [[nodiscard]] static LocalOfflineContentTableData map(const SqliteStatement &row,
                                                          int firstColumn = 0);

    [[nodiscard]] static std::optional<LocalOfflineContentTableData> selectByContentId(
        SqliteDatabase &db, const QString &contentId);
    // Every row, in the order the database answers them.
    [[nodiscard]] static QList<LocalOfflineContentTableData> selectAll(SqliteDatabase &db);
    // Rows whose expiry lies strictly before `nowSeconds`; rows without expiry never expire.
    [[nodiscard]] static QList<LocalOfflineContentTableData> selectExpired(SqliteDatabase &db,
                                                                           std::int64_t nowSeconds);
    // Whether a row of that content id has that status.
    [[nodiscard]] static bool hasStatus(SqliteDatabase &db, const QString &contentId,
                                        const QString &status);
    // The sum of every row's size; 0 for none.
    [[nodiscard]] static std::int64_t totalSizeBytes(SqliteDatabase &db);

    // A plain insert of the present columns; answers the new row id.
    static std::int64_t insert(SqliteDatabase &db, const LocalOfflineContentTableCompanion &row);
    // Sets the present columns of the row with that id; answers the changed rows.
    static int updateById(SqliteDatabase &db, std::int64_t id,
                          const LocalOfflineContentTableCompanion &changes);
    // Each answers the deleted rows.
    static int deleteExpired(SqliteDatabase &db, std::int64_t nowSeconds);
    static int deleteByContentId(SqliteDatabase &db, const QString &contentId);
    static int deleteAll(SqliteDatabase &db);
};
