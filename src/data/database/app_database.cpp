#include "data/database/app_database.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPromise>

#include "core/current_user.h"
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

}  // namespace

QCoro::Task<DbOwner> findDbOwner(CurrentUser *currentUser) {
    std::optional<QString> sub = co_await currentUser->findSub();
    if (sub) co_return DbOwner{std::move(*sub), true};
    co_return DbOwner{kGuest.toString(), false};
}

QCoro::Task<QString> currentDbOwner(CurrentUser *currentUser) {
    const DbOwner owner = co_await findDbOwner(currentUser);
    co_return owner.identity;
}

QString databaseFileName(const DbOwner &owner) {
    QString component;
    if (!owner.signedIn) {
        component = kGuest.toString();
    } else {
        component = SafePath::encodeComponent(owner.identity);
        // The encoded form of "guest" itself: "~" never starts a plain name, so it cannot
        // meet the guest's file nor another identity's.
        if (component == kGuest)
            component = u'~' + QString::fromLatin1(owner.identity.toUtf8().toHex());
    }
    return u"vamu_app_db_" + component + u".sqlite";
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
    if (version > kSchemaVersion) {
        throw Exception(u"The local database has schema version "_s + QString::number(version) +
                        u", newer than version "_s + QString::number(kSchemaVersion) +
                        u" of this build; it was left unchanged"_s);
    }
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
            SqliteDatabase db(path);
            configureConnection(db);
            return db;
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
        }
    }
}
