#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <type_traits>

// File-system work of the local stores runs here, off the UI thread. One thread serves all
// stores, so file jobs run one at a time in the order they were given: a write that a
// caller awaited is always seen by the next read, whichever store instance reads.
namespace FileWork {

[[nodiscard]] inline QThreadPool &pool() {
    static QThreadPool *const threads = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(-1);
        return created;
    }();
    return *threads;
}

// Runs the job on the file thread; its result or exception reaches the awaiting caller.
template <typename Job>
auto run(Job job) -> QCoro::Task<std::invoke_result_t<Job &>> {
    using Result = std::invoke_result_t<Job &>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    pool().start([promise, job = std::move(job)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                job();
            } else {
                promise->addResult(job());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

}  // namespace FileWork
