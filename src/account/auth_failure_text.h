#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "account/auth_message.h"

// Runs an account call to its end: nothing when it succeeded, else the message the account
// screens show for its failure (an AuthFailure's own text, or `otherwise`).
QCoro::Task<std::optional<AuthMessage>> failureTextOf(QCoro::Task<void> call,
                                                      AuthMessage otherwise);
