#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

#include "core/date_time.h"
#include "core/exceptions.h"

// Reading helpers that treat missing, null and wrong-typed keys the same way everywhere.
// JsonRead is strict: missing or null takes the fallback, any other wrong type throws
// FormatException. JsonLoose is forgiving: anything unusable takes the fallback.
namespace JsonRead {

[[nodiscard]] QString string(const QJsonObject &object, QStringView key, const QString &fallback);
[[nodiscard]] std::optional<QString> optionalString(const QJsonObject &object, QStringView key);
// A non-null text; anything else throws.
[[nodiscard]] QString requiredString(const QJsonObject &object, QStringView key);
// Any JSON number, truncated toward zero; one outside the 64-bit range is a wrong type.
[[nodiscard]] qint64 integer(const QJsonObject &object, QStringView key, qint64 fallback);
[[nodiscard]] std::optional<qint64> optionalInteger(const QJsonObject &object, QStringView key);
[[nodiscard]] double real(const QJsonObject &object, QStringView key, double fallback);
[[nodiscard]] std::optional<double> optionalReal(const QJsonObject &object, QStringView key);
[[nodiscard]] bool boolean(const QJsonObject &object, QStringView key, bool fallback);
[[nodiscard]] std::optional<DateTime> optionalDateTime(const QJsonObject &object, QStringView key);
// The key's value as a list of objects (null or missing gives nothing).
[[nodiscard]] std::optional<QJsonArray> optionalObjectArray(const QJsonObject &object,
                                                            QStringView key);

template <typename T, typename Reader>
[[nodiscard]] std::optional<QList<T>> optionalList(const QJsonObject &object, QStringView key,
                                                   Reader read) {
    const auto array = optionalObjectArray(object, key);
    if (!array) return std::nullopt;
    QList<T> items;
    items.reserve(array->size());
    for (const QJsonValue &item : *array) items.append(read(item.toObject()));
    return items;
}

// Decodes JSON text that must hold an object.
[[nodiscard]] QJsonObject parseObject(const QByteArray &text);
[[nodiscard]] QJsonValue parseValue(const QByteArray &text);

}  // namespace JsonRead

namespace JsonLoose {

[[nodiscard]] QString string(const QJsonObject &object, QStringView key,
                             const QString &fallback = {});
[[nodiscard]] std::optional<QString> optionalString(const QJsonObject &object, QStringView key);
[[nodiscard]] qint64 integer(const QJsonObject &object, QStringView key, qint64 fallback = 0);
[[nodiscard]] std::optional<qint64> optionalInteger(const QJsonObject &object, QStringView key);
[[nodiscard]] double real(const QJsonObject &object, QStringView key, double fallback = 0.0);
[[nodiscard]] bool boolean(const QJsonObject &object, QStringView key, bool fallback = false);
[[nodiscard]] std::optional<DateTime> optionalDateTime(const QJsonObject &object, QStringView key);
[[nodiscard]] QJsonArray array(const QJsonObject &object, QStringView key);
[[nodiscard]] QJsonObject object(const QJsonObject &object, QStringView key);

}  // namespace JsonLoose

// Whether a decoded JSON number holds an exact integer (the decoder folds "3.0" into 3).
[[nodiscard]] bool isJsonInteger(const QJsonValue &value);

// A JSON number truncated toward zero; nothing when it is not a number or lies outside the
// 64-bit range (1e19, 1e300), which strict readers refuse as a wrong type.
[[nodiscard]] std::optional<qint64> truncatedJsonInteger(const QJsonValue &value);
// The same, clamped to the 64-bit range, for forgiving readers; 0 for anything not a number.
[[nodiscard]] qint64 clampedJsonInteger(const QJsonValue &value);
