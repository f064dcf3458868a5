#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "core/composition_lifetime.h"
#include "core/exceptions.h"

// A typed read of a key that holds a value of another type.
class KeyValueTypeError final : public Exception {
public:
    using Exception::Exception;
    [[nodiscard]] QString toString() const override { return u"TypeError: " + message(); }
};

// The preferences file could not be read or written.
class KeyValueStoreException final : public Exception {
public:
    using Exception::Exception;
    [[nodiscard]] QString toString() const override {
        return u"KeyValueStoreException: " + message();
    }
};

// The device's key-value preference store: one file of typed entries, held in memory.
// Reads answer from memory; writes change memory at once and are persisted by a save thread of
// the store's own, so a write costs its caller the change in memory and nothing later. The save
// thread sleeps until a write wakes it, then once the writes have been quiet for a short window
// every change made meanwhile (a burst of writes, one per turn of the event loop) reaches the
// disk with one save; a flush saves at once. A save encodes again only the entries changed since
// the one before. Every save replaces the file atomically (a temporary file, synced, then
// renamed), so a crash leaves either the previous or the new contents. Used from one thread only.
class KeyValueStore final : public QObject {
    Q_OBJECT

public:
    using Value = std::variant<QString, std::int64_t, double, bool, QStringList>;
    using Entries = QHash<QString, Value>;

    // A change is saved once the writes have been quiet this long (a burst of writes, one per
    // turn of the event loop, is saved once it pauses).
    static constexpr std::chrono::milliseconds kSaveWindow{25};
    // A burst that never pauses is saved at the latest this long after its first write.
    static constexpr std::chrono::milliseconds kLongestGather{500};

    // Loads the file off the calling thread. A missing file is an empty store; a file that
    // cannot be fully decoded is moved aside (name + ".corrupt") and the store starts with
    // the entries that could be read; a file that cannot be read raises
    // KeyValueStoreException.
    [[nodiscard]] static QCoro::Task<std::unique_ptr<KeyValueStore>> open(QString filePath);
    // The process-wide store on defaultFilePath(), loaded once; later calls answer at once.
    // It lives until the application object goes and saves what is left then.
    [[nodiscard]] static QCoro::Task<KeyValueStore *> shared();
    // "preferences.json" in the user's configuration folder for this application.
    [[nodiscard]] static QString defaultFilePath();

    ~KeyValueStore() override;
    KeyValueStore(const KeyValueStore &) = delete;
    KeyValueStore &operator=(const KeyValueStore &) = delete;

    [[nodiscard]] const QString &filePath() const { return _filePath; }
    [[nodiscard]] bool contains(const QString &key) const { return _entries.contains(key); }
    [[nodiscard]] QStringList keys() const { return _entries.keys(); }
    // The value with its type, whatever the type; nothing when absent.
    [[nodiscard]] std::optional<Value> value(const QString &key) const {
        const auto found = _entries.constFind(key);
        return found == _entries.cend() ? std::nullopt : std::optional<Value>(*found);
    }

    // Absent keys give nothing; a key of another type raises KeyValueTypeError.
    [[nodiscard]] std::optional<QString> getString(const QString &key) const;
    [[nodiscard]] std::optional<std::int64_t> getInt(const QString &key) const;
    [[nodiscard]] std::optional<double> getDouble(const QString &key) const;
    [[nodiscard]] std::optional<bool> getBool(const QString &key) const;
    [[nodiscard]] std::optional<QStringList> getStringList(const QString &key) const;

    // Change memory at once and answer the change's number, to be awaited with
    // waitPersisted. Setting the stored value again or removing an absent key changes
    // nothing and answers the number of the latest change.
    std::uint64_t set(const QString &key, Value value);
    std::uint64_t remove(const QString &key);

    // Completes once every change up to `change` is on disk, once the writes around it have
    // gone quiet; raises KeyValueStoreException when the save that carried it failed. A wait of a
    // composition raises ReleasedError once the composition is released, the change saved or
    // not.
    [[nodiscard]] QCoro::Task<void> waitPersisted(std::uint64_t change,
                                                  CompositionLifetime *composition = nullptr);
    // Saves what is not on disk yet without waiting for the window, and waits for it.
    [[nodiscard]] QCoro::Task<void> flush();

    [[nodiscard]] int savesForTesting();

protected:
    bool event(QEvent *event) override;

private:
    KeyValueStore(QString filePath, Entries entries);

    // A caller suspended until a change is on disk; lives in its coroutine frame.
    struct Waiter {
        std::uint64_t change = 0;
        std::exception_ptr error;
        std::coroutine_handle<> caller;
    };
    class WaiterAwaitable;
    class LoadAwaitable;

    // The owning thread's side of a change made under _mutex, which it may let go.
    std::uint64_t changed(std::unique_lock<std::mutex> &lock);
    // Starts the save thread, or wakes it when it sleeps (or whatever it does); may let go of
    // the lock.
    void wakeSaver(std::unique_lock<std::mutex> &lock, bool evenIfAwake);
    void saverLoop();
    // Resumes, from the event loop, the waiters whose change is on disk or failed to get there.
    void releaseSettled();
    void saveRemainingBlocking();

    QString _filePath;
    // Written by the owning thread under _mutex; read freely there and by the save thread under
    // _mutex.
    Entries _entries;
    std::uint64_t _change = 0;  // number of the latest change in memory; as _entries

    std::mutex _mutex;
    std::condition_variable _wake;
    // Guarded by _mutex:
    std::uint64_t _attempted = 0;   // the latest change a save started with
    std::uint64_t _persisted = 0;   // every change up to this one is on disk
    std::uint64_t _failedUpTo = 0;  // the latest failed save carried changes up to this one
    std::chrono::steady_clock::time_point _lastWrite;
    QString _failure;
    bool _flush = false;  // save without the window
    bool _retry = false;  // save again although nothing changed since a failed save
    bool _saverIdle = false;
    bool _stopping = false;
    bool _releasePosted = false;
    int _waiting = 0;
    int _saves = 0;

    // The keys set or removed since the save thread last encoded them; guarded by _mutex.
    QSet<QString> _unencoded;
    // Every entry is encoded at the first save; guarded by _mutex.
    bool _encodeAll = true;
    // Each entry as the file holds it, kept by the save thread between saves.
    QHash<QString, QByteArray> _members;

    std::vector<Waiter *> _waiters;  // owning thread only
    std::thread _saver;              // started at the first change
};
