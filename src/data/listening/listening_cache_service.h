#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

#include "core/documents_directory.h"
#include "domain/listening_session.h"

// Listening sessions and section audio kept in memory (per instance) and in two folders of
// the documents directory ("listening_sessions", "listening_audio") shared by every
// instance. Nothing expires. A session id that is not a plain file name (empty, ".", "..",
// or holding a separator) is never stored: reads of it miss and nothing is written.
class ListeningCacheService final {
public:
    explicit ListeningCacheService(const DocumentsDirectory &documents);

    QCoro::Task<> cacheSession(ListeningSession session);
    QCoro::Task<std::optional<ListeningSession>> getSessionFromCache(QString id);
    QCoro::Task<> cacheAudio(QString sessionId, qint64 sectionIndex, QByteArray bytes);
    QCoro::Task<std::optional<QByteArray>> getAudioFromCache(QString sessionId,
                                                             qint64 sectionIndex);
    // The stored file of the section's audio; bytes held only in memory give nothing.
    QCoro::Task<std::optional<QString>> getAudioFilePath(QString sessionId, qint64 sectionIndex);
    // Bytes of the files directly inside the two folders.
    QCoro::Task<qint64> getTotalCacheSize();
    QCoro::Task<> clearAllCache();

    // "<session id>-section-<index>".
    [[nodiscard]] static QString audioKey(const QString &sessionId, qint64 sectionIndex);

    struct Folders {
        QString sessions;
        QString audio;
    };

private:
    struct State {
        QHash<QString, ListeningSession> sessions;
        QHash<QString, QByteArray> audio;
        std::optional<Folders> folders;
    };

    // The two folders, found once; throws when the documents directory is unknown.
    [[nodiscard]] Folders folders();

    const DocumentsDirectory &_documents;
    // Coroutines hold their own reference, so an instance destroyed while a file job runs
    // leaves nothing dangling.
    std::shared_ptr<State> _state = std::make_shared<State>();
};
