/*
 * Keeps the records of saved offline content in a database table. Each method hands _database.run
 * a job that captures copies, never the repository, and rows are turned into domain items inside
 * the job. Changes are announced with notifyTableChanged after the job, except the access time
 * that getContent updates. The QPointer taken before the await guards that announcement, because
 * the database object may be gone when the coroutine resumes. Where time matters, the clock is
 * read once, before the job is handed over.
 */
#include "data/offline/local_offline_content_repository.h"

#include <QPointer>

#include "data/database/local_offline_content_table.h"
#include "data/database/sqlite.h"

namespace {

// `_toDomain`: unknown kind names fall back to the last kind and the first status; the file
// path and the JSON data stay behind.
OfflineContentItem toDomain(const LocalOfflineContentTableData &row) {
    OfflineContentItem item;
    item.id = QString::number(row.id);
    item.contentId = row.contentId;
    item.contentType =
        offlineContentTypeFromName(row.contentType).value_or(OfflineContentType::roadmapStep);
    item.title = row.title;
    item.description = row.description;
    item.roadmapStepId = row.roadmapStepId;
    item.status =
        offlineDownloadStatusFromName(row.status).value_or(OfflineDownloadStatus::notDownloaded);
    item.downloadProgress = row.downloadProgress;
    item.sizeBytes = row.sizeBytes;
    item.savedAt = row.savedAt;
    item.lastAccessedAt = row.lastAccessedAt;
    item.expiresAt = row.expiresAt;
    return item;
}

QList<OfflineContentItem> toDomain(const QList<LocalOfflineContentTableData> &rows) {
    QList<OfflineContentItem> items;
    items.reserve(rows.size());
    for (const LocalOfflineContentTableData &row : rows) items.append(toDomain(row));
    return items;
}

}  // namespace

LocalOfflineContentRepository::LocalOfflineContentRepository(AppDatabase &database,
                                                             const Clock &clock)
    : _database(database), _clock(clock) {}

QCoro::Task<> LocalOfflineContentRepository::saveContent(OfflineContentSave content) {
    // One reading serves all the dates of this save, so they agree exactly.
    const DateTime now = _clock.now();
    QPointer<AppDatabase> database(&_database);
    LocalOfflineContentTableCompanion row;
    row.contentId = content.contentId;
    row.contentType = offlineContentTypeName(content.contentType);
    row.title = content.title;
    row.description = content.description;
    row.roadmapStepId = content.roadmapStepId;
    // Saving means the content is complete, so a row that was marked failed turns back to
    // downloaded.
    row.status = offlineDownloadStatusName(OfflineDownloadStatus::downloaded);
    row.downloadProgress = 1.0;
    // An explicit null, unlike a column left unset, so saving over an existing row clears the path
    // it held.
    row.audioFilePath = ColumnValue<QString>::null();
    row.dataJson = content.dataJson;
    row.sizeBytes = std::int64_t{content.sizeBytes};
    row.lastAccessedAt = now;
    row.expiresAt = now.addSeconds(kExpirySeconds);
    auto job = [row, now](SqliteDatabase &db) {
        // Lookup and write share a transaction, so no other write comes between finding the row
        // and changing it.
        SqliteTransaction transaction(db);
        const auto existing =
            LocalOfflineContentTable::selectByContentId(db, *row.contentId.value());
        // An update leaves savedAt unset and so keeps the first save's date. Content saved on
        // Monday and again on Friday still shows Monday as savedAt, while its last access is
        // Friday and its expiry counts from Friday.
        if (existing) {
            LocalOfflineContentTable::updateById(db, existing->id, row);
        } else {
            LocalOfflineContentTableCompanion inserted = row;
            inserted.savedAt = now;
            LocalOfflineContentTable::insert(db, inserted);
        }
        transaction.commit();
    };
    co_await _database.run(std::move(job));
    if (database)
        database->notifyTableChanged(QString::fromLatin1(AppDatabaseSchema::kOfflineContentTable));
}

// Reading also records the access, in the same transaction. The item is built from the row as it
// was before that update, so its lastAccessedAt is the previous access, not this one. Expiry is
// neither checked nor extended here, and an unknown id gives none without writing.
QCoro::Task<std::optional<OfflineContentItem>> LocalOfflineContentRepository::getContent(
    QString contentId) {
    const DateTime now = _clock.now();
    auto job = [content = contentId, now](SqliteDatabase &db) -> std::optional<OfflineContentItem> {
        SqliteTransaction transaction(db);
        const auto row = LocalOfflineContentTable::selectByContentId(db, content);
        if (!row) return std::nullopt;
        LocalOfflineContentTableCompanion touch;
        touch.lastAccessedAt = now;
        LocalOfflineContentTable::updateById(db, row->id, touch);
        transaction.commit();
        return toDomain(*row);
    };
    co_return co_await _database.run(std::move(job));
}

// Sets only the status; the row keeps its data, progress and dates. An unknown id changes nothing
// and creates no row.
QCoro::Task<> LocalOfflineContentRepository::markFailed(QString contentId) {
    QPointer<AppDatabase> database(&_database);
    auto job = [content = contentId](SqliteDatabase &db) {
        SqliteTransaction transaction(db);
        const auto row = LocalOfflineContentTable::selectByContentId(db, content);
        if (!row) return false;
        LocalOfflineContentTableCompanion failed;
        failed.status = offlineDownloadStatusName(OfflineDownloadStatus::failed);
        LocalOfflineContentTable::updateById(db, row->id, failed);
        transaction.commit();
        return true;
    };
    // The await stands first so that database is tested after resumption, when it may have become
    // null.
    if (co_await _database.run(std::move(job)) && database)
        database->notifyTableChanged(QString::fromLatin1(AppDatabaseSchema::kOfflineContentTable));
}

// Goes by the stored status alone: no time is passed, so an expired row that is still present can
// answer true. The access time is not updated.
QCoro::Task<bool> LocalOfflineContentRepository::isContentAvailable(QString contentId) {
    auto job = [content = contentId](SqliteDatabase &db) {
        return LocalOfflineContentTable::hasStatus(
            db, content, offlineDownloadStatusName(OfflineDownloadStatus::downloaded));
    };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<QList<OfflineContentItem>> LocalOfflineContentRepository::getAllCachedContent() {
    auto job = [](SqliteDatabase &db) { return toDomain(LocalOfflineContentTable::selectAll(db)); };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<QList<OfflineContentItem>> LocalOfflineContentRepository::getExpiredContent() {
    // Converted to the stored form of a date, so the query compares like with like.
    const std::int64_t now = AppDatabase::toStoredSeconds(_clock.now());
    auto job = [now](SqliteDatabase &db) {
        return toDomain(LocalOfflineContentTable::selectExpired(db, now));
    };
    co_return co_await _database.run(std::move(job));
}

// Reads the clock anew, so an item that expires after a getExpiredContent call can be deleted here
// without having been in that list. Listeners are told only when at least one row went.
QCoro::Task<int> LocalOfflineContentRepository::deleteExpiredContent() {
    const std::int64_t now = AppDatabase::toStoredSeconds(_clock.now());
    QPointer<AppDatabase> database(&_database);
    auto job = [now](SqliteDatabase &db) {
        return LocalOfflineContentTable::deleteExpired(db, now);
    };
    const int deleted = co_await _database.run(std::move(job));
    if (deleted > 0 && database)
        database->notifyTableChanged(QString::fromLatin1(AppDatabaseSchema::kOfflineContentTable));
    co_return deleted;
}

QCoro::Task<> LocalOfflineContentRepository::deleteContent(QString contentId) {
    QPointer<AppDatabase> database(&_database);
    auto job = [content = contentId](SqliteDatabase &db) {
        return LocalOfflineContentTable::deleteByContentId(db, content);
    };
    if (co_await _database.run(std::move(job)) > 0 && database)
        database->notifyTableChanged(QString::fromLatin1(AppDatabaseSchema::kOfflineContentTable));
}

QCoro::Task<> LocalOfflineContentRepository::clearAll() {
    QPointer<AppDatabase> database(&_database);
    auto job = [](SqliteDatabase &db) { LocalOfflineContentTable::deleteAll(db); };
    co_await _database.run(std::move(job));
    // Announced even if the table was already empty, since the job reports no count.
    if (database)
        database->notifyTableChanged(QString::fromLatin1(AppDatabaseSchema::kOfflineContentTable));
}

// The figure comes from the database, so no file is measured here.
QCoro::Task<qint64> LocalOfflineContentRepository::getTotalStorageUsed() {
    auto job = [](SqliteDatabase &db) -> qint64 {
        return LocalOfflineContentTable::totalSizeBytes(db);
    };
    co_return co_await _database.run(std::move(job));
}
