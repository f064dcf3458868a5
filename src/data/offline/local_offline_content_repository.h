#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/clock.h"
#include "data/database/app_database.h"
#include "domain/offline_content_item.h"

// What `saveContent` writes for one content id.
struct OfflineContentSave {
    QString contentId;
    OfflineContentType contentType = OfflineContentType::roadmapStep;
    QString title;
    std::optional<QString> description;
    std::optional<QString> roadmapStepId;
    std::optional<QString> dataJson;
    qint64 sizeBytes = 0;
};

// The offline catalogue: one row of `local_offline_content_table` per content id in the
// signed-in user's database, answered as OfflineContentItem values. Each read-then-write
// runs as one database job under a transaction, so at most one row per content id exists
// and no race leaves a half-written row. Database failures reach the caller.
class LocalOfflineContentRepository final {
public:
    // Saved content expires this long after its last save.
    static constexpr std::int64_t kExpirySeconds = std::int64_t{7} * 24 * 60 * 60;

    explicit LocalOfflineContentRepository(AppDatabase &database,
                                           const Clock &clock = SystemClock::instance());

    QCoro::Task<> saveContent(OfflineContentSave content);
    // The item, or none; touches its last access time.
    QCoro::Task<std::optional<OfflineContentItem>> getContent(QString contentId);
    QCoro::Task<> markFailed(QString contentId);
    // A "downloaded" row exists; expiry is not looked at.
    QCoro::Task<bool> isContentAvailable(QString contentId);
    QCoro::Task<QList<OfflineContentItem>> getAllCachedContent();
    // Rows whose expiry lies strictly before now; rows without expiry never expire.
    QCoro::Task<QList<OfflineContentItem>> getExpiredContent();
    QCoro::Task<int> deleteExpiredContent();
    QCoro::Task<> deleteContent(QString contentId);
    QCoro::Task<> clearAll();
    QCoro::Task<qint64> getTotalStorageUsed();

private:
    AppDatabase &_database;
    const Clock &_clock;
};
