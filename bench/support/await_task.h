#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

#include "support/latency.h"

// Runs a task to completion with the calling thread asleep in its event loop until the answer
// arrives, the way the UI thread waits for an awaited call: no polling, so every hand-off to
// another thread and back costs what it costs the application.
namespace bench_detail {

template <typename T>
struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr;
};

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, Outcome<T> *outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value = true;
        } else {
            outcome->value = co_await task;
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop != nullptr) outcome->loop->quit();
}

inline QEventLoop &callerLoop() {
    thread_local QEventLoop loop;
    return loop;
}

}  // namespace bench_detail

template <typename T>
T awaitInEventLoop(QCoro::Task<T> task) {
    bench_detail::Outcome<T> outcome;
    auto runner = bench_detail::capture(std::move(task), &outcome);
    if (!outcome.done) {
        outcome.loop = &bench_detail::callerLoop();
        outcome.loop->exec();
    }
    if (outcome.error) std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>) return std::move(*outcome.value);
}

// The same, timing the call from the moment it is made until the caller runs again.
template <typename Call>
auto awaitTimed(LatencySamples &samples, Call call) {
    const auto start = std::chrono::steady_clock::now();
    if constexpr (std::is_void_v<decltype(awaitInEventLoop(call()))>) {
        awaitInEventLoop(call());
        samples.add(std::chrono::steady_clock::now() - start);
    } else {
        auto value = awaitInEventLoop(call());
        samples.add(std::chrono::steady_clock::now() - start);
        return value;
    }
}
