#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

#include "core/exceptions.h"
#include "core/one_shot_notice.h"

// A task that did not finish within the time its caller allowed.
class TimeoutException : public Exception {
public:
    using Exception::Exception;
    [[nodiscard]] QString toString() const override { return u"TimeoutException: " + message(); }
};

namespace task_deadline_detail {

template <typename T>
struct Outcome {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    OneShotNotice finished;
};

template <typename T>
QCoro::Task<> watch(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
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
    outcome->finished.fire();
}

}  // namespace task_deadline_detail

// The task's result, or TimeoutException when it has not finished within `limit`. A task
// that overruns keeps running on its own; its late result is dropped.
template <typename T>
QCoro::Task<T> finishWithin(QCoro::Task<T> task, std::chrono::milliseconds limit) {
    auto outcome = std::make_shared<task_deadline_detail::Outcome<T>>();
    task_deadline_detail::watch(std::move(task), outcome);
    if (!outcome->finished.hasFired()) {
        OneShotNotice *finished = &outcome->finished;
        co_await qCoro(finished, &OneShotNotice::fired, limit);
    }
    if (!outcome->finished.hasFired())
        throw TimeoutException(u"No answer within " + QString::number(limit.count()) + u" ms");
    if (outcome->error) std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>) co_return std::move(*outcome->value);
}
