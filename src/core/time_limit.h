#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "core/sleeper.h"

// Announces that a race between a task and its time limit is decided.
class RaceOutcome final : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] bool isSettled() const { return _settled; }
    // Only the first call counts.
    bool settle() {
        if (_settled) return false;
        _settled = true;
        Q_EMIT settled();
        return true;
    }

Q_SIGNALS:
    void settled();

private:
    bool _settled = false;
};

namespace time_limit_detail {

template <typename T>
struct Race {
    RaceOutcome outcome;
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<> runTask(QCoro::Task<T> task, std::shared_ptr<Race<T>> race) {
    try {
        T value = co_await std::move(task);
        if (race->outcome.isSettled()) co_return;
        race->value = std::move(value);
    } catch (...) {
        if (race->outcome.isSettled()) co_return;
        race->error = std::current_exception();
    }
    race->outcome.settle();
}

template <typename T>
QCoro::Task<> runLimit(Sleeper *sleeper, std::chrono::milliseconds limit,
                       std::shared_ptr<Race<T>> race) {
    co_await sleeper->sleep(limit);
    race->outcome.settle();
}

}  // namespace time_limit_detail

// The task's value, or nothing when `limit` passes first (measured by `sleeper`). A task that
// loses keeps running on its own and its result is dropped; its failure, when it wins, is
// raised here. The sleeper must outlive the limit.
template <typename T>
QCoro::Task<std::optional<T>> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit,
                                            Sleeper *sleeper) {
    auto race = std::make_shared<time_limit_detail::Race<T>>();
    time_limit_detail::runTask(std::move(task), race);
    if (!race->outcome.isSettled()) time_limit_detail::runLimit(sleeper, limit, race);
    if (!race->outcome.isSettled()) co_await qCoro(&race->outcome, &RaceOutcome::settled);
    if (race->error) std::rethrow_exception(race->error);
    co_return std::move(race->value);
}
