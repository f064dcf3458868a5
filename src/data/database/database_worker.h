#pragma once

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <variant>

#include "data/database/sqlite.h"

// Owns one SQLite connection on one background thread. Callers hand it jobs and co_await
// the results, so the UI thread never waits on the disk. Jobs run one at a time in the
// order they were given; a job is the unit of atomicity (read-then-write inside one job,
// under a transaction, cannot interleave with another job).
class DatabaseWorker final {
public:
    // Runs on the worker thread before the first job; its failure fails that job (and is
    // retried by the next one).
    using Opener = std::function<SqliteDatabase()>;

    explicit DatabaseWorker(Opener opener);
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker &) = delete;
    DatabaseWorker &operator=(const DatabaseWorker &) = delete;

    template <typename Job>
    auto run(Job job) -> QCoro::Task<std::invoke_result_t<Job &, SqliteDatabase &>> {
        using Result = std::invoke_result_t<Job &, SqliteDatabase &>;
        JobAwaiter<Result, Job> awaiter(*this, std::move(job));
        co_return co_await awaiter;
    }

    // Closes the connection after the jobs already given; the next job opens it again.
    void close();

private:
    // Lives in the awaiting coroutine's frame while it is suspended. The job is handed to the
    // worker only once the caller is suspended, and the caller is resumed by an event queued
    // to its own thread: one message each way, no future or watcher objects.
    template <typename Result, typename Job>
    class JobAwaiter final {
    public:
        JobAwaiter(DatabaseWorker &worker, Job job) : _worker(worker), _job(std::move(job)) {}
        [[nodiscard]] bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> caller) {
            QObject *const callerContext = DatabaseWorker::callerContext();
            _worker.post([this, caller, callerContext] {
                try {
                    if constexpr (std::is_void_v<Result>) {
                        _job(_worker.database());
                    } else {
                        _value.emplace(_job(_worker.database()));
                    }
                } catch (...) {
                    _error = std::current_exception();
                }
                QMetaObject::invokeMethod(
                    callerContext, [caller] { caller.resume(); }, Qt::QueuedConnection);
            });
        }
        Result await_resume() {
            if (_error) std::rethrow_exception(_error);
            if constexpr (!std::is_void_v<Result>) return std::move(*_value);
        }

    private:
        using Stored = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
        DatabaseWorker &_worker;
        Job _job;
        std::optional<Stored> _value;
        std::exception_ptr _error;
    };

    // An object of the calling thread, to which resumptions are queued.
    static QObject *callerContext();
    void post(std::function<void()> task);
    SqliteDatabase &database();

    void loop();

    Opener _opener;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _queue;  // guarded by _mutex
    bool _stopping = false;                    // guarded by _mutex
    std::atomic<std::size_t> _queued{0};       // the queue's length, readable without the lock
    static constexpr std::chrono::microseconds kIdleSpin{200};
    std::optional<SqliteDatabase> _db;  // touched only on _thread
    std::thread _thread;                // last: starts once everything above exists
};
