#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/json_read.h"

// Strict readers for records whose every list and number is required: a missing, null or
// wrong-typed value, or one bad element of a list, throws FormatException.
namespace RecordRead {

[[nodiscard]] QJsonArray requiredArray(const QJsonObject &object, QStringView key);
[[nodiscard]] QJsonObject requiredObject(const QJsonObject &object, QStringView key);
[[nodiscard]] QStringList requiredStringList(const QJsonObject &object, QStringView key);
// Absent or null gives an empty list; anything else must be a list of texts.
[[nodiscard]] QStringList optionalStringList(const QJsonObject &object, QStringView key);
// Any JSON number, truncated toward zero.
[[nodiscard]] qint64 requiredInteger(const QJsonObject &object, QStringView key);
[[nodiscard]] QList<qint64> requiredIntegerList(const QJsonObject &object, QStringView key);
[[nodiscard]] bool requiredBool(const QJsonObject &object, QStringView key);

// Throws unless every element is an object.
void requireObjects(const QJsonArray &array, QStringView key);

template <typename T, typename Reader>
[[nodiscard]] QList<T> requiredObjectList(const QJsonObject &object, QStringView key, Reader read) {
    const QJsonArray array = requiredArray(object, key);
    requireObjects(array, key);
    QList<T> items;
    items.reserve(array.size());
    for (const QJsonValue &item : array) items.append(read(item.toObject()));
    return items;
}

}  // namespace RecordRead

// "[a, b]" for the text forms of records.
[[nodiscard]] QString listText(const QList<qint64> &values);
