#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

#include "data/storage/key_value_store.h"

// Typed access to the device's key-value store. Until the store has been loaded, reads
// answer nothing and writes do nothing. A write changes what reads see at once and
// completes when the change is on disk; its failure reaches the caller. A key read with
// the getter of another type than it was written with raises KeyValueTypeError.
class LocalStorageService final {
public:
    // The process-wide instance on the shared store; the first call loads it.
    [[nodiscard]] static QCoro::Task<LocalStorageService *> getInstance();

    // An instance on its own file, not loaded until load() completes.
    explicit LocalStorageService(QString filePath);
    ~LocalStorageService();
    LocalStorageService(const LocalStorageService &) = delete;
    LocalStorageService &operator=(const LocalStorageService &) = delete;

    // Loads the file once; later calls answer at once.
    [[nodiscard]] QCoro::Task<void> load();
    [[nodiscard]] bool isLoaded() const { return _store != nullptr; }
    // The loaded store, for the components that share its key space directly.
    [[nodiscard]] KeyValueStore *store() const { return _store; }

    [[nodiscard]] QCoro::Task<std::optional<QString>> getString(QString key);
    [[nodiscard]] QCoro::Task<std::optional<std::int64_t>> getInt(QString key);
    [[nodiscard]] QCoro::Task<std::optional<double>> getDouble(QString key);
    [[nodiscard]] QCoro::Task<std::optional<bool>> getBool(QString key);
    [[nodiscard]] QCoro::Task<std::optional<QStringList>> getStringList(QString key);

    [[nodiscard]] QCoro::Task<void> setString(QString key, QString value);
    [[nodiscard]] QCoro::Task<void> setInt(QString key, std::int64_t value);
    [[nodiscard]] QCoro::Task<void> setDouble(QString key, double value);
    [[nodiscard]] QCoro::Task<void> setBool(QString key, bool value);
    [[nodiscard]] QCoro::Task<void> setStringList(QString key, QStringList value);
    [[nodiscard]] QCoro::Task<void> remove(QString key);

    // Waits until every write made so far is on disk (tests, shutdown).
    [[nodiscard]] QCoro::Task<void> flush();

private:
    struct SharedTag {};
    explicit LocalStorageService(SharedTag);

    [[nodiscard]] QCoro::Task<void> write(QString key, KeyValueStore::Value value);

    QString _filePath;  // empty for the process-wide instance
    std::unique_ptr<KeyValueStore> _owned;
    KeyValueStore *_store = nullptr;
    bool _loading = false;
    QFuture<void> _loaded;  // while loading, for the callers that arrive meanwhile
};
