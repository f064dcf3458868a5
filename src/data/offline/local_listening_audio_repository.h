#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/documents_directory.h"
#include "core/lifetime.h"

class CurrentUser;

// Audio of listening content saved for offline use:
// "offline_audio/<owner>/<session id>/section_<i>.wav" under the documents directory. Each
// owner (signed-in identity or guest, named as the database file is) has a folder of its own,
// so clearing or deleting one account's downloads never touches another's. A session id that
// is not a plain name ([A-Za-z0-9_-], as backend ids are) never reaches the disk: a save of it
// raises, reads answer false or 0, a delete does nothing. Other file failures reach the caller.
class LocalListeningAudioRepository final {
public:
    // The owner is read at the first call, as the database reads it.
    LocalListeningAudioRepository(const DocumentsDirectory &documents, CurrentUser &owner);

    // Writes the section's file, replacing an earlier one, and answers its full path.
    QCoro::Task<QString> saveAudio(QByteArray audioBytes, qint64 sectionIndex, QString sessionId);
    QCoro::Task<bool> isAudioCached(qint64 sectionIndex, QString sessionId);
    // Bytes of the files directly inside the session's folder.
    QCoro::Task<qint64> getSessionCacheSize(QString sessionId);
    // Bytes of every file under the folder, however deep.
    QCoro::Task<qint64> getTotalCacheSize();
    QCoro::Task<> deleteSessionAudio(QString sessionId);
    // Empties the folder of its files and folders; the folder itself stays.
    QCoro::Task<> clearAll();

private:
    struct Folder {
        QString path;
        bool firstUse = false;  // the job creates it
    };
    QCoro::Task<Folder> cacheDir();

    const DocumentsDirectory &_documents;
    CurrentUser &_owner;
    std::optional<QString> _cacheDir;
    Lifetime _lifetime;
};
