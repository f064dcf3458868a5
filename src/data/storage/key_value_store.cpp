#include "data/storage/key_value_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPromise>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "core/caller_resumer.h"
#include "core/diagnostics.h"

namespace {

constexpr int kFormatVersion = 1;

const QString kText = QStringLiteral("text");
const QString kInteger = QStringLiteral("integer");
const QString kReal = QStringLiteral("real");
const QString kBoolean = QStringLiteral("boolean");
const QString kTextList = QStringLiteral("textList");

QString typeName(const KeyValueStore::Value &value) {
    switch (value.index()) {
        case 0:
            return kText;
        case 1:
            return kInteger;
        case 2:
            return kReal;
        case 3:
            return kBoolean;
        default:
            return kTextList;
    }
}

template <typename T>
std::optional<T> typed(const KeyValueStore::Entries &entries, const QString &key,
                       const QString &wanted) {
    const auto found = entries.constFind(key);
    if (found == entries.cend()) return std::nullopt;
    if (const T *value = std::get_if<T>(&*found)) return *value;
    throw KeyValueTypeError(u"The value of \"" + key + u"\" is of type " + typeName(*found) +
                            u", not " + wanted);
}

// 64-bit integers and reals travel as text: JSON numbers are doubles and hold neither every
// integer nor infinities.
QJsonObject encodeValue(const KeyValueStore::Value &value) {
    QJsonValue encoded;
    switch (value.index()) {
        case 0:
            encoded = std::get<QString>(value);
            break;
        case 1:
            encoded = QString::number(std::get<std::int64_t>(value));
            break;
        case 2:
            encoded = QString::number(std::get<double>(value), 'g', 17);
            break;
        case 3:
            encoded = std::get<bool>(value);
            break;
        default:
            encoded = QJsonArray::fromStringList(std::get<QStringList>(value));
            break;
    }
    return QJsonObject{{QStringLiteral("type"), typeName(value)},
                       {QStringLiteral("value"), encoded}};
}

std::optional<KeyValueStore::Value> decodeValue(const QJsonObject &entry) {
    const QString type = entry.value(u"type").toString();
    const QJsonValue value = entry.value(u"value");
    bool ok = false;
    if (type == kText && value.isString()) return value.toString();
    if (type == kBoolean && value.isBool()) return value.toBool();
    if (type == kInteger && value.isString()) {
        const qlonglong number = value.toString().toLongLong(&ok);
        if (ok) return static_cast<std::int64_t>(number);
    }
    if (type == kReal && value.isString()) {
        const double number = value.toString().toDouble(&ok);
        if (ok) return number;
    }
    if (type == kTextList && value.isArray()) {
        QStringList items;
        for (const QJsonValue &item : value.toArray()) {
            if (!item.isString()) return std::nullopt;
            items.append(item.toString());
        }
        return items;
    }
    return std::nullopt;
}

// One entry as it stands in the file's "entries" object: "key":{"type":...,"value":...}.
QByteArray encodeMember(const QString &key, const KeyValueStore::Value &value) {
    const QByteArray object =
        QJsonDocument(QJsonObject{{key, encodeValue(value)}}).toJson(QJsonDocument::Compact);
    return object.mid(1, object.size() - 2);
}

// The file's text from its entries' members, in any order: readers take the entries by key.
QByteArray encodeMembers(const QHash<QString, QByteArray> &members, std::uint64_t generation) {
    qsizetype size = 64;
    for (const QByteArray &member : members) size += member.size() + 1;
    QByteArray bytes;
    bytes.reserve(size);
    bytes.append("{\"format\":").append(QByteArray::number(kFormatVersion));
    bytes.append(",\"generation\":").append(QByteArray::number(generation));
    bytes.append(",\"entries\":{");
    bool first = true;
    for (const QByteArray &member : members) {
        if (!std::exchange(first, false)) bytes.append(',');
        bytes.append(member);
    }
    bytes.append("}}");
    return bytes;
}

QByteArray encodeEntries(const KeyValueStore::Entries &entries, std::uint64_t generation) {
    QJsonObject encoded;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        encoded.insert(it.key(), encodeValue(it.value()));
    const QJsonObject root{{QStringLiteral("format"), kFormatVersion},
                           {QStringLiteral("generation"), static_cast<qint64>(generation)},
                           {QStringLiteral("entries"), encoded}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// A journal record is one line: the checksum of its text in 16 hexadecimal digits, a space, and
// the text, a JSON object. The checksum tells a whole record from one that a crash cut short or
// left unwritten.
std::uint64_t recordChecksum(QByteArrayView text) {
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (const char byte : text) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

void appendRecord(QByteArray &journal, const QByteArray &text) {
    journal.append(QByteArray::number(recordChecksum(text), 16).rightJustified(16, '0'));
    journal.append(' ').append(text).append('\n');
}

// The journal's first record names the generation of the file it follows.
QByteArray journalHeader(std::uint64_t generation) {
    QByteArray journal;
    appendRecord(journal, "{\"generation\":" + QByteArray::number(generation) + '}');
    return journal;
}

struct Decoded {
    KeyValueStore::Entries entries;
    std::uint64_t generation = 0;
    QString problem;  // empty when every entry was read
};

Decoded decodeEntries(const QByteArray &bytes) {
    Decoded decoded;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        decoded.problem = error.errorString();
        return decoded;
    }
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(u"format").toInt() != kFormatVersion ||
        !root.value(u"entries").isObject()) {
        decoded.problem = QStringLiteral("unknown layout");
        return decoded;
    }
    decoded.generation = static_cast<std::uint64_t>(root.value(u"generation").toInteger(0));
    const QJsonObject entries = root.value(u"entries").toObject();
    int unreadable = 0;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const auto value = decodeValue(it.value().toObject());
        if (value) {
            decoded.entries.insert(it.key(), *value);
        } else {
            ++unreadable;
        }
    }
    if (unreadable > 0) decoded.problem = QString::number(unreadable) + u" unreadable entries";
    return decoded;
}

QString saveFile(const QString &path, const QByteArray &bytes);

// Applies to `entries` the records of the journal that follows the file of `generation`, up to
// the first that is not whole: a crash can only have cut short the last one written, whose save
// never completed. A journal of another generation was folded into the file already.
void replayJournal(const QString &path, std::uint64_t generation, KeyValueStore::Entries &entries) {
    QFile file(KeyValueStore::journalFilePath(path));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    bool header = true;
    for (qsizetype at = 0;;) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) return;
        const QByteArrayView line(bytes.constData() + at, end - at);
        at = end + 1;
        if (line.size() < 18 || line[16] != ' ') return;
        bool ok = false;
        const std::uint64_t checksum = line.first(16).toByteArray().toULongLong(&ok, 16);
        const QByteArrayView text = line.sliced(17);
        if (!ok || checksum != recordChecksum(text)) return;
        const QJsonObject record = QJsonDocument::fromJson(text.toByteArray()).object();
        if (std::exchange(header, false)) {
            if (record.value(u"generation").toInteger(-1) != static_cast<qint64>(generation))
                return;
            continue;
        }
        if (record.size() != 1) return;
        const QString key = record.constBegin().key();
        const QJsonValue value = record.constBegin().value();
        if (value.isNull()) {
            entries.remove(key);
            continue;
        }
        const auto decoded = decodeValue(value.toObject());
        if (!decoded) return;
        entries.insert(key, *decoded);
    }
}

struct Stored {
    KeyValueStore::Entries entries;
    std::uint64_t generation = 0;
};

// Runs on a thread of its own.
Stored loadFile(const QString &path) {
    QFile file(path);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly))
        throw KeyValueStoreException(u"Could not read preferences: " + file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();
    Decoded decoded = decodeEntries(bytes);
    if (!decoded.problem.isEmpty()) {
        // Every unreadable file is kept for inspection under a name of its own.
        QString aside = path + u".corrupt";
        for (int copy = 1; QFileInfo::exists(aside); ++copy)
            aside = path + u".corrupt." + QString::number(copy);
        if (!QFile::rename(path, aside))
            throw KeyValueStoreException(u"Could not set aside unreadable preferences: " +
                                         decoded.problem);
        diag::print(u"LocalStorage", u"Unreadable preferences set aside (" + decoded.problem +
                                         u"); kept " + QString::number(decoded.entries.size()) +
                                         u" entries");
        // The journal followed a file that is gone: its changes cannot be told apart from what
        // was lost, and it must not be replayed over the kept entries.
        QFile::remove(KeyValueStore::journalFilePath(path));
        // What could be read is written back at once, or it would be gone at the next start.
        if (!decoded.entries.isEmpty()) {
            if (const QString error = saveFile(path, encodeEntries(decoded.entries, 0));
                !error.isEmpty())
                diag::print(u"LocalStorage", u"Could not save the kept preferences: " + error);
        }
        return {std::move(decoded.entries), 0};
    }
    replayJournal(path, decoded.generation, decoded.entries);
    return {std::move(decoded.entries), decoded.generation};
}

// Writes the whole of `bytes` to the open file; false with errno set when it cannot.
bool writeAll(int descriptor, const QByteArray &bytes) {
    const char *next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        left -= written;
    }
    return true;
}

QString systemError(int error) {
    return QString::fromStdString(std::generic_category().message(error));
}

// Makes the names in the file's folder (a rename, a new journal) survive a crash. Best effort:
// some file systems cannot sync a folder, and the data itself is synced already.
void syncFolder(const QString &path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// Runs on the save thread; answers an error text, empty on success. The file is replaced as a
// whole: the bytes go to a temporary file of this process beside it (readable by the owner only,
// as preferences may hold a notification token), which is synced and then renamed over it. Plain
// system calls: on this machine each call through the toolkit's safe file costs more than the
// write itself.
QString saveFile(const QString &path, const QByteArray &bytes) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".saving." + QByteArray::number(::getpid());
    const auto openTemporary = [&] {
        return ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    };
    int descriptor = openTemporary();
    // The folder is made only when missing: looking for it before every save costs more than
    // the rare save that finds it gone.
    if (descriptor < 0 && errno == ENOENT) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return QStringLiteral("could not create the preferences folder");
        descriptor = openTemporary();
    }
    if (descriptor < 0) return systemError(errno);
    // A temporary file left by an earlier run may carry wider permissions.
    bool ok = ::fchmod(descriptor, 0600) == 0 && writeAll(descriptor, bytes) &&
              ::fdatasync(descriptor) == 0;
    int error = ok ? 0 : errno;
    if (::close(descriptor) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (ok) {
        syncFolder(path);
        return {};
    }
    ::unlink(temporary.constData());
    return systemError(error);
}

}  // namespace

namespace {

// Posted by the save thread when a caller waits for a save that has ended.
const QEvent::Type kSavedEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

KeyValueStore::KeyValueStore(QString filePath, Entries entries, std::uint64_t generation)
    : _filePath(std::move(filePath)), _entries(std::move(entries)), _generation(generation) {}

KeyValueStore::~KeyValueStore() {
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    if (_saver.joinable()) _saver.join();
    // Whatever the save thread left is saved here; this is the shutdown path and may block.
    saveRemainingBlocking();
    closeJournal();
}

// Reads the file on a thread of its own, started for this one job: cheaper for the caller than
// a pool, which start-up would have to make first.
class KeyValueStore::LoadAwaitable final {
public:
    explicit LoadAwaitable(QString filePath) : _filePath(std::move(filePath)) {}
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller) {
        CallerResumer *const resumer = &CallerResumer::forCurrentThread();
        std::thread([this, caller, resumer] {
            try {
                _stored = loadFile(_filePath);
            } catch (...) {
                _error = std::current_exception();
            }
            resumer->resumeLater(caller);
        }).detach();
    }
    std::unique_ptr<KeyValueStore> await_resume() {
        if (_error) std::rethrow_exception(_error);
        return std::unique_ptr<KeyValueStore>(
            new KeyValueStore(_filePath, std::move(_stored.entries), _stored.generation));
    }

private:
    QString _filePath;
    Stored _stored;
    std::exception_ptr _error;
};

QCoro::Task<std::unique_ptr<KeyValueStore>> KeyValueStore::open(QString filePath) {
    LoadAwaitable loading(filePath);
    std::unique_ptr<KeyValueStore> store = co_await loading;
    co_return store;
}

QCoro::Task<KeyValueStore *> KeyValueStore::shared() {
    static QPointer<KeyValueStore> store;
    static bool loading = false;
    static std::vector<std::shared_ptr<QPromise<KeyValueStore *>>> waiting;
    if (store) co_return store.data();
    if (loading) {
        auto promise = std::make_shared<QPromise<KeyValueStore *>>();
        QFuture<KeyValueStore *> future = promise->future();
        promise->start();
        waiting.push_back(promise);
        co_return co_await future;
    }
    loading = true;
    std::exception_ptr failure;
    try {
        std::unique_ptr<KeyValueStore> opened = co_await open(defaultFilePath());
        store = opened.release();
        store->setParent(QCoreApplication::instance());
    } catch (...) {
        failure = std::current_exception();
    }
    loading = false;
    for (const auto &promise : std::exchange(waiting, {})) {
        if (failure) {
            promise->setException(failure);
        } else {
            promise->addResult(store.data());
        }
        promise->finish();
    }
    if (failure) std::rethrow_exception(failure);
    co_return store.data();
}

QString KeyValueStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           u"/preferences.json";
}

QString KeyValueStore::journalFilePath(const QString &filePath) { return filePath + u".journal"; }

std::optional<QString> KeyValueStore::getString(const QString &key) const {
    return typed<QString>(_entries, key, kText);
}

std::optional<std::int64_t> KeyValueStore::getInt(const QString &key) const {
    return typed<std::int64_t>(_entries, key, kInteger);
}

std::optional<double> KeyValueStore::getDouble(const QString &key) const {
    return typed<double>(_entries, key, kReal);
}

std::optional<bool> KeyValueStore::getBool(const QString &key) const {
    return typed<bool>(_entries, key, kBoolean);
}

std::optional<QStringList> KeyValueStore::getStringList(const QString &key) const {
    return typed<QStringList>(_entries, key, kTextList);
}

std::uint64_t KeyValueStore::set(const QString &key, Value value) {
    std::unique_lock lock(_mutex);
    const auto found = _entries.find(key);
    if (found != _entries.end()) {
        if (*found == value) return _change;
        *found = std::move(value);
    } else {
        _entries.insert(key, std::move(value));
    }
    _unencoded.insert(key);
    return changed(lock);
}

std::uint64_t KeyValueStore::remove(const QString &key) {
    if (!_entries.contains(key)) return _change;
    std::unique_lock lock(_mutex);
    _entries.remove(key);
    _unencoded.insert(key);
    return changed(lock);
}

std::uint64_t KeyValueStore::changed(std::unique_lock<std::mutex> &lock) {
    ++_change;
    _lastWrite = std::chrono::steady_clock::now();
    wakeSaver(lock, false);
    return _change;
}

void KeyValueStore::wakeSaver(std::unique_lock<std::mutex> &lock, bool evenIfAwake) {
    if (!_saver.joinable()) {
        _saver = std::thread([this] { saverLoop(); });
        return;
    }
    if (!std::exchange(_saverIdle, false) && !evenIfAwake) return;
    // Woken after the lock is let go, so that it does not wake only to wait for the lock.
    lock.unlock();
    _wake.notify_one();
}

int KeyValueStore::savesForTesting() {
    const std::lock_guard lock(_mutex);
    return _saves;
}

void KeyValueStore::saverLoop() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(_mutex);
    const auto pending = [this] { return _change > _attempted || _retry; };
    const auto urgent = [this] { return _stopping || _flush; };
    for (;;) {
        // Asleep until a write, a flush or the end wakes it: a quiet store costs nothing.
        _saverIdle = true;
        _wake.wait(lock, [&] { return _stopping || pending(); });
        _saverIdle = false;
        // Writes meanwhile only move the time of the latest one, so a lone write wakes this
        // thread once more, when it is due, and a burst once per pause.
        const auto latest = Clock::now() + kLongestGather;
        while (!urgent()) {
            const auto due = std::min(_lastWrite + kSaveWindow, latest);
            if (Clock::now() >= due) break;
            _wake.wait_until(lock, due, urgent);
        }
        if (_stopping) return;
        _flush = false;
        _retry = false;
        const std::uint64_t change = _change;
        // Only the entries changed since the last save are copied and encoded again; the
        // others keep their encoded members, and the table is never shared with this thread,
        // so a write meanwhile changes it in place.
        std::vector<std::pair<QString, std::optional<Value>>> changedEntries;
        if (std::exchange(_encodeAll, false)) {
            _members.clear();
            for (auto it = _entries.cbegin(); it != _entries.cend(); ++it)
                changedEntries.emplace_back(it.key(), it.value());
        } else {
            changedEntries.reserve(static_cast<size_t>(_unencoded.size()));
            for (const QString &key : std::as_const(_unencoded))
                changedEntries.emplace_back(key, value(key));
        }
        _unencoded.clear();
        lock.unlock();
        // A few changes go to the journal; the file is replaced when there is no journal of its
        // generation yet (the first save, or after a failure) or the journal has grown long.
        const bool replace = _journal < 0 || _journalSize > kLongestJournal;
        QByteArray records;
        for (auto &[key, entry] : changedEntries) {
            if (entry) {
                QByteArray member = encodeMember(key, *entry);
                if (!replace) appendRecord(records, '{' + member + '}');
                _members.insert(key, std::move(member));
            } else {
                _members.remove(key);
                if (!replace)
                    appendRecord(records, QJsonDocument(QJsonObject{{key, QJsonValue::Null}})
                                              .toJson(QJsonDocument::Compact));
            }
        }
        changedEntries.clear();
        const QString error = replace ? replaceFile() : appendToJournal(records);
        if (!error.isEmpty()) diag::print(u"LocalStorage", u"Could not save preferences: " + error);
        lock.lock();
        ++_saves;
        _attempted = change;
        if (error.isEmpty()) {
            _persisted = std::max(_persisted, change);
        } else {
            _failedUpTo = change;
            _failure = error;
        }
        // Only a waiting caller needs the owning thread to run.
        if (_waiting > 0 && !_releasePosted) {
            _releasePosted = true;
            QCoreApplication::postEvent(this, new QEvent(kSavedEvent));
        }
    }
}

QString KeyValueStore::replaceFile() {
    const std::uint64_t generation = _generation + 1;
    const QString error = saveFile(_filePath, encodeMembers(_members, generation));
    if (!error.isEmpty()) return error;
    // The old journal's changes are in the file now; a load passes it over as it names the old
    // generation, so a crash before it is started again loses nothing.
    _generation = generation;
    startJournal();
    return {};
}

void KeyValueStore::startJournal() {
    const bool opening = _journal < 0;
    if (opening) {
        const QByteArray path = QFile::encodeName(journalFilePath(_filePath));
        _journal = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
    const QByteArray header = journalHeader(_generation);
    // A journal left by an earlier run may carry wider permissions.
    const bool ok = _journal >= 0 && (!opening || ::fchmod(_journal, 0600) == 0) &&
                    ::ftruncate(_journal, 0) == 0 && writeAll(_journal, header) &&
                    ::fdatasync(_journal) == 0;
    if (!ok) {
        // The file is saved; the next save replaces it again.
        diag::print(u"LocalStorage",
                    u"Could not start the preferences journal: " + systemError(errno));
        closeJournal();
        return;
    }
    _journalSize = header.size();
    // The journal's records count as saved only once its name is sure to survive a crash.
    if (opening) syncFolder(_filePath);
}

QString KeyValueStore::appendToJournal(const QByteArray &records) {
    if (writeAll(_journal, records) && ::fdatasync(_journal) == 0) {
        _journalSize += records.size();
        return {};
    }
    const int error = errno;
    // What reached the journal may end in a partial record, which a load stops at: the next
    // save replaces the file and starts the journal again.
    closeJournal();
    return systemError(error);
}

void KeyValueStore::closeJournal() {
    if (_journal >= 0) ::close(_journal);
    _journal = -1;
    _journalSize = 0;
}

bool KeyValueStore::event(QEvent *event) {
    if (event->type() != kSavedEvent) return QObject::event(event);
    releaseSettled();
    return true;
}

void KeyValueStore::releaseSettled() {
    std::uint64_t persisted = 0;
    std::uint64_t failedUpTo = 0;
    QString failure;
    {
        const std::lock_guard lock(_mutex);
        _releasePosted = false;
        persisted = _persisted;
        failedUpTo = _failedUpTo;
        failure = _failure;
    }
    const std::exception_ptr failed = failedUpTo > persisted
                                          ? std::make_exception_ptr(KeyValueStoreException(
                                                u"Could not save preferences: " + failure))
                                          : std::exception_ptr();
    std::vector<Waiter *> pending;
    for (Waiter *waiter : _waiters) {
        if (waiter->change <= persisted) {
            CallerResumer::forCurrentThread().resumeLater(waiter->caller);
        } else if (waiter->change <= failedUpTo) {
            waiter->error = failed;
            CallerResumer::forCurrentThread().resumeLater(waiter->caller);
        } else {
            pending.push_back(waiter);
        }
    }
    _waiters = std::move(pending);
    const std::lock_guard lock(_mutex);
    _waiting = static_cast<int>(_waiters.size());
}

void KeyValueStore::saveRemainingBlocking() {
    // The save thread has ended: nothing else touches the state now.
    if (_persisted < _change) {
        // A new generation: the journal of the one before is passed over at the next load.
        const QString error = saveFile(_filePath, encodeEntries(_entries, _generation + 1));
        if (error.isEmpty()) {
            _persisted = _change;
        } else {
            diag::print(u"LocalStorage", u"Could not save preferences: " + error);
        }
    }
    const std::exception_ptr closed = std::make_exception_ptr(
        KeyValueStoreException(QStringLiteral("Preferences closed before saving")));
    for (Waiter *waiter : _waiters) {
        if (waiter->change > _persisted) waiter->error = closed;
        CallerResumer::forCurrentThread().resumeLater(waiter->caller);
    }
    _waiters.clear();
}

class KeyValueStore::WaiterAwaitable final {
public:
    WaiterAwaitable(KeyValueStore &store, std::uint64_t change, CompositionLifetime *composition)
        : _store(store), _composition(composition) {
        _waiter.change = change;
        if (composition != nullptr) _alive = composition->watch();
    }
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller) {
        _waiter.caller = caller;
        _store._waiters.push_back(&_waiter);
        if (_composition != nullptr)
            _released = std::make_shared<CompositionLifetime::Subscription>(
                _composition->onRelease([this, store = QPointer(&_store)] { cancel(store); }));
        std::unique_lock lock(_store._mutex);
        ++_store._waiting;
        if (_waiter.change <= _store._persisted || _waiter.change <= _store._failedUpTo) {
            // Settled already; a change whose save failed is tried once more for this caller.
            if (_waiter.change > _store._persisted) {
                _store._retry = true;
                _store.wakeSaver(lock, true);
            } else if (!_store._releasePosted) {
                _store._releasePosted = true;
                QCoreApplication::postEvent(&_store, new QEvent(kSavedEvent));
            }
        }
    }
    void await_resume() {
        _released.reset();
        if (_alive) _alive->check();
        if (_waiter.error) std::rethrow_exception(_waiter.error);
    }

private:
    // The composition went while the save was pending: the caller leaves the queue and resumes
    // on the next turn. A waiter the store has taken out already is resumed by the store.
    void cancel(const QPointer<KeyValueStore> &store) {
        if (!store) return;
        const auto found = std::find(_store._waiters.begin(), _store._waiters.end(), &_waiter);
        if (found == _store._waiters.end()) return;
        _store._waiters.erase(found);
        {
            const std::lock_guard lock(_store._mutex);
            _store._waiting = static_cast<int>(_store._waiters.size());
        }
        CallerResumer::forCurrentThread().resumeLater(_waiter.caller);
    }

    KeyValueStore &_store;
    CompositionLifetime *_composition;
    std::optional<Lifetime::Watch> _alive;
    // Shared, so the awaitable stays copyable: GCC 12 copies an awaited lvalue.
    std::shared_ptr<CompositionLifetime::Subscription> _released;
    Waiter _waiter;
};

QCoro::Task<void> KeyValueStore::waitPersisted(std::uint64_t change,
                                               CompositionLifetime *composition) {
    if (composition != nullptr) composition->watch().check();
    {
        const std::lock_guard lock(_mutex);
        if (change <= _persisted) co_return;
    }
    WaiterAwaitable persisted(*this, change, composition);
    // The store may be gone when this resumes; nothing below touches it.
    co_await persisted;
}

QCoro::Task<void> KeyValueStore::flush() {
    const std::uint64_t change = _change;
    {
        std::unique_lock lock(_mutex);
        if (change <= _persisted) co_return;
        _flush = true;
        _retry = true;
        wakeSaver(lock, true);
    }
    co_await waitPersisted(change);
}
