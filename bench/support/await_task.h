#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>

// Runs a task to completion by polling the event loop instead of sleeping in it, so the
// measurements show the code's cost rather than how long the system takes to wake an idle
// thread.
namespace bench_detail {

template <typename T>
struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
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
}

}  // namespace bench_detail

template <typename T>
T awaitPolling(QCoro::Task<T> task) {
    bench_detail::Outcome<T> outcome;
    auto runner = bench_detail::capture(std::move(task), &outcome);
    while (!outcome.done) QCoreApplication::processEvents();
    if (outcome.error) std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>) return std::move(*outcome.value);
}
