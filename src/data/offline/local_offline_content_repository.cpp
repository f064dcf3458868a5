#include "data/offline/local_offline_content_repository.h"

#include <QPointer>

#include "data/database/sqlite.h"

using namespace AppDatabaseSchema;
namespace Col = AppDatabaseSchema::OfflineContentColumns;

namespace {

QByteArray columns(std::initializer_list<const char *> names) {
    QByteArray joined;
    for (const char *name : names) {
        if (!joined.isEmpty()) joined += ", ";
        joined += '"' + QByteArray(name) + '"';
    }
    return joined;
}

const QByteArray kTable = '"' + QByteArray(kOfflineContentTable) + '"';

// The columns an item is read from, in this order (file path and JSON data stay behind).
const QByteArray kItemColumns =
    columns({Col::kId, Col::kContentId, Col::kContentType, Col::kTitle, Col::kDescription,
             Col::kRoadmapStepId, Col::kStatus, Col::kDownloadProgress, Col::kSizeBytes,
             Col::kSavedAt, Col::kLastAccessedAt, Col::kExpiresAt});

const QByteArray kSelectAll = "SELECT " + kItemColumns + " FROM " + kTable;
const QByteArray kSelectByContentId = kSelectAll + " WHERE \"" + Col::kContentId + "\" = ?1";
const QByteArray kSelectExpired = kSelectAll + " WHERE \"" + Col::kExpiresAt + "\" < ?1";
const QByteArray kInsert =
    "INSERT INTO " + kTable + " (" +
    columns({Col::kContentId, Col::kContentType, Col::kTitle, Col::kDescription,
             Col::kRoadmapStepId, Col::kStatus, Col::kDownloadProgress, Col::kAudioFilePath,
             Col::kDataJson, Col::kSizeBytes, Col::kLastAccessedAt, Col::kExpiresAt,
             Col::kSavedAt}) +
    ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
const QByteArray kUpdateSaved =
    "UPDATE " + kTable + " SET \"" + Col::kContentId + "\" = ?1, \"" + Col::kContentType +
    "\" = ?2, \"" + Col::kTitle + "\" = ?3, \"" + Col::kDescription + "\" = ?4, \"" +
    Col::kRoadmapStepId + "\" = ?5, \"" + Col::kStatus + "\" = ?6, \"" + Col::kDownloadProgress +
    "\" = ?7, \"" + Col::kAudioFilePath + "\" = ?8, \"" + Col::kDataJson + "\" = ?9, \"" +
    Col::kSizeBytes + "\" = ?10, \"" + Col::kLastAccessedAt + "\" = ?11, \"" + Col::kExpiresAt +
    "\" = ?12 WHERE \"" + Col::kId + "\" = ?13";
const QByteArray kTouch = "UPDATE " + kTable + " SET \"" + Col::kLastAccessedAt +
                          "\" = ?1 WHERE \"" + Col::kId + "\" = ?2";
const QByteArray kSetStatus =
    "UPDATE " + kTable + " SET \"" + Col::kStatus + "\" = ?1 WHERE \"" + Col::kId + "\" = ?2";
const QByteArray kSelectAvailable = "SELECT 1 FROM " + kTable + " WHERE \"" + Col::kContentId +
                                    "\" = ?1 AND \"" + Col::kStatus + "\" = ?2 LIMIT 1";
const QByteArray kDeleteExpired =
    "DELETE FROM " + kTable + " WHERE \"" + Col::kExpiresAt + "\" < ?1";
const QByteArray kDeleteByContentId =
    "DELETE FROM " + kTable + " WHERE \"" + Col::kContentId + "\" = ?1";
const QByteArray kDeleteAll = "DELETE FROM " + kTable;
const QByteArray kSumSizes = "SELECT SUM(\"" + QByteArray(Col::kSizeBytes) + "\") FROM " + kTable;

std::optional<DateTime> optionalTime(const SqliteStatement &row, int column) {
    const auto seconds = row.optionalInteger(column);
    if (!seconds) return std::nullopt;
    return AppDatabase::fromStoredSeconds(*seconds);
}

// `_toDomain`: unknown kind names fall back to the last kind and the first status.
OfflineContentItem toDomain(const SqliteStatement &row) {
    OfflineContentItem item;
    item.id = QString::number(row.integer(0));
    item.contentId = row.text(1);
    item.contentType =
        offlineContentTypeFromName(row.text(2)).value_or(OfflineContentType::roadmapStep);
    item.title = row.text(3);
    item.description = row.optionalText(4);
    item.roadmapStepId = row.optionalText(5);
    item.status =
        offlineDownloadStatusFromName(row.text(6)).value_or(OfflineDownloadStatus::notDownloaded);
    item.downloadProgress = row.real(7);
    item.sizeBytes = row.integer(8);
    item.savedAt = optionalTime(row, 9);
    item.lastAccessedAt = optionalTime(row, 10);
    item.expiresAt = optionalTime(row, 11);
    return item;
}

QList<OfflineContentItem> readItems(SqliteStatement &statement) {
    QList<OfflineContentItem> items;
    while (statement.step()) items.append(toDomain(statement));
    return items;
}

std::optional<std::int64_t> findRowId(SqliteDatabase &db, const QString &contentId) {
    auto select = db.prepare(kSelectByContentId.constData());
    select.bind(1, contentId);
    if (!select.step()) return std::nullopt;
    return select.integer(0);
}

}  // namespace

LocalOfflineContentRepository::LocalOfflineContentRepository(AppDatabase &database,
                                                             const Clock &clock)
    : _database(database), _clock(clock) {}

QCoro::Task<> LocalOfflineContentRepository::saveContent(OfflineContentSave content) {
    const std::int64_t now = AppDatabase::toStoredSeconds(_clock.now());
    QPointer<AppDatabase> database(&_database);
    auto job = [content, now](SqliteDatabase &db) {
        SqliteTransaction transaction(db);
        const auto rowId = findRowId(db, content.contentId);
        auto write = db.prepare(rowId ? kUpdateSaved.constData() : kInsert.constData());
        write.bind(1, content.contentId)
            .bind(2, offlineContentTypeName(content.contentType))
            .bind(3, content.title)
            .bind(4, content.description)
            .bind(5, content.roadmapStepId)
            .bind(6, offlineDownloadStatusName(OfflineDownloadStatus::downloaded))
            .bind(7, 1.0)
            .bindNull(8)
            .bind(9, content.dataJson)
            .bind(10, static_cast<std::int64_t>(content.sizeBytes))
            .bind(11, now)
            .bind(12, now + kExpirySeconds)
            .bind(13, rowId ? *rowId : now);
        write.run();
        transaction.commit();
    };
    co_await _database.run(std::move(job));
    if (database) database->notifyTableChanged(QString::fromLatin1(kOfflineContentTable));
}

QCoro::Task<std::optional<OfflineContentItem>> LocalOfflineContentRepository::getContent(
    QString contentId) {
    const std::int64_t now = AppDatabase::toStoredSeconds(_clock.now());
    auto job = [contentId, now](SqliteDatabase &db) -> std::optional<OfflineContentItem> {
        SqliteTransaction transaction(db);
        auto select = db.prepare(kSelectByContentId.constData());
        select.bind(1, contentId);
        if (!select.step()) return std::nullopt;
        const OfflineContentItem item = toDomain(select);
        auto touch = db.prepare(kTouch.constData());
        touch.bind(1, now).bind(2, select.integer(0));
        touch.run();
        transaction.commit();
        return item;
    };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<> LocalOfflineContentRepository::markFailed(QString contentId) {
    QPointer<AppDatabase> database(&_database);
    auto job = [contentId](SqliteDatabase &db) {
        SqliteTransaction transaction(db);
        const auto rowId = findRowId(db, contentId);
        if (!rowId) return false;
        auto update = db.prepare(kSetStatus.constData());
        update.bind(1, offlineDownloadStatusName(OfflineDownloadStatus::failed)).bind(2, *rowId);
        update.run();
        transaction.commit();
        return true;
    };
    if (co_await _database.run(std::move(job)) && database)
        database->notifyTableChanged(QString::fromLatin1(kOfflineContentTable));
}

QCoro::Task<bool> LocalOfflineContentRepository::isContentAvailable(QString contentId) {
    auto job = [contentId](SqliteDatabase &db) {
        auto select = db.prepare(kSelectAvailable.constData());
        select.bind(1, contentId)
            .bind(2, offlineDownloadStatusName(OfflineDownloadStatus::downloaded));
        return select.step();
    };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<QList<OfflineContentItem>> LocalOfflineContentRepository::getAllCachedContent() {
    auto job = [](SqliteDatabase &db) {
        auto select = db.prepare(kSelectAll.constData());
        return readItems(select);
    };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<QList<OfflineContentItem>> LocalOfflineContentRepository::getExpiredContent() {
    const std::int64_t now = AppDatabase::toStoredSeconds(_clock.now());
    auto job = [now](SqliteDatabase &db) {
        auto select = db.prepare(kSelectExpired.constData());
        select.bind(1, now);
        return readItems(select);
    };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<int> LocalOfflineContentRepository::deleteExpiredContent() {
    const std::int64_t now = AppDatabase::toStoredSeconds(_clock.now());
    QPointer<AppDatabase> database(&_database);
    auto job = [now](SqliteDatabase &db) {
        auto remove = db.prepare(kDeleteExpired.constData());
        remove.bind(1, now);
        remove.run();
        return db.changes();
    };
    const int deleted = co_await _database.run(std::move(job));
    if (deleted > 0 && database)
        database->notifyTableChanged(QString::fromLatin1(kOfflineContentTable));
    co_return deleted;
}

QCoro::Task<> LocalOfflineContentRepository::deleteContent(QString contentId) {
    QPointer<AppDatabase> database(&_database);
    auto job = [contentId](SqliteDatabase &db) {
        auto remove = db.prepare(kDeleteByContentId.constData());
        remove.bind(1, contentId);
        remove.run();
        return db.changes();
    };
    if (co_await _database.run(std::move(job)) > 0 && database)
        database->notifyTableChanged(QString::fromLatin1(kOfflineContentTable));
}

QCoro::Task<> LocalOfflineContentRepository::clearAll() {
    QPointer<AppDatabase> database(&_database);
    auto job = [](SqliteDatabase &db) { db.execute(kDeleteAll.constData()); };
    co_await _database.run(std::move(job));
    if (database) database->notifyTableChanged(QString::fromLatin1(kOfflineContentTable));
}

QCoro::Task<qint64> LocalOfflineContentRepository::getTotalStorageUsed() {
    auto job = [](SqliteDatabase &db) -> qint64 {
        auto select = db.prepare(kSumSizes.constData());
        if (!select.step()) return 0;
        return select.optionalInteger(0).value_or(0);
    };
    co_return co_await _database.run(std::move(job));
}
