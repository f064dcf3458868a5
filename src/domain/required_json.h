#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include "core/json_read.h"

// Readers of required keys for records whose stored form must be complete: a missing,
// null or wrongly typed value throws FormatException, like JsonRead::requiredString.
namespace RequiredJson {

// Any JSON number, truncated toward zero.
[[nodiscard]] inline qint64 integer(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble()) throw FormatException(u"Expected number for \"" + key + u"\"");
    return JsonRead::integer(object, key, 0);
}

[[nodiscard]] inline QJsonArray objectArray(const QJsonObject &object, QStringView key) {
    auto array = JsonRead::optionalObjectArray(object, key);
    if (!array) throw FormatException(u"Expected list for \"" + key + u"\"");
    return *array;
}

[[nodiscard]] inline QStringList stringList(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isArray()) throw FormatException(u"Expected list for \"" + key + u"\"");
    QStringList items;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString()) throw FormatException(u"Expected list of texts for \"" + key + u"\"");
        items.append(item.toString());
    }
    return items;
}

template <typename T, typename Reader>
[[nodiscard]] QList<T> list(const QJsonObject &object, QStringView key, Reader read) {
    const QJsonArray array = objectArray(object, key);
    QList<T> items;
    items.reserve(array.size());
    for (const QJsonValue &item : array) items.append(read(item.toObject()));
    return items;
}

}  // namespace RequiredJson
