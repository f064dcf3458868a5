/*
 * Reads and writes the rows of "local_offline_content_table" and turns them into typed records.
 * The SQL texts come from the database's statement cache, are bound and stepped, and full rows
 * pass through map(), which reads columns by position. Inserts and updates are checked by
 * validateIntegrity() before a shared CompanionSql writes them. That writer is the only object
 * kept between calls; the connection is handed in each time. Times are whole seconds in the table,
 * DateTime in the records and milliseconds in the JSON.
 */
#include "data/database/local_offline_content_table.h"

#include "data/database/app_database.h"
#include "data/database/app_database_schema.h"
#include "data/database/companion_sql.h"
#include "data/database/table_integrity.h"
#include "domain/record_text.h"

using namespace Qt::StringLiterals;
namespace OfflineColumns = AppDatabaseSchema::OfflineContentColumns;

namespace {

// Built on the first call and shared by insert() and updateById() from then on. The names stand in
// the same order as the fields in the companion's visit(), so a new column has to take the same
// place in both. The last argument names the key column.
const CompanionSql &writesLocalOfflineContentTable() {
    static const CompanionSql sql(
        AppDatabaseSchema::kOfflineContentTable,
        {OfflineColumns::kId, OfflineColumns::kContentId, OfflineColumns::kContentType,
         OfflineColumns::kTitle, OfflineColumns::kDescription, OfflineColumns::kRoadmapStepId,
         OfflineColumns::kStatus, OfflineColumns::kDownloadProgress, OfflineColumns::kAudioFilePath,
         OfflineColumns::kDataJson, OfflineColumns::kSizeBytes, OfflineColumns::kSavedAt,
         OfflineColumns::kLastAccessedAt, OfflineColumns::kExpiresAt},
        OfflineColumns::kId);
    return sql;
}

// The one column list behind the full-row queries, joined to their conditions as adjacent string
// literals. map() reads by position, so adding or moving a name here means changing the offsets
// there.
#define VAMU_ROW                                                                                   \
    "SELECT \"id\", \"content_id\", \"content_type\", \"title\", \"description\", "                \
    "\"roadmap_step_id\", \"status\", \"download_progress\", \"audio_file_path\", \"data_json\", " \
    "\"size_bytes\", \"saved_at\", \"last_accessed_at\", \"expires_at\" "                          \
    "FROM \"local_offline_content_table\""

constexpr char kLocalOfflineContentTableSelectAll[] = VAMU_ROW;
constexpr char kSelectByContentId[] = VAMU_ROW " WHERE \"content_id\" = ?1";
// In SQL a NULL expires_at makes the comparison NULL rather than true, which is how rows without
// an expiry stay out without a test of their own. With an expiry of 1000, the row is left out at
// 1000 and selected at 1001.
constexpr char kSelectExpired[] = VAMU_ROW " WHERE \"expires_at\" < ?1";
// Selects a constant instead of the columns, since hasStatus() asks only whether a row exists;
// LIMIT 1 stops at the first match.
constexpr char kSelectWithStatus[] =
    "SELECT 1 FROM \"local_offline_content_table\" WHERE \"content_id\" = ?1 AND \"status\" = ?2 "
    "LIMIT 1";
constexpr char kSumSizes[] = "SELECT SUM(\"size_bytes\") FROM \"local_offline_content_table\"";
constexpr char kDeleteExpired[] =
    "DELETE FROM \"local_offline_content_table\" WHERE \"expires_at\" < ?1";
constexpr char kDeleteByContentId[] =
    "DELETE FROM \"local_offline_content_table\" WHERE \"content_id\" = ?1";
constexpr char kDeleteAll[] = "DELETE FROM \"local_offline_content_table\"";

#undef VAMU_ROW

// Steps the statement to its end, so the caller must have bound its parameters already. The rows
// must start at column 0, the default of map(); no match gives an empty list.
QList<LocalOfflineContentTableData> readRowsLocalOfflineContentTable(SqliteStatement &statement) {
    QList<LocalOfflineContentTableData> rows;
    while (statement.step()) rows.append(LocalOfflineContentTable::map(statement));
    return rows;
}

// Keeps a NULL column apart from a stored 0, which is a real time and must not turn into "no
// time".
std::optional<DateTime> optionalTime(const SqliteStatement &row, int column) {
    const auto seconds = row.optionalInteger(column);
    if (!seconds) return std::nullopt;
    return AppDatabase::fromStoredSeconds(*seconds);
}

// An empty time becomes a default-constructed OrderedJson, so toJson() can still insert the key.
OrderedJson millisecondsOf(const std::optional<DateTime> &value) {
    return value ? OrderedJson(static_cast<long long>(value->millisecondsSinceEpoch()))
                 : OrderedJson();
}

}  // namespace

QString LocalOfflineContentTableData::toString() const {
    return RecordText(u"LocalOfflineContentTableData")
        .field(u"id", static_cast<qint64>(id))
        .field(u"contentId", contentId)
        .field(u"contentType", contentType)
        .field(u"title", title)
        .field(u"description", description)
        .field(u"roadmapStepId", roadmapStepId)
        .field(u"status", status)
        .field(u"downloadProgress", downloadProgress)
        .field(u"audioFilePath", audioFilePath)
        .field(u"dataJson", dataJson)
        .field(u"sizeBytes", static_cast<qint64>(sizeBytes))
        .field(u"savedAt", savedAt)
        .field(u"lastAccessedAt", lastAccessedAt)
        .field(u"expiresAt", expiresAt)
        .toString();
}

// Inserts a key for every column, in table order, even when an optional value is empty, so the set
// of keys doesn't depend on the row.
OrderedJson LocalOfflineContentTableData::toJson() const {
    const auto text = [](const std::optional<QString> &value) {
        return value ? OrderedJson(*value) : OrderedJson();
    };
    OrderedJson json;
    json.insert(u"id"_s, static_cast<long long>(id));
    json.insert(u"contentId"_s, contentId);
    json.insert(u"contentType"_s, contentType);
    json.insert(u"title"_s, title);
    json.insert(u"description"_s, text(description));
    json.insert(u"roadmapStepId"_s, text(roadmapStepId));
    json.insert(u"status"_s, status);
    json.insert(u"downloadProgress"_s, downloadProgress);
    json.insert(u"audioFilePath"_s, text(audioFilePath));
    json.insert(u"dataJson"_s, text(dataJson));
    json.insert(u"sizeBytes"_s, static_cast<long long>(sizeBytes));
    json.insert(u"savedAt"_s, millisecondsOf(savedAt));
    json.insert(u"lastAccessedAt"_s, millisecondsOf(lastAccessedAt));
    json.insert(u"expiresAt"_s, millisecondsOf(expiresAt));
    return json;
}

QString LocalOfflineContentTableCompanion::toString() const {
    return RecordText(u"LocalOfflineContentTableCompanion")
        .field(u"id", id.toString())
        .field(u"contentId", contentId.toString())
        .field(u"contentType", contentType.toString())
        .field(u"title", title.toString())
        .field(u"description", description.toString())
        .field(u"roadmapStepId", roadmapStepId.toString())
        .field(u"status", status.toString())
        .field(u"downloadProgress", downloadProgress.toString())
        .field(u"audioFilePath", audioFilePath.toString())
        .field(u"dataJson", dataJson.toString())
        .field(u"sizeBytes", sizeBytes.toString())
        .field(u"savedAt", savedAt.toString())
        .field(u"lastAccessedAt", lastAccessedAt.toString())
        .field(u"expiresAt", expiresAt.toString())
        .toString();
}

// The columns passed to nullable() are the same ones map() reads as optional, and the notNull()
// ones match its requireNotNull() calls. Keep the two in step, or a row could be accepted here and
// then refused when read. The closing throwIfFailed() comes after all the columns, so one
// exception can report several failures.
void LocalOfflineContentTable::validateIntegrity(const LocalOfflineContentTableCompanion &companion,
                                                 bool isInserting) {
    TableIntegrity(isInserting)
        .notNull(u"id", companion.id, false)
        .notNull(u"contentId", companion.contentId, true)
        .notNull(u"contentType", companion.contentType, true)
        .notNull(u"title", companion.title, true)
        .nullable(u"description", companion.description)
        .nullable(u"roadmapStepId", companion.roadmapStepId)
        .notNull(u"status", companion.status, false)
        .notNull(u"downloadProgress", companion.downloadProgress, false)
        .nullable(u"audioFilePath", companion.audioFilePath)
        .nullable(u"dataJson", companion.dataJson)
        .notNull(u"sizeBytes", companion.sizeBytes, false)
        .notNull(u"savedAt", companion.savedAt, true)
        .nullable(u"lastAccessedAt", companion.lastAccessedAt)
        .nullable(u"expiresAt", companion.expiresAt)
        .throwIfFailed(companion);
}

LocalOfflineContentTableData LocalOfflineContentTable::map(const SqliteStatement &row,
                                                           int firstColumn) {
    const int c = firstColumn;
    // The required columns are checked before any value is read, because SQLite's own getters turn
    // NULL into 0 or missing text, which would pass for real data. The offsets are places in the
    // select list: with firstColumn 5, the status is read from column 11.
    requireNotNull(row, c, OfflineColumns::kId);
    requireNotNull(row, c + 1, OfflineColumns::kContentId);
    requireNotNull(row, c + 2, OfflineColumns::kContentType);
    requireNotNull(row, c + 3, OfflineColumns::kTitle);
    requireNotNull(row, c + 6, OfflineColumns::kStatus);
    requireNotNull(row, c + 7, OfflineColumns::kDownloadProgress);
    requireNotNull(row, c + 10, OfflineColumns::kSizeBytes);
    requireNotNull(row, c + 11, OfflineColumns::kSavedAt);
    LocalOfflineContentTableData data;
    data.id = row.integer(c);
    data.contentId = row.text(c + 1);
    data.contentType = row.text(c + 2);
    data.title = row.text(c + 3);
    data.description = row.optionalText(c + 4);
    data.roadmapStepId = row.optionalText(c + 5);
    data.status = row.text(c + 6);
    data.downloadProgress = row.real(c + 7);
    data.audioFilePath = row.optionalText(c + 8);
    data.dataJson = row.optionalText(c + 9);
    data.sizeBytes = row.integer(c + 10);
    // The column holds seconds, so a stored 2 comes out of toJson() as 2000.
    data.savedAt = AppDatabase::fromStoredSeconds(row.integer(c + 11));
    data.lastAccessedAt = optionalTime(row, c + 12);
    data.expiresAt = optionalTime(row, c + 13);
    return data;
}

std::optional<LocalOfflineContentTableData> LocalOfflineContentTable::selectByContentId(
    SqliteDatabase &db, const QString &contentId) {
    SqliteStatement statement = db.cached(kSelectByContentId);
    statement.bind(1, contentId);
    // Reads the first match and no further; no match is an empty optional, not an error.
    if (!statement.step()) return std::nullopt;
    return map(statement);
}

QList<LocalOfflineContentTableData> LocalOfflineContentTable::selectAll(SqliteDatabase &db) {
    SqliteStatement statement = db.cached(kLocalOfflineContentTableSelectAll);
    return readRowsLocalOfflineContentTable(statement);
}

QList<LocalOfflineContentTableData> LocalOfflineContentTable::selectExpired(
    SqliteDatabase &db, std::int64_t nowSeconds) {
    SqliteStatement statement = db.cached(kSelectExpired);
    statement.bind(1, nowSeconds);
    return readRowsLocalOfflineContentTable(statement);
}

bool LocalOfflineContentTable::hasStatus(SqliteDatabase &db, const QString &contentId,
                                         const QString &status) {
    SqliteStatement statement = db.cached(kSelectWithStatus);
    statement.bind(1, contentId).bind(2, status);
    return statement.step();
}

std::int64_t LocalOfflineContentTable::totalSizeBytes(SqliteDatabase &db) {
    SqliteStatement statement = db.cached(kSumSizes);
    if (!statement.step()) return 0;
    // SUM without GROUP BY answers one row even for an empty table, and its value is then NULL.
    // That NULL becomes 0 here, so the test above isn't what covers an empty table.
    return statement.optionalInteger(0).value_or(0);
}

std::int64_t LocalOfflineContentTable::insert(SqliteDatabase &db,
                                              const LocalOfflineContentTableCompanion &row) {
    // Checked before any SQL runs, so bad input throws with the table still unchanged.
    validateIntegrity(row, true);
    return writesLocalOfflineContentTable().insert(db, row);
}

int LocalOfflineContentTable::updateById(SqliteDatabase &db, std::int64_t id,
                                         const LocalOfflineContentTableCompanion &changes) {
    // False tells the check that this is an update, where the companion carries just the columns
    // to change.
    validateIntegrity(changes, false);
    return writesLocalOfflineContentTable().update(db, id, changes);
}

// Uses the same condition as selectExpired(). A caller that needs something from the rows, such as
// their audioFilePath, has to select them first with the same nowSeconds, because nothing of them
// is left after this.
int LocalOfflineContentTable::deleteExpired(SqliteDatabase &db, std::int64_t nowSeconds) {
    SqliteStatement statement = db.cached(kDeleteExpired);
    statement.bind(1, nowSeconds);
    statement.run();
    // The count is asked of the connection, not the statement, so it must be read before another
    // write runs on db.
    return db.changes();
}

// Deletes all rows with that content id, and a result of 0 means there was none.
int LocalOfflineContentTable::deleteByContentId(SqliteDatabase &db, const QString &contentId) {
    SqliteStatement statement = db.cached(kDeleteByContentId);
    statement.bind(1, contentId);
    statement.run();
    return db.changes();
}

int LocalOfflineContentTable::deleteAll(SqliteDatabase &db) {
    SqliteStatement statement = db.cached(kDeleteAll);
    statement.run();
    return db.changes();
}
