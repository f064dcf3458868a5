#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "core/exceptions.h"

struct sqlite3;
struct sqlite3_stmt;

// A failure reported by SQLite; carries the result code and the library's message.
class SqliteException : public Exception {
public:
    SqliteException(int code, QString message) : Exception(std::move(message)), _code(code) {}
    [[nodiscard]] int code() const { return _code; }
    [[nodiscard]] QString toString() const override {
        return u"SqliteException(" + QString::number(_code) + u"): " + message();
    }

private:
    int _code;
};

class SqliteStatement;

// One open SQLite connection. Not thread-safe: each connection belongs to one thread.
class SqliteDatabase final {
public:
    SqliteDatabase() = default;
    // Opens (and creates) the file; ":memory:" for an in-memory database.
    explicit SqliteDatabase(const QString &path);
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase &&other) noexcept
        : _db(std::exchange(other._db, nullptr)),
          _cache(std::move(other._cache)),
          _attached(std::move(other._attached)) {}
    SqliteDatabase &operator=(SqliteDatabase &&other) noexcept;
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    [[nodiscard]] bool isOpen() const { return _db != nullptr; }
    void close();
    // Runs one or more statements without results.
    void execute(const char *sql);
    [[nodiscard]] SqliteStatement prepare(const char *sql);
    // Like prepare, but the compiled statement is kept on this connection for the next
    // call with the same text; the handle resets it when it goes.
    [[nodiscard]] SqliteStatement cached(const char *sql);
    [[nodiscard]] std::int64_t lastInsertRowId() const;
    [[nodiscard]] int changes() const;
    [[nodiscard]] int userVersion();
    void setUserVersion(int version);
    [[nodiscard]] sqlite3 *handle() const { return _db; }

    // An object that lives as long as this connection, one per type, made on first use: what
    // the layers above keep per connection.
    template <typename T>
    [[nodiscard]] T &attached() {
        std::shared_ptr<void> &slot = _attached[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }

    [[noreturn]] void fail(int code) const;

private:
    friend class SqliteStatement;
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>()(text);
        }
    };
    // Prepared statements by their text, each handed out to one user at a time.
    struct CachedStatement {
        sqlite3_stmt *statement = nullptr;
        bool inUse = false;
    };
    using Cache = std::unordered_map<std::string, CachedStatement, TextHash, std::equal_to<>>;
    static constexpr size_t kCacheLimit = 64;
    void giveBack(Cache::value_type &entry);

    sqlite3 *_db = nullptr;
    Cache _cache;
    std::unordered_map<std::type_index, std::shared_ptr<void>> _attached;
};

// A prepared statement. Bind positions start at 1, column indexes at 0.
class SqliteStatement final {
public:
    SqliteStatement(SqliteDatabase &db, sqlite3_stmt *statement) : _db(&db), _stmt(statement) {}
    SqliteStatement(SqliteDatabase &db, SqliteDatabase::Cache::value_type &cached)
        : _db(&db), _stmt(cached.second.statement), _cached(&cached) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept
        : _db(other._db),
          _stmt(std::exchange(other._stmt, nullptr)),
          _cached(std::exchange(other._cached, nullptr)) {}
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;
    SqliteStatement &operator=(SqliteStatement &&) = delete;

    SqliteStatement &bind(int index, std::int64_t value);
    SqliteStatement &bind(int index, int value) {
        return bind(index, static_cast<std::int64_t>(value));
    }
    SqliteStatement &bind(int index, bool value) {
        return bind(index, static_cast<std::int64_t>(value));
    }
    SqliteStatement &bind(int index, double value);
    SqliteStatement &bind(int index, const QString &value);
    SqliteStatement &bind(int index, const QByteArray &blob);
    SqliteStatement &bindNull(int index);
    template <typename T>
    SqliteStatement &bind(int index, const std::optional<T> &value) {
        return value ? bind(index, *value) : bindNull(index);
    }

    // True while a row is available; false when done. Throws on errors.
    bool step();
    // Steps to completion, for statements without results.
    void run();
    void reset();

    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] std::int64_t integer(int column) const;
    [[nodiscard]] double real(int column) const;
    [[nodiscard]] QString text(int column) const;
    [[nodiscard]] QByteArray blob(int column) const;
    [[nodiscard]] std::optional<std::int64_t> optionalInteger(int column) const;
    [[nodiscard]] std::optional<double> optionalReal(int column) const;
    [[nodiscard]] std::optional<QString> optionalText(int column) const;

private:
    SqliteDatabase *_db;
    sqlite3_stmt *_stmt;
    SqliteDatabase::Cache::value_type *_cached = nullptr;  // set when it goes back to the cache
};

// Begins on construction, rolls back on destruction unless committed.
class SqliteTransaction final {
public:
    explicit SqliteTransaction(SqliteDatabase &db, bool immediate = true);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;
    void commit();

private:
    SqliteDatabase &_db;
    bool _done = false;
};
