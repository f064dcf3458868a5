#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

#include "core/exceptions.h"

// The outcome of running a coroutine to completion in a test: its value or its exception.
template <typename T>
struct TaskOutcome {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    bool finished = false;

    [[nodiscard]] bool ok() const { return finished && !error; }
    [[nodiscard]] QString errorText() const { return describeException(error); }
    // The exception's message when it is one of ours, its what() otherwise.
    [[nodiscard]] QString errorMessage() const {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const Exception &e) {
            return e.message();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
        }
        return {};
    }
    template <typename E>
    [[nodiscard]] bool failedWith() const {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const E &) {
            return true;
        } catch (...) {
        }
        return false;
    }
};

namespace detail {
template <typename T>
QCoro::Task<> captureTask(QCoro::Task<T> task, TaskOutcome<T> *outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value = std::monostate{};
        } else {
            outcome->value = co_await task;
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->finished = true;
}
}  // namespace detail

// Runs the event loop until the task finishes (or the time-out passes, which leaves
// finished false). Never hangs on a task that throws.
template <typename T>
TaskOutcome<T> runTask(QCoro::Task<T> task,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    TaskOutcome<T> outcome;
    auto runner = detail::captureTask(std::move(task), &outcome);
    QElapsedTimer elapsed;
    elapsed.start();
    while (!outcome.finished && elapsed.elapsed() < timeout.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return outcome;
}
