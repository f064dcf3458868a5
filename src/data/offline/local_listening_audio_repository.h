#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/documents_directory.h"

// Audio of listening content saved for offline use: "offline_audio/<session id>/section_<i>.wav"
// under the documents directory, shared by every user of the machine. A session id that is
// not a plain file name (empty, ".", "..", a separator) never reaches the disk: a save of it
// raises, reads answer false or 0, a delete does nothing. Other file failures reach the caller.
class LocalListeningAudioRepository final {
public:
    explicit LocalListeningAudioRepository(const DocumentsDirectory &documents);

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
    [[nodiscard]] Folder cacheDir();

    const DocumentsDirectory &_documents;
    std::optional<QString> _cacheDir;
};
