#pragma once

#include <QByteArray>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "data/database/app_database.h"
#include "data/database/column_value.h"
#include "data/database/sqlite.h"

// The inserts and updates of one table that name only a companion's present columns. Each
// statement text is made once per set of present columns and kept, so a write builds no SQL.
// A companion offers `visit(f)`, calling f with each of its columns in table order.
class CompanionSql final {
public:
    // `updateKey`: the column that selects the rows of an update.
    CompanionSql(const char *table, std::initializer_list<const char *> columns,
                 const char *updateKey);

    // Inserts the present columns (default values when none is present); answers the row id.
    template <typename Companion>
    std::int64_t insert(SqliteDatabase &db, const Companion &row) const {
        SqliteStatement statement = db.cached(insertText(presentColumns(row)));
        bindPresent(statement, row);
        statement.run();
        return db.lastInsertRowId();
    }

    // Sets the present columns of the rows whose key equals `key`; answers the changed rows.
    // A companion without present columns sends nothing and answers 0.
    template <typename Companion, typename Key>
    int update(SqliteDatabase &db, const Key &key, const Companion &changes) const {
        const std::uint64_t present = presentColumns(changes);
        if (present == 0) return 0;
        SqliteStatement statement = db.cached(updateText(present));
        statement.bind(bindPresent(statement, changes), key);
        statement.run();
        return db.changes();
    }

    // Bit i set: column i of the table is present.
    template <typename Companion>
    [[nodiscard]] static std::uint64_t presentColumns(const Companion &row) {
        std::uint64_t present = 0;
        int column = 0;
        row.visit([&present, &column](const auto &value) {
            if (value.isPresent()) present |= std::uint64_t{1} << column;
            ++column;
        });
        return present;
    }

    // Binds the present columns in column order from position 1; answers the next position.
    template <typename Companion>
    static int bindPresent(SqliteStatement &statement, const Companion &row) {
        int position = 1;
        row.visit([&statement, &position](const auto &value) {
            if (!value.isPresent()) return;
            if (value.value()) {
                bindValue(statement, position, *value.value());
            } else {
                statement.bindNull(position);
            }
            ++position;
        });
        return position;
    }

private:
    template <typename T>
    static void bindValue(SqliteStatement &statement, int position, const T &value) {
        statement.bind(position, value);
    }
    static void bindValue(SqliteStatement &statement, int position, const DateTime &value) {
        statement.bind(position, AppDatabase::toStoredSeconds(value));
    }

    [[nodiscard]] const char *insertText(std::uint64_t present) const;
    [[nodiscard]] const char *updateText(std::uint64_t present) const;

    QByteArray _table;
    std::vector<QByteArray> _columns;
    QByteArray _updateKey;
    mutable std::mutex _mutex;
    // Node-based: a text keeps its address while others are added.
    mutable std::unordered_map<std::uint64_t, QByteArray> _inserts;  // guarded by _mutex
    mutable std::unordered_map<std::uint64_t, QByteArray> _updates;  // guarded by _mutex
};

// A row's NOT NULL column read as NULL fails the read: "Null value in the non-null column ...".
void requireNotNull(const SqliteStatement &row, int column, const char *name);
