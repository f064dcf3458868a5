#pragma once

#include "data/database/sqlite.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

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
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        post([this, promise, job = std::move(job)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    job(database());
                } else {
                    promise->addResult(job(database()));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        co_return co_await future;
    }

    // Closes the connection after the jobs already given; the next job opens it again.
    void close();

private:
    void post(std::function<void()> task);
    SqliteDatabase &database();

    Opener _opener;
    QThread _thread;
    QObject *_context;  // lives on _thread; jobs are queued to it
    std::optional<SqliteDatabase> _db;  // touched only on _thread
};
