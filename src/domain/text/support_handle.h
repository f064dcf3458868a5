#pragma once

#include <QString>

// The short code a learner quotes to support: "VAMU-XXXX-XXXX", the first eight hexadecimal
// digits of the SHA-256 of the user id, upper-cased.
[[nodiscard]] QString deriveSupportHandle(const QString &userId);
