/*
 * Unwraps JSON carried inside a string, turning parse failures into an empty result.
 */
#include "domain/text/aws_json.h"

#include "core/json_read.h"

std::optional<QJsonValue> decodeAwsJson(const std::optional<QJsonValue> &value) {
    if (!value || value->isUndefined()) return std::nullopt;
    // JSON null lands here too and is returned as a value, unlike undefined.
    if (!value->isString()) return value;
    const QString text = value->toString();
    if (text.isEmpty()) return std::nullopt;
    try {
        return JsonRead::parseValue(text.toUtf8());
    } catch (const FormatException &) {
        return std::nullopt;
    }
}
