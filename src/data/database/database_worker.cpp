/*
 * Passes jobs through a mutex-guarded linked list to one thread, which runs them in order on a
 * connection opened at first need. post() appends a job and wakes the thread. loop() takes the
 * whole list at once and runs it outside the lock, so posting never waits for a running job.
 */
#include "data/database/database_worker.h"

#include <QThread>
#include <memory>

class DatabaseWorker::CloseJob final : public QueuedJob {
public:
    void runOn(DatabaseWorker &worker) override {
        worker._db.reset();
        // No caller awaits a close, so the job frees itself; loop() has already read its next
        // pointer.
        delete this;
    }
};

DatabaseWorker::DatabaseWorker(Opener opener)
    : _opener(std::move(opener)), _thread([this] { loop(); }) {}

DatabaseWorker::~DatabaseWorker() {
    // Queued after every job already given, so committed work finishes before the close.
    post(new CloseJob);
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    _thread.join();
}

void DatabaseWorker::close() { post(new CloseJob); }

void DatabaseWorker::post(QueuedJob *job) {
    job->next = nullptr;
    {
        const std::lock_guard lock(_mutex);
        if (_tail != nullptr) {
            _tail->next = job;
        } else {
            _head = job;
        }
        _tail = job;
    }
    _wake.notify_one();
}

void DatabaseWorker::loop() {
    QThread::currentThread()->setObjectName(QStringLiteral("database"));
    for (;;) {
        QueuedJob *batch = nullptr;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || _head != nullptr; });
            // Reached only when stopping: jobs still queued run first, the destructor's CloseJob
            // last.
            if (_head == nullptr) return;
            batch = std::exchange(_head, nullptr);
            _tail = nullptr;
        }
        while (batch != nullptr) {
            // Read before running: a finished job may be gone the moment it hands back.
            QueuedJob *const next = batch->next;
            batch->runOn(*this);
            batch = next;
        }
    }
}

SqliteDatabase &DatabaseWorker::database() {
    if (!_db) _db.emplace(_opener());
    return *_db;
}
