#pragma once

#include "data/database/sqlite.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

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
    // Runs the job on the worker and resumes the awaiting coroutine on the awaiting thread,
    // through that thread's event loop. The awaiter lives in the suspended coroutine's frame
    // until it is resumed, so the worker may write the outcome into it.
    template <typename Result, typename Job>
    class JobAwaiter final {
    public:
        JobAwaiter(DatabaseWorker &worker, Job job) : _worker(worker), _job(std::move(job)) {}

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> awaiting) {
            auto resumption = std::make_shared<Resumption>(awaiting, _error);
            _worker.post([this, resumption] {
                resumption->ran = true;
                try {
                    if constexpr (std::is_void_v<Result>)
                        _job(_worker.database());
                    else
                        _outcome.emplace(_job(_worker.database()));
                } catch (...) {
                    _error = std::current_exception();
                }
            });
        }
        Result await_resume() {
            if (_error) std::rethrow_exception(_error);
            if constexpr (!std::is_void_v<Result>) return std::move(*_outcome);
        }

    private:
        using Outcome = std::conditional_t<std::is_void_v<Result>, bool, Result>;
        DatabaseWorker &_worker;
        Job _job;
        std::optional<Outcome> _outcome;
        std::exception_ptr _error;
    };

    // Resumes the awaiting coroutine on its own thread once the job is done with, which is
    // when the last copy of the posted call goes: after the job ran, or unrun when the worker
    // stopped first (the caller then receives an error instead of waiting forever).
    class Resumption final {
    public:
        Resumption(std::coroutine_handle<> awaiting, std::exception_ptr &error);
        ~Resumption();
        Resumption(const Resumption &) = delete;
        Resumption &operator=(const Resumption &) = delete;
        bool ran = false;

    private:
        std::coroutine_handle<> _awaiting;
        std::exception_ptr &_error;
        QObject *_resumer;
    };

    void post(std::function<void()> task);
    SqliteDatabase &database();

    Opener _opener;
    QThread _thread;
    QObject *_context;  // lives on _thread; jobs are queued to it
    std::optional<SqliteDatabase> _db;  // touched only on _thread
};
