/*
 * Opens the store's SQLite file with owner-only permissions, sets up the connection and remembers
 * which named schemas exist. The file is prepared while _db is being initialised, before SQLite
 * touches it. The constructor then makes the localcloud_schema table, which hasSchema reads and
 * ensureSchema fills.
 */
#include "localcloud/cloud_store.h"

#include <QFile>

namespace localcloud {
namespace {

// SQLite gives its journal files the mode of the database file, so one owner-only file made
// before SQLite opens it keeps all of them private.
QString ownerOnlyDatabaseFile(const QString &dataDir) {
    constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
    const QString path = dataDir + u'/' + CloudStore::kFileName;
    QFile file(path);
    // NewOnly refuses a file that appeared after the exists check, so an existing database is not
    // truncated.
    if (!file.exists() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        file.close();
    for (const QString &name : {path, QString(path + u"-wal"), QString(path + u"-shm")})
        if (QFile::exists(name)) QFile::setPermissions(name, kOwnerOnly);
    return path;
}

}  // namespace

CloudStore::CloudStore(const QString &dataDir) : _db(ownerOnlyDatabaseFile(dataDir)) {
    // SQLite keeps foreign_keys per connection, so it has to be set on every open.
    _db.execute(
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "PRAGMA foreign_keys=ON;"
        "CREATE TABLE IF NOT EXISTS localcloud_schema (name TEXT PRIMARY KEY NOT NULL);");
}

bool CloudStore::hasSchema(QStringView name) {
    SqliteStatement query = _db.prepare("SELECT 1 FROM localcloud_schema WHERE name = ?");
    query.bind(1, name.toString());
    return query.step();
}

void CloudStore::ensureSchema(QStringView name, const char *sql) {
    SqliteTransaction transaction(_db);
    // The check, the statements and the name share one transaction, so the name is committed only
    // together with its tables.
    if (hasSchema(name)) return;
    _db.execute(sql);
    _db.prepare("INSERT INTO localcloud_schema (name) VALUES (?)").bind(1, name.toString()).run();
    transaction.commit();
}

}  // namespace localcloud
