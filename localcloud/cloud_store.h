#pragma once

#include <QString>

#include "data/database/sqlite.h"

namespace localcloud {

// The one SQLite file behind every operation group. Each group creates its own tables
// through ensureSchema when it registers.
class CloudStore final {
public:
    static constexpr QStringView kFileName = u"localcloud.sqlite";

    // Opens (and creates) the file in the data folder. Throws SqliteException.
    explicit CloudStore(const QString &dataDir);

    [[nodiscard]] SqliteDatabase &database() { return _db; }
    // Runs `sql` once per store under `name`; a later call with the same name does nothing,
    // so the statements need not be idempotent themselves.
    void ensureSchema(QStringView name, const char *sql);
    [[nodiscard]] bool hasSchema(QStringView name);

private:
    SqliteDatabase _db;
};

}  // namespace localcloud
