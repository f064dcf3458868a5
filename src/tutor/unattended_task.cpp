/*
 * Awaits the task inside a coroutine that catches whatever it throws and reports it.
 */
#include "tutor/unattended_task.h"

#include <QString>

#include "core/slot_guard.h"

QCoro::Task<> runUnattended(QStringView component, QCoro::Task<> task) {
    // Copied, since the viewed characters may be gone after the wait.
    const QString name = component.toString();
    try {
        co_await std::move(task);
    } catch (...) {
        reportEscapedException(name, std::current_exception());
    }
}
