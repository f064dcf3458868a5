#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

#include "core/composition_lifetime.h"
#include "core/date_time.h"
#include "core/exceptions.h"
#include "data/database/app_database_schema.h"
#include "data/database/database_worker.h"

class CurrentUser;
class DocumentsDirectory;

// Whose database file is opened: a signed-in identity, or the guest when none can be read.
struct DbOwner {
    QString identity;  // "guest" for the guest
    bool signedIn = false;

    bool operator==(const DbOwner &) const = default;
};

// The owner's file was written by a newer build: it is left as it is, and every statement
// fails with this, worded for the learner.
class NewerDatabaseException final : public Exception {
public:
    explicit NewerDatabaseException(int version);
    [[nodiscard]] int version() const { return _version; }

private:
    int _version;
};

// The owner's text: the signed-in identity, or "guest". Never fails.
[[nodiscard]] QCoro::Task<QString> currentDbOwner(CurrentUser *currentUser);
[[nodiscard]] QCoro::Task<DbOwner> findDbOwner(CurrentUser *currentUser);

// The owner as one file-name component: "guest" for the guest, else the encoded identity.
// Everything kept per owner on disk (the database, offline audio) is named by it.
[[nodiscard]] QString ownerComponent(const DbOwner &owner);

// "vamu_app_db_" + owner + ".sqlite". The identity passes through SafePath::encodeComponent,
// and a signed-in identity that reads "guest" is written in the encoded form, so no
// identity can name another owner's file or leave the folder.
[[nodiscard]] QString databaseFileName(const DbOwner &owner);

// The owner's local SQLite database. The owner and the file are found at the first
// statement, not at construction; all SQL runs on one background worker holding the only
// connection of this object. Callers hand it jobs:
//
//     auto job = [](SqliteDatabase &db) { ...; return value; };
//     co_await database.run(std::move(job));
// A job runs alone on the worker, so a read and a write inside one job (under a
// SqliteTransaction) cannot interleave with any other job of this object.
//
// Durability: the file is in WAL journal mode with synchronous=NORMAL. A committed
// transaction is in the write-ahead log before its job answers, so it survives the program
// being killed at any moment; an operating-system crash or power loss may lose the last
// commits but never corrupts the file.
//
// A file SQLite cannot read as a database (overwritten, or its pages damaged) would fail every
// statement of every later run, so the opening renames it (with its journal files) to
// "<name>.unreadable-<UTC time>" and starts a new file; nothing is deleted. A file of a newer
// schema version is left untouched instead: it is readable, only not by this build.
class AppDatabase final : public QObject {
    Q_OBJECT

public:
    static constexpr int schemaVersion = AppDatabaseSchema::kSchemaVersion;

    // The database of a composition raises ReleasedError from every job once the composition
    // is released.
    AppDatabase(const DocumentsDirectory &documents, CurrentUser &currentUser,
                CompositionLifetime *composition = nullptr, QObject *parent = nullptr);
    ~AppDatabase() override;

    // Runs the job on the worker once the file is open; the first call opens it.
    template <typename Job>
    auto run(Job job) -> QCoro::Task<std::invoke_result_t<Job &, SqliteDatabase &>> {
        if (_state == State::Open) return _worker->run(std::move(job), _composition);
        return runAfterOpening(std::move(job));
    }

    // Ends the connection after the jobs already given, and the worker with it. Statements
    // issued afterwards fail. Does nothing (and creates no file) when never opened.
    QCoro::Task<> close();

    // Tells watchers that a table changed; the repositories call it after their writes.
    void notifyTableChanged(const QString &table) { Q_EMIT tableChanged(table); }

    // The file in use; empty before the opening has found it.
    [[nodiscard]] QString filePath() const { return _path; }

    // What the opening does on the worker, exposed for tools that open a file directly:
    // connection settings, then the version check, journal mode, creation or upgrade step and
    // version write (one transaction). A file of a newer version fails and stays untouched.
    static void configureConnection(SqliteDatabase &db);
    static void migrate(SqliteDatabase &db);

    // Whole seconds since the epoch, toward zero: how every date-time is stored.
    [[nodiscard]] static std::int64_t toStoredSeconds(const DateTime &value);
    // A stored date-time, read back as local time at that second.
    [[nodiscard]] static DateTime fromStoredSeconds(std::int64_t seconds);

Q_SIGNALS:
    void tableChanged(const QString &table);

private:
    enum class State { NotOpened, Opening, Open, Failed, Closed };

    template <typename Job>
    auto runAfterOpening(Job job) -> QCoro::Task<std::invoke_result_t<Job &, SqliteDatabase &>> {
        const Lifetime::Watch alive = _lifetime.watch();
        const std::optional<Lifetime::Watch> composition = _composition;
        co_await ensureOpen();
        if (composition) composition->check();
        if (!alive.alive() || !_worker) throwClosed();
        co_return co_await _worker->run(std::move(job), composition);
    }

    QCoro::Task<> ensureOpen();
    QCoro::Task<> open();
    [[noreturn]] static void throwClosed();

    const DocumentsDirectory &_documents;
    CurrentUser &_currentUser;
    State _state = State::NotOpened;
    QFuture<void> _opening;
    std::exception_ptr _failure;
    QString _path;
    std::unique_ptr<DatabaseWorker> _worker;
    std::optional<Lifetime::Watch> _composition;
    Lifetime _lifetime;
};
