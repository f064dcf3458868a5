#pragma once

#include <QJsonValue>
#include <optional>

// Reads a value of the backend's JSON scalar type. Text is parsed as JSON; any other value
// was already decoded by the client and passes unchanged; nothing, empty or malformed text
// gives nothing. A document encoded twice decodes to text again: call this a second time.
[[nodiscard]] std::optional<QJsonValue> decodeAwsJson(const std::optional<QJsonValue> &value);
