/*
 * Builds the INSERT and UPDATE texts of one table, each stored under the bit mask of its present
 * columns. Placeholders follow column order, the same order in which bindPresent numbers them.
 * Both caches fill on first use, under one mutex.
 */
#include "data/database/companion_sql.h"

#include "core/exceptions.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray quoted(const QByteArray &name) { return '"' + name + '"'; }

}  // namespace

CompanionSql::CompanionSql(const char *table, std::initializer_list<const char *> columns,
                           const char *updateKey)
    : _table(table), _updateKey(updateKey) {
    for (const char *column : columns) _columns.emplace_back(column);
}

const char *CompanionSql::insertText(std::uint64_t present) const {
    const std::lock_guard lock(_mutex);
    // A new mask gets an empty entry here, so empty means not built yet. A filled text is never
    // changed or erased, so its pointer stays valid after the lock is released.
    QByteArray &text = _inserts[present];
    if (!text.isEmpty()) return text.constData();
    QByteArray names;
    QByteArray values;
    for (size_t column = 0; column < _columns.size(); ++column) {
        if ((present & (std::uint64_t{1} << column)) == 0) continue;
        if (!names.isEmpty()) {
            names += ", ";
            values += ", ";
        }
        names += quoted(_columns[column]);
        values += '?';
    }
    text = "INSERT INTO " + quoted(_table) +
           (names.isEmpty() ? QByteArray(" DEFAULT VALUES")
                            : " (" + names + ") VALUES (" + values + ')');
    return text.constData();
}

const char *CompanionSql::updateText(std::uint64_t present) const {
    const std::lock_guard lock(_mutex);
    QByteArray &text = _updates[present];
    if (!text.isEmpty()) return text.constData();
    QByteArray assignments;
    for (size_t column = 0; column < _columns.size(); ++column) {
        if ((present & (std::uint64_t{1} << column)) == 0) continue;
        if (!assignments.isEmpty()) assignments += ", ";
        assignments += quoted(_columns[column]) + " = ?";
    }
    // The key is the last placeholder: with two present columns it takes position 3, the position
    // bindPresent returns. A mask of 0 would leave SET empty, which update() prevents by returning
    // early.
    text = "UPDATE " + quoted(_table) + " SET " + assignments + " WHERE " + quoted(_updateKey) +
           " = ?";
    return text.constData();
}

void requireNotNull(const SqliteStatement &row, int column, const char *name) {
    if (row.isNull(column)) {
        throw StateError(u"Null value in the non-null column "_s + QString::fromLatin1(name));
    }
}
