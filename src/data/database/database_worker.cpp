#include "data/database/database_worker.h"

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

void DatabaseWorker::post(std::function<void()> task) {
    QMetaObject::invokeMethod(_context, std::move(task), Qt::QueuedConnection);
}

SqliteDatabase &DatabaseWorker::database() {
    if (!_db) _db.emplace(_opener());
    return *_db;
}
