#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// Runs an account call to its end: nothing when it succeeded, else the text the account
// screens show for its failure (an AuthFailure's own message, or `otherwise`).
QCoro::Task<std::optional<QString>> failureTextOf(QCoro::Task<void> call, QString otherwise);
