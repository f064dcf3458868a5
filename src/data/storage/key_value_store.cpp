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

QString typeNameKeyValueStore(const KeyValueStore::Value &value) {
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
    throw KeyValueTypeError(u"The value of \"" + key + u"\" is of type " +
                            typeNameKeyValueStore(*found) + u", not " + wanted);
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
    return QJsonObject{{QStringLiteral("type"), typeNameKeyValueStore(value)},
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
QByteArray encodeMembers(const QHash<QString, QByteArray> &members) {
    qsizetype size = 32;
    for (const QByteArray &member : members) size += member.size() + 1;
    QByteArray bytes;
    bytes.reserve(size);
    bytes.append("{\"format\":").append(QByteArray::number(kFormatVersion));
    bytes.append(",\"entries\":{");
    bool first = true;
    for (const QByteArray &member : members) {
        if (!std::exchange(first, false)) bytes.append(',');
        bytes.append(member);
    }
    bytes.append("}}");
    return bytes;
}

QByteArray encodeEntries(const KeyValueStore::Entries &entries) {
    QJsonObject encoded;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        encoded.insert(it.key(), encodeValue(it.value()));
    const QJsonObject root{{QStringLiteral("format"), kFormatVersion},
                           {QStringLiteral("entries"), encoded}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

struct Decoded {
    KeyValueStore::Entries entries;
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

// Runs on a pool thread.
KeyValueStore::Entries loadFile(const QString &path) {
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
        // What could be read is written back at once, or it would be gone at the next start.
        if (!decoded.entries.isEmpty()) {
            if (const QString error = saveFile(path, encodeEntries(decoded.entries));
                !error.isEmpty())
                diag::print(u"LocalStorage", u"Could not save the kept preferences: " + error);
        }
    }
    return decoded.entries;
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
    if (ok) return {};
    ::unlink(temporary.constData());
    return systemError(error);
}

}  // namespace

namespace {

// Posted by the save thread when a caller waits for a save that has ended.
const QEvent::Type kSavedEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

KeyValueStore::KeyValueStore(QString filePath, Entries entries)
    : _filePath(std::move(filePath)), _entries(std::move(entries)) {}

KeyValueStore::~KeyValueStore() {
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    if (_saver.joinable()) _saver.join();
    // Whatever the save thread left is saved here; this is the shutdown path and may block.
    saveRemainingBlocking();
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
                _entries = loadFile(_filePath);
            } catch (...) {
                _error = std::current_exception();
            }
            resumer->resumeLater(caller);
        }).detach();
    }
    Entries await_resume() {
        if (_error) std::rethrow_exception(_error);
        return std::move(_entries);
    }

private:
    QString _filePath;
    Entries _entries;
    std::exception_ptr _error;
};

QCoro::Task<std::unique_ptr<KeyValueStore>> KeyValueStore::open(QString filePath) {
    LoadAwaitable loading(filePath);
    Entries entries = co_await loading;
    co_return std::unique_ptr<KeyValueStore>(new KeyValueStore(filePath, std::move(entries)));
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
        for (auto &[key, entry] : changedEntries) {
            if (entry) {
                _members.insert(key, encodeMember(key, *entry));
            } else {
                _members.remove(key);
            }
        }
        changedEntries.clear();
        const QByteArray bytes = encodeMembers(_members);
        const QString error = saveFile(_filePath, bytes);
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
        const QString error = saveFile(_filePath, encodeEntries(_entries));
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

#include "moc_key_value_store.cpp"
