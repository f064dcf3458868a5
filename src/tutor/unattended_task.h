#pragma once

#include <QCoro/QCoroTask>
#include <QStringView>

// Runs a task that nobody waits for to its end; what escapes it (a holder released while it
// waited included) is logged under `component` instead of reaching the event loop.
QCoro::Task<> runUnattended(QStringView component, QCoro::Task<> task);
