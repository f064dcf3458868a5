#include "data/database/database_worker.h"

#include "core/exceptions.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>

DatabaseWorker::DatabaseWorker(Opener opener) : _opener(std::move(opener)), _context(new QObject) {
    _thread.setObjectName(QStringLiteral("database"));
    _context->moveToThread(&_thread);
    QObject::connect(&_thread, &QThread::finished, _context, &QObject::deleteLater);
    _thread.start();
}

DatabaseWorker::~DatabaseWorker() {
    // Queued after every job already given, so committed work finishes before the close.
    post([this] { _db.reset(); });
    _thread.quit();
    _thread.wait();
}

void DatabaseWorker::close() {
    post([this] { _db.reset(); });
}

DatabaseWorker::Resumption::Resumption(std::coroutine_handle<> awaiting, std::exception_ptr &error)
    : _awaiting(awaiting), _error(error) {
    // The event dispatcher is a QObject of the awaiting thread and lives as long as that
    // thread's event loop can run anything.
    _resumer = QAbstractEventDispatcher::instance();
    if (!_resumer) _resumer = QCoreApplication::instance();
}

DatabaseWorker::Resumption::~Resumption() {
    if (!ran)
        _error = std::make_exception_ptr(
            StateError(QStringLiteral("The database worker stopped before the job ran")));
    QMetaObject::invokeMethod(
        _resumer, [awaiting = _awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
}

void DatabaseWorker::post(std::function<void()> task) {
    QMetaObject::invokeMethod(_context, std::move(task), Qt::QueuedConnection);
}

SqliteDatabase &DatabaseWorker::database() {
    if (!_db) _db.emplace(_opener());
    return *_db;
}
