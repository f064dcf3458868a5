#include "data/database/app_database.h"

#include <sqlite3.h>

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>

#include "core/current_user.h"
#include "core/diagnostics.h"
#include "core/documents_directory.h"
#include "core/exceptions.h"
#include "core/safe_path.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kGuest = u"guest";

// A creation or upgrade failure travels back as a value: it is final, unlike a failure to
// open the file, which raises and is tried again by the next statement.
struct MigrationOutcome {
    std::exception_ptr failure;
};

// SQLite's verdict on a file that is no database, or one whose pages cannot be read.
bool isUnreadableFile(const SqliteException &error) {
    const int primary = error.code() & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Reading the header and the schema is what every later statement does first, so a file that
// passes this can be migrated and used.
void probe(SqliteDatabase &db) {
    (void)db.userVersion();
    db.execute("SELECT count(*) FROM sqlite_master");
}

// Moves the file and its journal files to a name no opening uses, keeping them for whoever
// wants to look at them; a free name gains a counter.
void setAside(const QString &path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'hhmmss'Z'"_s);
    QString aside = path + u".unreadable-" + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + u".unreadable-" + stamp + u'-' + QString::number(n);
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s}) {
        if (!QFileInfo::exists(path + suffix)) continue;
        if (!QFile::rename(path + suffix, aside + suffix)) {
            throw Exception(u"Unable to set aside the unreadable local database"_s);
        }
    }
    diag::print(u"AppDatabase", u"The local database could not be read; it was kept as "_s +
                                    QFileInfo(aside).fileName() + u" and a new one was made"_s);
}

SqliteDatabase openConfigured(const QString &path) {
    SqliteDatabase db(path);
    AppDatabase::configureConnection(db);
    return db;
}

// A file that does not even start as an SQLite database; SQLite is kept away from it, since it
// may discard journal files it cannot make sense of.
bool lacksTheSqliteHeader(const QString &path) {
    static constexpr char kHeader[] = "SQLite format 3";  // with its terminating zero
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return false;
    return file.read(sizeof kHeader) != QByteArray(kHeader, sizeof kHeader);
}

// Opens the owner's file; one SQLite cannot read as a database is set aside for a new one,
// which the cloud's copies fill again.
SqliteDatabase openOrReplace(const QString &path) {
    if (lacksTheSqliteHeader(path)) {
        setAside(path);
        return openConfigured(path);
    }
    try {
        SqliteDatabase db = openConfigured(path);
        probe(db);
        return db;
    } catch (const SqliteException &error) {
        if (!isUnreadableFile(error)) throw;
    }
    setAside(path);
    return openConfigured(path);
}

}  // namespace

NewerDatabaseException::NewerDatabaseException(int version)
    : Exception(
          u"Your saved progress on this computer comes from a newer version of Vamu "
          u"(data version "_s +
          QString::number(version) + u"). Update Vamu to use it; nothing was changed."_s),
      _version(version) {}

QCoro::Task<DbOwner> findDbOwner(CurrentUser *currentUser) {
    std::optional<QString> sub = co_await currentUser->findSub();
    if (sub) co_return DbOwner{std::move(*sub), true};
    co_return DbOwner{kGuest.toString(), false};
}

QCoro::Task<QString> currentDbOwner(CurrentUser *currentUser) {
    const DbOwner owner = co_await findDbOwner(currentUser);
    co_return owner.identity;
}

QString ownerComponent(const DbOwner &owner) {
    if (!owner.signedIn) return kGuest.toString();
    QString component = SafePath::encodeComponent(owner.identity);
    // The encoded form of "guest" itself: "~" never starts a plain name, so it cannot meet
    // the guest's name nor another identity's.
    if (component == kGuest)
        component = u'~' + QString::fromLatin1(owner.identity.toUtf8().toHex());
    return component;
}

QString databaseFileName(const DbOwner &owner) {
    return u"vamu_app_db_" + ownerComponent(owner) + u".sqlite";
}

AppDatabase::AppDatabase(const DocumentsDirectory &documents, CurrentUser &currentUser,
                         CompositionLifetime *composition, QObject *parent)
    : QObject(parent), _documents(documents), _currentUser(currentUser) {
    if (composition != nullptr) _composition = composition->watch();
}

AppDatabase::~AppDatabase() = default;

std::int64_t AppDatabase::toStoredSeconds(const DateTime &value) {
    return value.millisecondsSinceEpoch() / 1000;
}

DateTime AppDatabase::fromStoredSeconds(std::int64_t seconds) {
    return DateTime::fromMicrosecondsSinceEpoch(seconds * 1'000'000, false);
}

void AppDatabase::throwClosed() { throw StateError(u"The local database is closed"_s); }

void AppDatabase::configureConnection(SqliteDatabase &db) {
    // Connection settings only: nothing here writes to the file.
    db.execute("PRAGMA synchronous = NORMAL");
}

void AppDatabase::migrate(SqliteDatabase &db) {
    using namespace AppDatabaseSchema;
    const int version = db.userVersion();
    if (version > kSchemaVersion) throw NewerDatabaseException(version);
    db.execute("PRAGMA journal_mode = WAL");
    if (version == kSchemaVersion) return;
    SqliteTransaction transaction(db);
    if (version == 0) {
        db.execute(kCreateLessonProgressTable);
        db.execute(kCreateVocabularyWordTable);
        db.execute(kCreateOfflineContentTable);
    } else if (version < 2) {
        db.execute(kAddSourceLanguageColumn);
    }
    if (version < 3) {
        db.execute(kCreateVocabularyQueueIndex);
        db.execute(kCreateVocabularyAnyLanguageQueueIndex);
    }
    if (version < 4) db.execute(kCreatePendingXpAwardTable);
    db.setUserVersion(kSchemaVersion);
    transaction.commit();
}

QCoro::Task<> AppDatabase::ensureOpen() {
    switch (_state) {
        case State::Open:
            co_return;
        case State::Failed:
            std::rethrow_exception(_failure);
        case State::Closed:
            throwClosed();
        case State::Opening: {
            QFuture<void> opening = _opening;
            co_await opening;
            co_return;
        }
        case State::NotOpened:
            break;
    }
    auto promise = std::make_shared<QPromise<void>>();
    _opening = promise->future();
    promise->start();
    _state = State::Opening;
    const Lifetime::Watch alive = _lifetime.watch();
    std::exception_ptr error;
    try {
        co_await open();
    } catch (...) {
        error = std::current_exception();
    }
    if (alive.alive()) {
        if (!error) {
            _state = State::Open;
        } else if (_state == State::Opening) {
            _state = State::NotOpened;
        }
    }
    if (error) promise->setException(error);
    promise->finish();
    if (error) std::rethrow_exception(error);
}

QCoro::Task<> AppDatabase::open() {
    const Lifetime::Watch alive = _lifetime.watch();
    if (!_worker) {
        const QString folder = _documents.path();
        auto failForGood = [this](std::exception_ptr failure) {
            _failure = failure;
            _state = State::Failed;
            std::rethrow_exception(failure);
        };
        if (folder.isEmpty()) {
            failForGood(std::make_exception_ptr(
                Exception(u"Unable to get application documents directory"_s)));
        }
        const DbOwner owner = co_await findDbOwner(&_currentUser);
        if (!alive.alive()) throwClosed();
        const std::optional<QString> path = SafePath::childPath(folder, databaseFileName(owner));
        if (!path) {
            failForGood(std::make_exception_ptr(
                Exception(u"Unable to get application documents directory"_s)));
        }
        _path = *path;
        _worker = std::make_unique<DatabaseWorker>([path = _path] {
            const QString parent = QFileInfo(path).absolutePath();
            if (!QDir().mkpath(parent)) {
                throw Exception(u"Unable to create the folder of the local database"_s);
            }
            return openOrReplace(path);
        });
    }
    auto migration = [](SqliteDatabase &db) {
        try {
            migrate(db);
        } catch (...) {
            return MigrationOutcome{std::current_exception()};
        }
        return MigrationOutcome{};
    };
    const MigrationOutcome outcome = co_await _worker->run(std::move(migration));
    const std::exception_ptr migrationFailure = outcome.failure;
    if (!alive.alive()) throwClosed();
    if (migrationFailure) {
        _failure = migrationFailure;
        _state = State::Failed;
        std::rethrow_exception(migrationFailure);
    }
}

QCoro::Task<> AppDatabase::close() {
    const Lifetime::Watch alive = _lifetime.watch();
    if (_state == State::Opening) {
        try {
            QFuture<void> opening = _opening;
            co_await opening;
        } catch (...) {
            // The opening reported its own failure; the close goes on with what is there.
            diag::print(u"AppDatabase", u"Closing after a failed opening: "_s +
                                            describeException(std::current_exception()));
        }
        if (!alive.alive()) co_return;
    }
    const bool wasOpen = _state == State::Open;
    _state = State::Closed;
    std::unique_ptr<DatabaseWorker> worker = std::move(_worker);
    if (!worker) co_return;
    if (wasOpen) {
        // Queued behind every job already given, so their commits land before the close.
        auto closing = [](SqliteDatabase &db) { db.close(); };
        try {
            co_await worker->run(std::move(closing));
        } catch (...) {
            diag::print(u"AppDatabase", u"Closing the local database failed: "_s +
                                            describeException(std::current_exception()));
        }
    }
}

#include "moc_app_database.cpp"
