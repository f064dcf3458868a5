#pragma once

#include <QCoro/QCoroTask>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/caller_resumer.h"
#include "core/lifetime.h"
#include "data/database/sqlite.h"

// Owns one SQLite connection on one background thread. Callers hand it jobs and co_await
// the results, so the UI thread never waits on the disk. Jobs run one at a time in the
// order they were given; a job is the unit of atomicity (read-then-write inside one job,
// under a transaction, cannot interleave with another job). The thread sleeps while there
// is nothing to do.
class DatabaseWorker final {
public:
    // Runs on the worker thread before the first job; its failure fails that job (and is
    // retried by the next one).
    using Opener = std::function<SqliteDatabase()>;

    explicit DatabaseWorker(Opener opener);
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker &) = delete;
    DatabaseWorker &operator=(const DatabaseWorker &) = delete;

    // A job of a composition (given its watch) raises ReleasedError when the composition was
    // released before it ran or while it ran; the job itself runs to its end either way.
    template <typename Job>
    auto run(Job job, std::optional<Lifetime::Watch> composition = std::nullopt)
        -> QCoro::Task<std::invoke_result_t<Job &, SqliteDatabase &>> {
        using Result = std::invoke_result_t<Job &, SqliteDatabase &>;
        if (composition) composition->check();
        JobAwaiter<Result, Job> awaiter(*this, std::move(job));
        if constexpr (std::is_void_v<Result>) {
            co_await awaiter;
            if (composition) composition->check();
        } else {
            Result result = co_await awaiter;
            if (composition) composition->check();
            co_return result;
        }
    }

    // Closes the connection after the jobs already given; the next job opens it again.
    void close();

private:
    // An entry of the worker's queue. Jobs that a caller awaits live in the caller's
    // coroutine frame while it is suspended, so handing one over allocates nothing.
    class QueuedJob {
    public:
        virtual void runOn(DatabaseWorker &worker) = 0;
        QueuedJob *next = nullptr;

    protected:
        ~QueuedJob() = default;
    };

    template <typename Result, typename Job>
    class JobAwaiter final : public QueuedJob {
    public:
        JobAwaiter(DatabaseWorker &worker, Job job) : _worker(worker), _job(std::move(job)) {}
        [[nodiscard]] bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> caller) {
            _caller = caller;
            _resumer = &CallerResumer::forCurrentThread();
            _worker.post(this);
        }
        Result await_resume() {
            if (_error) std::rethrow_exception(_error);
            if constexpr (!std::is_void_v<Result>) return std::move(*_value);
        }

    private:
        void runOn(DatabaseWorker &worker) override {
            try {
                if constexpr (std::is_void_v<Result>) {
                    _job(worker.database());
                } else {
                    _value.emplace(_job(worker.database()));
                }
            } catch (...) {
                _error = std::current_exception();
            }
            // The last touch of this object: the caller may resume at once.
            _resumer->resumeLater(_caller);
        }

        using Stored = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
        DatabaseWorker &_worker;
        Job _job;
        std::optional<Stored> _value;
        std::exception_ptr _error;
        std::coroutine_handle<> _caller;
        CallerResumer *_resumer = nullptr;
    };

    class CloseJob;

    void post(QueuedJob *job);
    SqliteDatabase &database();
    void loop();

    Opener _opener;
    std::mutex _mutex;
    std::condition_variable _wake;
    QueuedJob *_head = nullptr;         // guarded by _mutex
    QueuedJob *_tail = nullptr;         // guarded by _mutex
    bool _stopping = false;             // guarded by _mutex
    std::optional<SqliteDatabase> _db;  // touched only on _thread
    std::thread _thread;                // last: starts once everything above exists
};
