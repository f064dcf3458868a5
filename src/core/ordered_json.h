#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// A JSON value whose objects keep their keys in insertion order. QJsonObject sorts keys,
// while the wire and cache forms list them in field order, and it folds
// integers and reals together, while readers on the other side tell 1 from 1.0.
class OrderedJson final {
public:
    using Array = std::vector<OrderedJson>;
    using Member = std::pair<QString, OrderedJson>;
    using Object = std::vector<Member>;

    OrderedJson() = default;
    OrderedJson(std::nullptr_t) {}
    OrderedJson(bool value) : _value(value) {}
    OrderedJson(int value) : _value(static_cast<std::int64_t>(value)) {}
    OrderedJson(long value) : _value(static_cast<std::int64_t>(value)) {}
    OrderedJson(long long value) : _value(static_cast<std::int64_t>(value)) {}
    OrderedJson(double value) : _value(value) {}
    OrderedJson(const QString &value) : _value(value) {}
    OrderedJson(QString &&value) : _value(std::move(value)) {}
    OrderedJson(const char16_t *value) : _value(QString::fromUtf16(value)) {}
    OrderedJson(Array value) : _value(std::move(value)) {}
    OrderedJson(Object value) : _value(std::move(value)) {}
    template <typename T>
    OrderedJson(const std::optional<T> &value) {
        if (value) *this = OrderedJson(*value);
    }

    [[nodiscard]] static OrderedJson object(std::initializer_list<Member> members) {
        return OrderedJson(Object(members));
    }
    [[nodiscard]] static OrderedJson array(std::initializer_list<OrderedJson> items) {
        return OrderedJson(Array(items));
    }
    // Converts a decoded JSON value; objects take QJsonObject's (sorted) key order and
    // integral numbers become integers.
    [[nodiscard]] static OrderedJson fromQJson(const QJsonValue &value);

    [[nodiscard]] bool isNull() const { return std::holds_alternative<std::monostate>(_value); }
    [[nodiscard]] bool isObject() const { return std::holds_alternative<Object>(_value); }
    [[nodiscard]] bool isArray() const { return std::holds_alternative<Array>(_value); }
    [[nodiscard]] bool isString() const { return std::holds_alternative<QString>(_value); }
    [[nodiscard]] bool isInteger() const { return std::holds_alternative<std::int64_t>(_value); }
    [[nodiscard]] bool isReal() const { return std::holds_alternative<double>(_value); }
    [[nodiscard]] bool isBool() const { return std::holds_alternative<bool>(_value); }

    [[nodiscard]] const Object &asObject() const { return std::get<Object>(_value); }
    [[nodiscard]] const Array &asArray() const { return std::get<Array>(_value); }
    [[nodiscard]] const QString &asString() const { return std::get<QString>(_value); }
    [[nodiscard]] std::int64_t asInteger() const { return std::get<std::int64_t>(_value); }
    [[nodiscard]] double asReal() const { return std::get<double>(_value); }
    [[nodiscard]] bool asBool() const { return std::get<bool>(_value); }

    // Member lookup on an object; null when absent or when this is not an object.
    [[nodiscard]] const OrderedJson &operator[](QStringView key) const;
    // Appends a member to an object (turns a null value into an empty object first).
    OrderedJson &insert(const QString &key, OrderedJson value);
    // Appends an element to an array (turns a null value into an empty array first).
    OrderedJson &append(OrderedJson value);

    // Compact JSON text, keys in insertion order; reals always carry a fraction or exponent.
    [[nodiscard]] QByteArray toJsonText() const;
    [[nodiscard]] QString toJsonString() const { return QString::fromUtf8(toJsonText()); }
    [[nodiscard]] QJsonValue toQJson() const;

    bool operator==(const OrderedJson &other) const = default;

private:
    void writeTo(QByteArray &out) const;

    std::variant<std::monostate, bool, std::int64_t, double, QString, Array, Object> _value;
};

// Writes a real number as the other side's JSON encoder does: 1.0 stays "1.0".
[[nodiscard]] QByteArray formatJsonReal(double value);
