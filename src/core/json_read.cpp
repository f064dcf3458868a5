/*
 * Reads typed values out of decoded JSON under two policies. Strict readers send a type mismatch
 * to one thrower that names the key, the expected type and the actual one. Loose readers test the
 * type first and turn a mismatch into the fallback, nothing or an empty container. Integers on
 * both sides go through truncatedJsonInteger, which yields nothing when out of range: the strict
 * side then throws, the loose side clamps.
 */
#include "core/json_read.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void wrongTypeJsonRead(QStringView key, QStringView expected,
                                    const QJsonValue &value) {
    // The order must follow the numeric values of QJsonValue::Type, null being 0 and object 5.
    // Undefined has a value far outside this range, hence the bounds check below.
    static const char *const kNames[] = {"null", "bool", "number", "string", "list", "map"};
    const int index = static_cast<int>(value.type());
    const QString actual =
        index >= 0 && index < 6 ? QString::fromLatin1(kNames[index]) : QStringLiteral("undefined");
    throw FormatException(u"Expected " + expected + u" for \"" + key + u"\", got " + actual);
}

bool isAbsent(const QJsonValue &value) { return value.isNull() || value.isUndefined(); }

// 2^63, exactly representable: every double below it and at least -2^63 fits in 64 bits.
constexpr double kInt64Bound = 9223372036854775808.0;

}  // namespace

std::optional<qint64> truncatedJsonInteger(const QJsonValue &value) {
    if (!value.isDouble()) return std::nullopt;
    // Exact integers skip the double path, because a double holds whole numbers exactly only up to
    // 2^53: 9007199254740993 would come back as 9007199254740992.
    if (isJsonInteger(value)) return value.toInteger();
    const double number = std::trunc(value.toDouble());
    // The negated form also refuses NaN, for which both comparisons are false. The upper bound is
    // exclusive because 2^63 itself does not fit, and casting an out-of-range double is undefined
    // behaviour.
    if (!(number >= -kInt64Bound && number < kInt64Bound)) return std::nullopt;
    return static_cast<qint64>(number);
}

qint64 clampedJsonInteger(const QJsonValue &value) {
    if (!value.isDouble()) return 0;
    if (const auto exact = truncatedJsonInteger(value)) return *exact;
    const double number = value.toDouble();
    if (std::isnan(number)) return 0;
    // Only numbers beyond the range get here: 1e19 gives the maximum, -1e300 the minimum.
    return number < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

bool isJsonInteger(const QJsonValue &value) {
    if (!value.isDouble()) return false;
    // type() reports a double for every number; the variant's type tells whether the value is held
    // as an integer.
    const int type = value.toVariant().typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int;
}

namespace JsonRead {

QString string(const QJsonObject &object, QStringView key, const QString &fallback) {
    return optionalString(object, key).value_or(fallback);
}

std::optional<QString> optionalString(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value)) return std::nullopt;
    if (!value.isString()) wrongTypeJsonRead(key, u"text", value);
    return value.toString();
}

QString requiredString(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    // No separate test for absence: null and missing values fail isString too, and the error then
    // says "got null" or "got undefined".
    if (!value.isString()) wrongTypeJsonRead(key, u"text", value);
    return value.toString();
}

qint64 integer(const QJsonObject &object, QStringView key, qint64 fallback) {
    return optionalInteger(object, key).value_or(fallback);
}

std::optional<qint64> optionalInteger(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value)) return std::nullopt;
    if (!value.isDouble()) wrongTypeJsonRead(key, u"number", value);
    const auto integer = truncatedJsonInteger(value);
    // A number such as 1e19 passes the check above but has no 64-bit form, so it throws rather
    // than taking the caller's fallback.
    if (!integer) wrongTypeJsonRead(key, u"a 64-bit integer", value);
    return integer;
}

double real(const QJsonObject &object, QStringView key, double fallback) {
    return optionalReal(object, key).value_or(fallback);
}

std::optional<double> optionalReal(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value)) return std::nullopt;
    if (!value.isDouble()) wrongTypeJsonRead(key, u"number", value);
    return value.toDouble();
}

bool boolean(const QJsonObject &object, QStringView key, bool fallback) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value)) return fallback;
    if (!value.isBool()) wrongTypeJsonRead(key, u"boolean", value);
    return value.toBool();
}

std::optional<DateTime> optionalDateTime(const QJsonObject &object, QStringView key) {
    const auto text = optionalString(object, key);
    if (!text) return std::nullopt;
    auto parsed = DateTime::parse(*text);
    // Text that is present but unreadable is an error, unlike a missing or null key.
    if (!parsed) throw FormatException(u"Invalid date format for \"" + key + u"\": " + *text);
    return parsed;
}

std::optional<QJsonArray> optionalObjectArray(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value)) return std::nullopt;
    if (!value.isArray()) wrongTypeJsonRead(key, u"list", value);
    QJsonArray array = value.toArray();
    // One wrong element, null included, rejects the whole list; the error names the list's key and
    // the element's type. Callers can therefore use toObject on each item without checking.
    for (const QJsonValue &item : std::as_const(array))
        if (!item.isObject()) wrongTypeJsonRead(key, u"list of maps", item);
    return array;
}

QJsonValue parseValue(const QByteArray &text) {
    QJsonParseError error{};
    // Wrapped so top-level scalars ("\"x\"", "3") decode like any other JSON text.
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    // The size check catches what the wrapping brackets would let through: empty text decodes to
    // no elements and "1,2" to two, both without a parse error.
    if (error.error != QJsonParseError::NoError || !document.isArray() ||
        document.array().size() != 1) {
        throw FormatException(u"Invalid JSON: " + error.errorString());
    }
    return document.array().at(0);
}

QJsonObject parseObject(const QByteArray &text) {
    const QJsonValue value = parseValue(text);
    if (!value.isObject()) throw FormatException(QStringLiteral("Expected a JSON object"));
    return value.toObject();
}

}  // namespace JsonRead

namespace JsonLoose {

QString string(const QJsonObject &object, QStringView key, const QString &fallback) {
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

std::optional<QString> optionalString(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

qint64 integer(const QJsonObject &object, QStringView key, qint64 fallback) {
    return optionalInteger(object, key).value_or(fallback);
}

std::optional<qint64> optionalInteger(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble()) return std::nullopt;
    // An out-of-range number is clamped and does not take the fallback; 2.9 becomes 2.
    return clampedJsonInteger(value);
}

double real(const QJsonObject &object, QStringView key, double fallback) {
    const QJsonValue value = object.value(key);
    return value.isDouble() ? value.toDouble() : fallback;
}

bool boolean(const QJsonObject &object, QStringView key, bool fallback) {
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

std::optional<DateTime> optionalDateTime(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isString()) return std::nullopt;
    // Unreadable text gives nothing here, where the strict reader throws.
    return DateTime::parse(value.toString());
}

// Qt returns an empty array for any other type, so missing, null and wrong-typed values look the
// same as an empty list.
QJsonArray array(const QJsonObject &object, QStringView key) { return object.value(key).toArray(); }

QJsonObject object(const QJsonObject &object, QStringView key) {
    return object.value(key).toObject();
}

}  // namespace JsonLoose
