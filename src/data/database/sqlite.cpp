/*
 * Runs SQL over one SQLite connection and throws when opening, compiling, binding or stepping
 * fails. SqliteDatabase compiles the text and hands out a SqliteStatement, which the caller binds,
 * steps and reads; its destructor finalizes the statement or returns it to the connection's cache.
 * Both share the cache entry's inUse flag, which keeps a cached statement with one holder at a
 * time. SqliteTransaction runs its BEGIN, COMMIT or ROLLBACK on the same connection.
 */
#include "data/database/sqlite.h"

#include <sqlite3.h>

#include "core/slot_guard.h"

SqliteDatabase::SqliteDatabase(const QString &path) {
    const int code =
        sqlite3_open_v2(path.toUtf8().constData(), &_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // SQLite usually leaves a handle even when opening fails, and the message lives in it, so
        // it is copied before the close. The destructor does not run after a throwing constructor,
        // so the handle must be closed here.
        const QString message =
            _db ? QString::fromUtf8(sqlite3_errmsg(_db)) : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_close_v2(_db);
        _db = nullptr;
        throw SqliteException(code, message);
    }
    // From here on errors carry the extended code, such as 2067 for a unique constraint instead of
    // plain 19.
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, 5000);
}

SqliteDatabase::~SqliteDatabase() { close(); }

SqliteDatabase &SqliteDatabase::operator=(SqliteDatabase &&other) noexcept {
    if (this != &other) {
        close();
        _db = std::exchange(other._db, nullptr);
        _cache = std::move(other._cache);
        _attached = std::move(other._attached);
    }
    return *this;
}

// Attached objects go first, while the connection is still open. sqlite3_close_v2 tolerates
// statements still handed out, and the null _db tells giveBack to finalize them later. A second
// call finds no connection left to close.
void SqliteDatabase::close() {
    _attached.clear();
    // Statements handed out stay until they come back; the connection closes after them.
    for (auto entry = _cache.begin(); entry != _cache.end();) {
        if (entry->second.inUse) {
            ++entry;
            continue;
        }
        sqlite3_finalize(entry->second.statement);
        entry = _cache.erase(entry);
    }
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
}

// Reads the connection's latest error, so call it right after the failing call, before another one
// replaces the message.
void SqliteDatabase::fail(int code) const {
    throw SqliteException(code, _db ? QString::fromUtf8(sqlite3_errmsg(_db))
                                    : QString::fromUtf8(sqlite3_errstr(code)));
}

void SqliteDatabase::execute(const char *sql) {
    char *error = nullptr;
    const int code = sqlite3_exec(_db, sql, nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        const QString message =
            error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_free(error);
        throw SqliteException(code, message);
    }
}

SqliteStatement SqliteDatabase::prepare(const char *sql) {
    sqlite3_stmt *statement = nullptr;
    const int code = sqlite3_prepare_v2(_db, sql, -1, &statement, nullptr);
    if (code != SQLITE_OK) fail(code);
    return SqliteStatement(*this, statement);
}

// Nothing is evicted to make room: with 64 texts kept, a 65th still runs but is compiled anew on
// each call.
SqliteStatement SqliteDatabase::cached(const char *sql) {
    const std::string_view text(sql);
    const auto found = _cache.find(text);
    if (found != _cache.end() && !found->second.inUse) {
        found->second.inUse = true;
        return SqliteStatement(*this, *found);
    }
    // The same text in use twice at once, or a full cache: this copy is not kept.
    const bool keep = found == _cache.end() && _cache.size() < kCacheLimit;
    sqlite3_stmt *statement = nullptr;
    const int code =
        sqlite3_prepare_v3(_db, sql, -1, keep ? SQLITE_PREPARE_PERSISTENT : 0, &statement, nullptr);
    if (code != SQLITE_OK) fail(code);
    if (!keep) return SqliteStatement(*this, statement);
    // The handle keeps a pointer to this entry; unordered_map leaves element addresses unchanged
    // when it rehashes.
    auto &entry = *_cache.emplace(std::string(text), CachedStatement{statement, true}).first;
    return SqliteStatement(*this, entry);
}

void SqliteDatabase::giveBack(Cache::value_type &entry) {
    if (_db) {
        entry.second.inUse = false;
        return;
    }
    // Handed out when the connection closed: it goes now.
    sqlite3_finalize(entry.second.statement);
    // Copied because the key inside the entry is destroyed by the erase that looks it up.
    const std::string text = entry.first;
    _cache.erase(text);
}

std::int64_t SqliteDatabase::lastInsertRowId() const { return sqlite3_last_insert_rowid(_db); }

int SqliteDatabase::changes() const { return sqlite3_changes(_db); }

int SqliteDatabase::userVersion() {
    SqliteStatement statement = prepare("PRAGMA user_version");
    statement.step();
    return static_cast<int>(statement.integer(0));
}

void SqliteDatabase::setUserVersion(int version) {
    const QByteArray sql = "PRAGMA user_version = " + QByteArray::number(version);
    execute(sql.constData());
}

SqliteStatement::~SqliteStatement() {
    if (!_stmt) return;
    if (_cached == nullptr) {
        sqlite3_finalize(_stmt);
        return;
    }
    // A cached statement must go back rewound and without bindings, or its next holder would start
    // mid-result or with stale values.
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
    _db->giveBack(*_cached);
}

SqliteStatement &SqliteStatement::bind(int index, std::int64_t value) {
    if (const int code = sqlite3_bind_int64(_stmt, index, value); code != SQLITE_OK)
        _db->fail(code);
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, double value) {
    if (const int code = sqlite3_bind_double(_stmt, index, value); code != SQLITE_OK)
        _db->fail(code);
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const QString &value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is gone when this returns.
    const QByteArray utf8 = value.toUtf8();
    if (const int code = sqlite3_bind_text(_stmt, index, utf8.constData(),
                                           static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        code != SQLITE_OK) {
        _db->fail(code);
    }
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const QByteArray &blob) {
    if (const int code = sqlite3_bind_blob(_stmt, index, blob.constData(),
                                           static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        code != SQLITE_OK) {
        _db->fail(code);
    }
    return *this;
}

SqliteStatement &SqliteStatement::bindNull(int index) {
    if (const int code = sqlite3_bind_null(_stmt, index); code != SQLITE_OK) _db->fail(code);
    return *this;
}

bool SqliteStatement::step() {
    const int code = sqlite3_step(_stmt);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    _db->fail(code);
}

void SqliteStatement::run() {
    while (step()) {
    }
}

// Drops the bindings too, so bind every parameter again before the next step; one left out counts
// as NULL.
void SqliteStatement::reset() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(_stmt, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(_stmt, column);
}

double SqliteStatement::real(int column) const { return sqlite3_column_double(_stmt, column); }

QString SqliteStatement::text(int column) const {
    // Fetched before the length: this call may convert the value to UTF-8, and the byte count must
    // describe the converted text.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(_stmt, column));
}

QByteArray SqliteStatement::blob(int column) const {
    const auto *data = static_cast<const char *>(sqlite3_column_blob(_stmt, column));
    return QByteArray(data, sqlite3_column_bytes(_stmt, column));
}

std::optional<std::int64_t> SqliteStatement::optionalInteger(int column) const {
    if (isNull(column)) return std::nullopt;
    return integer(column);
}

std::optional<double> SqliteStatement::optionalReal(int column) const {
    if (isNull(column)) return std::nullopt;
    return real(column);
}

std::optional<QString> SqliteStatement::optionalText(int column) const {
    if (isNull(column)) return std::nullopt;
    return text(column);
}

// IMMEDIATE takes the write lock at once, so contention shows here and not at the first write.
SqliteTransaction::SqliteTransaction(SqliteDatabase &db, bool immediate) : _db(db) {
    _db.cached(immediate ? "BEGIN IMMEDIATE" : "BEGIN").run();
}

SqliteTransaction::~SqliteTransaction() {
    if (!_done) {
        // An exception leaving a destructor would end the program, so a failed rollback is only
        // reported.
        try {
            _db.execute("ROLLBACK");
        } catch (...) {
            // SQLite ends a transaction left open when the connection closes.
            reportEscapedException(u"Sqlite", std::current_exception());
        }
    }
}

void SqliteTransaction::commit() {
    _db.cached("COMMIT").run();
    // Reached only when COMMIT succeeded; if it throws, the destructor still attempts the
    // rollback.
    _done = true;
}
