/*
 * Reads required values out of JSON objects, checking the type before each conversion. The check
 * is essential because Qt's own conversions do not fail: toArray() on a text just gives an empty
 * array. All failures go through one throwing helper that names the key, the expected type and the
 * type found, and the list readers build on the single-value ones.
 */
#include "domain/record_reading.h"

#include <cmath>

namespace {

QString typeName(const QJsonValue &value) {
    switch (value.type()) {
        case QJsonValue::Null:
            return QStringLiteral("null");
        case QJsonValue::Bool:
            return QStringLiteral("bool");
        case QJsonValue::Double:
            return QStringLiteral("number");
        case QJsonValue::String:
            return QStringLiteral("string");
        case QJsonValue::Array:
            return QStringLiteral("list");
        case QJsonValue::Object:
            return QStringLiteral("map");
        // QJsonObject::value() gives Undefined for a missing key, so an absent value is reported
        // as "nothing" and an explicit null as "null".
        case QJsonValue::Undefined:
            break;
    }
    return QStringLiteral("nothing");
}

// For a bad list element, the value passed is the element: a 5 among texts under "tags" gives:
// Expected list of texts for "tags", got number.
[[noreturn]] void wrongTypeRecordReading(QStringView key, QStringView expected,
                                         const QJsonValue &value) {
    throw FormatException(u"Expected " + expected + u" for \"" + key + u"\", got " +
                          typeName(value));
}

// Callers check isDouble() first, so a failure here means a number that gave no 64-bit integer,
// and its message ends in "got number".
qint64 truncated(const QJsonValue &value, QStringView key) {
    const auto integer = truncatedJsonInteger(value);
    if (!integer) wrongTypeRecordReading(key, u"a 64-bit integer", value);
    return *integer;
}

QStringList stringsOf(const QJsonArray &array, QStringView key) {
    QStringList texts;
    texts.reserve(array.size());
    for (const QJsonValue &item : array) {
        if (!item.isString()) wrongTypeRecordReading(key, u"list of texts", item);
        texts.append(item.toString());
    }
    return texts;
}

}  // namespace

namespace RecordRead {

QJsonArray requiredArray(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isArray()) wrongTypeRecordReading(key, u"list", value);
    return value.toArray();
}

QJsonObject requiredObject(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isObject()) wrongTypeRecordReading(key, u"map", value);
    return value.toObject();
}

QStringList requiredStringList(const QJsonObject &object, QStringView key) {
    return stringsOf(requiredArray(object, key), key);
}

QStringList optionalStringList(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    // Only absence and null are tolerated; a text or number under the key still throws below.
    if (value.isNull() || value.isUndefined()) return {};
    if (!value.isArray()) wrongTypeRecordReading(key, u"list", value);
    return stringsOf(value.toArray(), key);
}

qint64 requiredInteger(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    // Numeric text such as "12" is refused, not parsed.
    if (!value.isDouble()) wrongTypeRecordReading(key, u"number", value);
    return truncated(value, key);
}

QList<qint64> requiredIntegerList(const QJsonObject &object, QStringView key) {
    const QJsonArray array = requiredArray(object, key);
    QList<qint64> numbers;
    numbers.reserve(array.size());
    for (const QJsonValue &item : array) {
        // One bad element rejects the whole list; numbers already collected are discarded with the
        // exception.
        if (!item.isDouble()) wrongTypeRecordReading(key, u"list of numbers", item);
        numbers.append(truncated(item, key));
    }
    return numbers;
}

bool requiredBool(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    // No conversion from 0, 1 or "true": only a JSON boolean passes.
    if (!value.isBool()) wrongTypeRecordReading(key, u"boolean", value);
    return value.toBool();
}

void requireObjects(const QJsonArray &array, QStringView key) {
    // Readers that call toObject() on each element depend on this, since a non-object would turn
    // into an empty object there. An empty array passes.
    for (const QJsonValue &item : array)
        if (!item.isObject()) wrongTypeRecordReading(key, u"list of maps", item);
}

}  // namespace RecordRead

// An empty list gives "[]".
QString listText(const QList<qint64> &values) {
    QStringList parts;
    parts.reserve(values.size());
    for (qint64 value : values) parts.append(QString::number(value));
    return u'[' + parts.join(u", ") + u']';
}
