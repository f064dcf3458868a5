#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <chrono>
#include <exception>
#include <memory>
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
// The outcome lives as long as the capturing coroutine, so a task that finishes after its
// runner gave up writes into memory that still exists.
template <typename T>
QCoro::Task<> captureTask(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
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

// A task started and left to run on the event loop; its outcome is kept alive as long as
// this handle or the task needs it.
template <typename T>
struct StartedTask {
    std::shared_ptr<TaskOutcome<T>> outcome;
    QCoro::Task<> runner;

    [[nodiscard]] bool finished() const { return outcome->finished; }
};

template <typename T>
[[nodiscard]] StartedTask<T> startTask(QCoro::Task<T> task) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    QCoro::Task<> runner = detail::captureTask(std::move(task), outcome);
    return {std::move(outcome), std::move(runner)};
}

// Runs the event loop until the task finishes. Never hangs on a task that throws. A task
// still running when the time-out passes fails the test: it would resume after the objects
// it works on are gone.
template <typename T>
TaskOutcome<T> runTask(QCoro::Task<T> task,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    StartedTask<T> started = startTask(std::move(task));
    const std::shared_ptr<TaskOutcome<T>> &outcome = started.outcome;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!outcome->finished && elapsed.elapsed() < timeout.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (!outcome->finished) ADD_FAILURE() << "a task was still running after its time-out";
    return std::move(*outcome);
}
