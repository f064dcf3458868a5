/*
 * Stores section audio as files, one folder per session inside the owner's folder. Each public
 * method first awaits cacheDir for the owner's folder, then gives FileWork a job holding copies of
 * what it needs; the first job also creates the folder. Once cacheDir has answered, no method
 * touches a member again, so the instance may go away while its job runs. Session ids become paths
 * only through sessionFolder, which turns away names that are not plain.
 */
#include "data/offline/local_listening_audio_repository.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/safe_path.h"
#include "data/database/app_database.h"
#include "data/offline/file_work.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kLocalListeningAudioRepositoryComponent = u"LocalListeningAudio";

// Creates the folder only for a first-use job; mkpath also succeeds when it already exists. Later
// jobs do not recreate a folder removed meanwhile, so the reading jobs treat a missing one as
// empty.
void prepare(const QString &folder, bool firstUse) {
    if (firstUse && !QDir().mkpath(folder)) throw Exception(u"Cannot create the folder " + folder);
}

// The session's folder inside the audio folder, or nothing for an id that is not a plain name.
std::optional<QString> sessionFolder(const QString &folder, const QString &sessionId) {
    if (!SafePath::isPlainName(sessionId)) return std::nullopt;
    return SafePath::childPath(folder, sessionId);
}

QString sectionFileName(qint64 sectionIndex) {
    return u"section_" + QString::number(sectionIndex) + u".wav";
}

}  // namespace

LocalListeningAudioRepository::LocalListeningAudioRepository(const DocumentsDirectory &documents,
                                                             CurrentUser &owner)
    : _documents(documents), _owner(owner) {}

// Two first calls may both wait for the owner and both answer firstUse, which costs only a second
// mkpath. A throw leaves _cacheDir empty, so the next call starts over; once set, it stays for the
// life of the instance.
QCoro::Task<LocalListeningAudioRepository::Folder> LocalListeningAudioRepository::cacheDir() {
    const Lifetime::Watch alive = _lifetime.watch();
    if (_cacheDir) co_return Folder{QString(*_cacheDir), false};
    const QString documents = _documents.path();
    if (documents.isEmpty())
        throw Exception(QStringLiteral("The documents directory is not available"));
    const DbOwner owner = co_await findDbOwner(&_owner);
    // The instance may have gone during the await, so this comes before _cacheDir is written.
    alive.check();
    const std::optional<QString> folder =
        SafePath::childPath(QDir(documents).filePath(u"offline_audio"_s), ownerComponent(owner));
    if (!folder) throw Exception(QStringLiteral("The owner has no usable folder name"));
    _cacheDir = *folder;
    co_return Folder{QString(*folder), true};
}

QCoro::Task<QString> LocalListeningAudioRepository::saveAudio(QByteArray audioBytes,
                                                              qint64 sectionIndex,
                                                              QString sessionId) {
    const Folder folder = co_await cacheDir();
    auto job = [folder, sessionName = sessionId, section = sectionIndex,
                bytes = audioBytes]() -> QString {
        prepare(folder.path, folder.firstUse);
        const auto session = sessionFolder(folder.path, sessionName);
        if (!session) throw Exception(QStringLiteral("The session id is not a usable folder name"));
        // Checked before mkpath, which would accept a link to a folder and let the file be written
        // wherever it leads.
        if (QFileInfo(*session).isSymLink())
            throw Exception(QStringLiteral("The session folder is a link"));
        if (!QDir().mkpath(*session)) throw Exception(u"Cannot create the folder " + *session);
        const QString path = *SafePath::childPath(*session, sectionFileName(section));
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // or short write leaves the earlier audio as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            throw Exception(u"Cannot write " + path + u": " + file.errorString());
        }
        return QDir::toNativeSeparators(path);
    };
    const QString path = co_await FileWork::run(std::move(job));
    diag::print(kLocalListeningAudioRepositoryComponent,
                u"Saved audio: " + path + u" (" + QString::number(audioBytes.size()) + u" bytes)");
    co_return path;
}

QCoro::Task<bool> LocalListeningAudioRepository::isAudioCached(qint64 sectionIndex,
                                                               QString sessionId) {
    const Folder folder = co_await cacheDir();
    auto job = [folder, sessionName = sessionId, section = sectionIndex] {
        prepare(folder.path, folder.firstUse);
        const auto session = sessionFolder(folder.path, sessionName);
        // An unusable id gives false. Only the file's presence counts, so a zero-byte file is
        // cached too.
        return session && QFileInfo(*session + u'/' + sectionFileName(section)).isFile();
    };
    co_return co_await FileWork::run(std::move(job));
}

QCoro::Task<qint64> LocalListeningAudioRepository::getSessionCacheSize(QString sessionId) {
    const Folder folder = co_await cacheDir();
    auto job = [folder, sessionName = sessionId] {
        prepare(folder.path, folder.firstUse);
        const auto session = sessionFolder(folder.path, sessionName);
        // A missing or linked folder counts as 0. The literal is 0LL because the lambda's return
        // type is deduced and must match the qint64 of the other return.
        if (!session || QFileInfo(*session).isSymLink() || !QFileInfo(*session).isDir()) return 0LL;
        qint64 total = 0;
        for (const QFileInfo &entry : QDir(*session).entryInfoList(QDir::Files | QDir::Hidden))
            if (!entry.isSymLink()) total += entry.size();
        return total;
    };
    co_return co_await FileWork::run(std::move(job));
}

QCoro::Task<qint64> LocalListeningAudioRepository::getTotalCacheSize() {
    const Folder folder = co_await cacheDir();
    auto job = [folder] {
        prepare(folder.path, folder.firstUse);
        if (!QFileInfo(folder.path).isDir()) return 0LL;
        qint64 total = 0;
        // Without FollowSymlinks the iterator does not enter linked folders, and linked files are
        // skipped below: sessions of 100 and 50 bytes plus a link to a 900-byte file give 150.
        QDirIterator it(folder.path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (!it.fileInfo().isSymLink()) total += it.fileInfo().size();
        }
        return total;
    };
    co_return co_await FileWork::run(std::move(job));
}

QCoro::Task<> LocalListeningAudioRepository::deleteSessionAudio(QString sessionId) {
    const Folder folder = co_await cacheDir();
    auto job = [folder, sessionName = sessionId] {
        prepare(folder.path, folder.firstUse);
        const auto session = sessionFolder(folder.path, sessionName);
        if (!session) return false;
        // isDir is also true for a link to a folder, so the link test has to come first. A false
        // result means nothing was deleted and keeps the log quiet.
        const QFileInfo info(*session);
        // A link is removed itself, never followed out of the folder.
        if (info.isSymLink()) return QFile::remove(*session);
        if (!info.isDir()) return false;
        if (!QDir(*session).removeRecursively())
            throw Exception(u"Cannot delete the folder " + *session);
        return true;
    };
    if (co_await FileWork::run(std::move(job)))
        diag::print(kLocalListeningAudioRepositoryComponent,
                    u"Deleted session audio: " + sessionId);
}

QCoro::Task<> LocalListeningAudioRepository::clearAll() {
    const Folder folder = co_await cacheDir();
    auto job = [folder] {
        prepare(folder.path, folder.firstUse);
        const QDir dir(folder.path);
        if (!dir.exists()) return false;
        const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            // Links stay in place here, whereas deleteSessionAudio removes one that bears the
            // session's name.
            if (entry.isSymLink()) continue;
            if (entry.isDir()) {
                // The first failure ends the job: entries already deleted stay deleted and later
                // ones are untouched.
                if (!QDir(entry.absoluteFilePath()).removeRecursively())
                    throw Exception(u"Cannot delete the folder " + entry.absoluteFilePath());
            } else if (entry.isFile()) {
                if (!QFile::remove(entry.absoluteFilePath()))
                    throw Exception(u"Cannot delete " + entry.absoluteFilePath());
            }
        }
        return true;
    };
    if (co_await FileWork::run(std::move(job)))
        diag::print(kLocalListeningAudioRepositoryComponent, u"Cleared all cached audio"_s);
}
