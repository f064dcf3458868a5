/*
 * Puts a coroutine interface over a key-value store that is opened late. Until load() has set the
 * store pointer, reads answer nothing, and writes, removals and flushes finish without effect, so
 * load() must complete before values count. Typed setters share one write path that waits for
 * persistence, while getters answer straight from the store.
 */
#include "data/storage/local_storage_service.h"

#include <QCoro/QCoroFuture>

LocalStorageService::LocalStorageService(QString filePath) : _filePath(std::move(filePath)) {}

// The path stays empty, which makes load() borrow the shared store instead of opening and owning
// one.
LocalStorageService::LocalStorageService(SharedTag) {}

LocalStorageService::~LocalStorageService() = default;

QCoro::Task<LocalStorageService *> LocalStorageService::getInstance() {
    // Never released: it lives as long as the process, like the store it reaches.
    static LocalStorageService *instance = nullptr;
    // Assigned before the first suspension, so overlapping callers get the same object. After a
    // failed load it stays, and the next call tries again.
    if (instance == nullptr) instance = new LocalStorageService(SharedTag{});
    co_await instance->load();
    co_return instance;
}

QCoro::Task<void> LocalStorageService::load() {
    if (_store != nullptr) co_return;
    if (_loading) {
        // A local copy, because a later load() may replace the member while this caller is
        // suspended.
        QFuture<void> loaded = _loaded;
        co_await loaded;
        co_return;
    }
    _loading = true;
    auto promise = std::make_shared<QPromise<void>>();
    _loaded = promise->future();
    promise->start();
    std::exception_ptr failure;
    try {
        if (_filePath.isEmpty()) {
            _store = co_await KeyValueStore::shared();
        } else {
            _owned = co_await KeyValueStore::open(_filePath);
            _store = _owned.get();
        }
    } catch (...) {
        // Kept rather than thrown here, so the flag is reset and the promise finished first;
        // otherwise waiting callers would never resume.
        failure = std::current_exception();
        promise->setException(failure);
    }
    // Cleared before finish(), so a caller resumed by it can start a new attempt if the store is
    // still null.
    _loading = false;
    promise->finish();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<std::optional<QString>> LocalStorageService::getString(QString key) {
    if (_store == nullptr) co_return std::nullopt;
    co_return _store->getString(key);
}

QCoro::Task<std::optional<std::int64_t>> LocalStorageService::getInt(QString key) {
    if (_store == nullptr) co_return std::nullopt;
    co_return _store->getInt(key);
}

QCoro::Task<std::optional<double>> LocalStorageService::getDouble(QString key) {
    if (_store == nullptr) co_return std::nullopt;
    co_return _store->getDouble(key);
}

QCoro::Task<std::optional<bool>> LocalStorageService::getBool(QString key) {
    if (_store == nullptr) co_return std::nullopt;
    co_return _store->getBool(key);
}

QCoro::Task<std::optional<QStringList>> LocalStorageService::getStringList(QString key) {
    if (_store == nullptr) co_return std::nullopt;
    co_return _store->getStringList(key);
}

QCoro::Task<void> LocalStorageService::setString(QString key, QString value) {
    return write(std::move(key), std::move(value));
}

QCoro::Task<void> LocalStorageService::setInt(QString key, std::int64_t value) {
    return write(std::move(key), value);
}

QCoro::Task<void> LocalStorageService::setDouble(QString key, double value) {
    return write(std::move(key), value);
}

QCoro::Task<void> LocalStorageService::setBool(QString key, bool value) {
    return write(std::move(key), value);
}

QCoro::Task<void> LocalStorageService::setStringList(QString key, QStringList value) {
    return write(std::move(key), std::move(value));
}

QCoro::Task<void> LocalStorageService::write(QString key, KeyValueStore::Value value) {
    if (_store == nullptr) co_return;
    // The change is made first, then its result is awaited, so a failure raised while persisting
    // reaches the setter's caller.
    co_await _store->waitPersisted(_store->set(key, std::move(value)));
}

QCoro::Task<void> LocalStorageService::remove(QString key) {
    if (_store == nullptr) co_return;
    co_await _store->waitPersisted(_store->remove(key));
}

QCoro::Task<void> LocalStorageService::flush() {
    if (_store == nullptr) co_return;
    co_await _store->flush();
}
