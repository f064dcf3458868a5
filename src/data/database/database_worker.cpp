#include "data/database/database_worker.h"

#include <QThread>
#include <chrono>
#include <memory>
#include <thread>

// A plain thread waiting on a condition variable: it wakes for a job faster than an event
// loop, and the UI thread is still never blocked, since callers await the answer.
DatabaseWorker::DatabaseWorker(Opener opener)
    : _opener(std::move(opener)), _thread([this] { loop(); }) {}

DatabaseWorker::~DatabaseWorker() {
    // Queued after every job already given, so committed work finishes before the close.
    post([this] { _db.reset(); });
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    _thread.join();
}

void DatabaseWorker::close() {
    post([this] { _db.reset(); });
}

void DatabaseWorker::loop() {
    QThread::currentThread()->setObjectName(QStringLiteral("database"));
    for (;;) {
        // A caller that awaits each answer before asking again sends its next job within
        // microseconds; watching the queue briefly spares that job a sleep and a wake-up.
        const auto until = std::chrono::steady_clock::now() + kIdleSpin;
        while (_queued.load(std::memory_order_acquire) == 0 &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
        std::function<void()> task;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_queue.empty()) return;
            task = std::move(_queue.front());
            _queue.pop_front();
            _queued.fetch_sub(1, std::memory_order_relaxed);
        }
        task();
    }
}

QObject *DatabaseWorker::callerContext() {
    thread_local const std::unique_ptr<QObject> context = std::make_unique<QObject>();
    return context.get();
}

void DatabaseWorker::post(std::function<void()> task) {
    {
        const std::lock_guard lock(_mutex);
        _queue.push_back(std::move(task));
        _queued.fetch_add(1, std::memory_order_release);
    }
    _wake.notify_one();
}

SqliteDatabase &DatabaseWorker::database() {
    if (!_db) _db.emplace(_opener());
    return *_db;
}
