/*
 * Keeps sessions and section audio in memory maps and in files under the documents directory.
 * Writes go to memory first and then to disk; session and audio reads try memory, then the file,
 * and put what they load back into memory. Disk work is packed into jobs that capture copies and
 * run through FileWork, so they touch neither the service nor its maps. Ids become file names, so
 * each method that takes one rejects an unusable id before anything else.
 */
#include "data/listening/listening_cache_service.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <variant>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "core/safe_path.h"
#include "data/offline/file_work.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kListeningCacheServiceComponent = u"ListeningCache";

void logListeningCacheService(const QString &message) {
    diag::print(kListeningCacheServiceComponent, message);
}

// Creates each missing folder with its parents; runs on the file thread.
void makeFolders(const ListeningCacheService::Folders &folders) {
    // mkpath also succeeds for a folder that already exists, so jobs can call this each time. They
    // need to, since clearAllCache deletes both folders.
    for (const QString &folder : {folders.sessions, folders.audio}) {
        if (!QDir().mkpath(folder)) throw Exception(u"Cannot create the folder " + folder);
    }
}

// Returns an empty text on success and the error otherwise. QSaveFile writes to a temporary file
// and replaces the target only in commit, so an early return leaves an existing file as it was.
QString writeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) return file.errorString();
    if (!file.flush()) return file.errorString();
    if (!file.commit()) return file.errorString();
    return {};
}

// The extension to store under, and the one a previous copy of the same audio may have. The hex
// text is set only when the header was not recognised.
struct AudioFormat {
    QString extension;
    QString otherExtension;
    std::optional<QString> unexpectedHeaderHex;
};

// Decides by the first bytes: "RIFF" is wav, "ID3" is mp3, and a first byte of FF is mp3, so FF FB
// gives "fffb" and .mp3. Anything else, such as 00 01, is stored as .wav with "0001" reported.
// Fewer than four bytes count as wav without a report.
AudioFormat audioFormatOf(const QByteArray &bytes) {
    const AudioFormat wav{u".wav"_s, u".mp3"_s, std::nullopt};
    const AudioFormat mp3{u".mp3"_s, u".wav"_s, std::nullopt};
    if (bytes.size() < 4) return wav;
    if (bytes.startsWith("RIFF")) return wav;
    if (bytes.startsWith("ID3")) return mp3;
    const QString hex = QString::fromLatin1(bytes.left(2).toHex());
    if (hex.startsWith(u"ff")) return mp3;
    AudioFormat other = wav;
    other.unexpectedHeaderHex = hex;
    return other;
}

// Looks for .wav before .mp3, so if both existed the .wav would win; cacheAudio removes the other
// file for this reason.
std::optional<QString> findAudioFile(const QString &audioFolder, const QString &key) {
    for (const QString &extension : {u".wav"_s, u".mp3"_s}) {
        const auto path = SafePath::childPath(audioFolder, key + extension);
        if (path && QFileInfo(*path).isFile()) return path;
    }
    return std::nullopt;
}

// Counts files directly in the folder, hidden ones included, and does not enter subfolders. A
// missing folder counts as 0.
qint64 sizeOfDirectFiles(const QString &folder) {
    qint64 total = 0;
    const QDir dir(folder);
    if (!dir.exists()) return 0;
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        total += entry.size();
    return total;
}

}  // namespace

ListeningCacheService::ListeningCacheService(const DocumentsDirectory &documents)
    : _documents(documents) {}

// Names both the memory entry and the file: session "abc" with section 2 gives "abc-section-2".
// Changing the pattern would orphan the files already stored.
QString ListeningCacheService::audioKey(const QString &sessionId, qint64 sectionIndex) {
    return sessionId + u"-section-" + QString::number(sectionIndex);
}

// Works out the two paths on first use and remembers them; it creates nothing on disk. Throws when
// there is no documents directory, and then remembers nothing, so a later call tries again.
ListeningCacheService::Folders ListeningCacheService::folders() {
    if (!_state->folders) {
        const QString documents = _documents.path();
        if (documents.isEmpty())
            throw Exception(QStringLiteral("The documents directory is not available"));
        _state->folders =
            Folders{documents + u"/listening_sessions", documents + u"/listening_audio"};
    }
    return *_state->folders;
}

QCoro::Task<> ListeningCacheService::cacheSession(ListeningSession session) {
    if (!SafePath::isSafeComponent(session.id)) {
        logListeningCacheService(
            u"Error caching session: the session id is not a usable file name"_s);
        co_return;
    }
    // Stored before the file is written, so the session can be served from memory even if the
    // write fails; that failure is only logged.
    _state->sessions.insert(session.id, session);
    const Folders where = folders();
    const QString id = session.id;
    // Serialised before the job is built, so the job needs only the text and not the session.
    const QByteArray text = session.toJson().toJsonText();
    auto job = [where, id, text]() -> QString {
        makeFolders(where);
        const auto path = SafePath::childPath(where.sessions, id + u".json");
        if (!path) return u"unusable file name"_s;
        return writeFile(*path, text);
    };
    const QString error = co_await FileWork::run(std::move(job));
    if (error.isEmpty())
        logListeningCacheService(u"Session cached: " + id);
    else
        logListeningCacheService(u"Error caching session: " + error);
}

// A missing file and an unreadable one both give an empty result, but only the second is logged.
// In the variant, monostate means no file and QString an error.
QCoro::Task<std::optional<ListeningSession>> ListeningCacheService::getSessionFromCache(
    QString id) {
    if (!SafePath::isSafeComponent(id)) co_return std::nullopt;
    if (const auto hit = _state->sessions.constFind(id); hit != _state->sessions.cend()) {
        logListeningCacheService(u"Session served from memory: " + id);
        co_return *hit;
    }
    // Taken before the await so that the code after it reaches the maps through this copy and not
    // through the service.
    auto state = _state;
    const Folders where = folders();
    using Outcome = std::variant<std::monostate, ListeningSession, QString>;
    auto job = [where, sessionId = id]() -> Outcome {
        makeFolders(where);
        const auto path = SafePath::childPath(where.sessions, sessionId + u".json");
        if (!path || !QFileInfo::exists(*path)) return std::monostate{};
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly)) return file.errorString();
        // A damaged file becomes an error text inside the job, so the caller sees a miss rather
        // than an exception.
        try {
            return ListeningSession::fromJson(JsonRead::parseObject(file.readAll()));
        } catch (const std::exception &error) {
            return describeException(error);
        }
    };
    const Outcome outcome = co_await FileWork::run(std::move(job));
    if (const auto *error = std::get_if<QString>(&outcome)) {
        logListeningCacheService(u"Error reading cached session: " + *error);
        co_return std::nullopt;
    }
    const auto *session = std::get_if<ListeningSession>(&outcome);
    if (session == nullptr) co_return std::nullopt;
    state->sessions.insert(id, *session);
    logListeningCacheService(u"Session loaded from file: " + id);
    co_return *session;
}

// Keeps one file per section. Memory is filled first, and a failed write is logged without
// removing that entry.
QCoro::Task<> ListeningCacheService::cacheAudio(QString sessionId, qint64 sectionIndex,
                                                QByteArray bytes) {
    if (!SafePath::isSafeComponent(sessionId)) {
        logListeningCacheService(
            u"Error caching audio: the session id is not a usable file name"_s);
        co_return;
    }
    const QString key = audioKey(sessionId, sectionIndex);
    _state->audio.insert(key, bytes);
    const AudioFormat format = audioFormatOf(bytes);
    if (format.unexpectedHeaderHex)
        logListeningCacheService(u"Unexpected audio header (hex: " + *format.unexpectedHeaderHex +
                                 u"); storing as .wav");
    const Folders where = folders();
    auto job = [where, key, audio = bytes, format]() -> QString {
        makeFolders(where);
        const auto path = SafePath::childPath(where.audio, key + format.extension);
        const auto sibling = SafePath::childPath(where.audio, key + format.otherExtension);
        if (!path || !sibling) return u"unusable file name"_s;
        // The new file is written before the other is removed, so a failed write leaves the old
        // audio in place. When a section stored as .wav is cached again as mp3, the .wav has to
        // go, or findAudioFile would keep returning it.
        if (QString failed = writeFile(*path, audio); !failed.isEmpty()) return failed;
        QFile other(*sibling);
        if (other.exists() && !other.remove()) return other.errorString();
        return QString();
    };
    const QString error = co_await FileWork::run(std::move(job));
    if (!error.isEmpty()) logListeningCacheService(u"Error caching audio: " + error);
}

QCoro::Task<std::optional<QByteArray>> ListeningCacheService::getAudioFromCache(
    QString sessionId, qint64 sectionIndex) {
    if (!SafePath::isSafeComponent(sessionId)) co_return std::nullopt;
    const QString key = audioKey(sessionId, sectionIndex);
    if (const auto hit = _state->audio.constFind(key); hit != _state->audio.cend()) co_return *hit;
    auto state = _state;
    const Folders where = folders();
    // Both members empty means that no file was found, which is not an error and is not logged.
    struct Outcome {
        std::optional<QByteArray> bytes;
        QString error;
    };
    auto job = [where, key]() -> Outcome {
        makeFolders(where);
        const auto path = findAudioFile(where.audio, key);
        if (!path) return {};
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly))
            return {std::nullopt, u"Error reading " + *path + u": " + file.errorString()};
        return {file.readAll(), {}};
    };
    const Outcome outcome = co_await FileWork::run(std::move(job));
    if (!outcome.error.isEmpty()) {
        logListeningCacheService(outcome.error);
        co_return std::nullopt;
    }
    if (outcome.bytes) state->audio.insert(key, *outcome.bytes);
    co_return outcome.bytes;
}

// Looks only on disk: audio held in memory whose write failed has no path. An empty result means
// that neither extension was found.
QCoro::Task<std::optional<QString>> ListeningCacheService::getAudioFilePath(QString sessionId,
                                                                            qint64 sectionIndex) {
    if (!SafePath::isSafeComponent(sessionId)) co_return std::nullopt;
    // Has to be read before folders(), which fills the value tested here. Later calls skip
    // creating the folders, since a lookup in a missing folder simply finds nothing.
    const bool firstUse = !_state->folders;
    const Folders where = folders();
    const QString key = audioKey(sessionId, sectionIndex);
    auto job = [where, key, firstUse] {
        if (firstUse) makeFolders(where);
        return findAudioFile(where.audio, key);
    };
    co_return co_await FileWork::run(std::move(job));
}

// Measures the files on disk; what the memory maps hold is not counted.
QCoro::Task<qint64> ListeningCacheService::getTotalCacheSize() {
    const Folders where = folders();
    auto job = [where] {
        makeFolders(where);
        return sizeOfDirectFiles(where.sessions) + sizeOfDirectFiles(where.audio);
    };
    co_return co_await FileWork::run(std::move(job));
}

// Memory is emptied first and stays empty even if a deletion fails. The folders themselves are
// removed and come back with the next job that calls makeFolders. A failure on the sessions folder
// ends the job before the audio folder is tried.
QCoro::Task<> ListeningCacheService::clearAllCache() {
    _state->sessions.clear();
    _state->audio.clear();
    const Folders where = folders();
    auto job = [where]() -> QString {
        makeFolders(where);
        for (const QString &folder : {where.sessions, where.audio}) {
            QDir dir(folder);
            if (dir.exists() && !dir.removeRecursively()) return u"could not delete " + folder;
        }
        return QString();
    };
    const QString error = co_await FileWork::run(std::move(job));
    if (error.isEmpty())
        logListeningCacheService(u"All cache cleared"_s);
    else
        logListeningCacheService(u"Error clearing cache: " + error);
}
