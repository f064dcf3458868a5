#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/date_time.h"

// One column of a companion (the input of an insert or update): absent, a value, or a
// present null (which only a nullable column accepts).
template <typename T>
class ColumnValue final {
public:
    ColumnValue() = default;
    ColumnValue(T value) : _present(true), _value(std::move(value)) {}  // NOLINT: reads as a value
    ColumnValue(std::optional<T> value) : _present(true), _value(std::move(value)) {}  // NOLINT

    [[nodiscard]] static ColumnValue absent() { return {}; }
    [[nodiscard]] static ColumnValue null() { return ColumnValue(std::optional<T>()); }

    [[nodiscard]] bool isPresent() const { return _present; }
    [[nodiscard]] bool isNull() const { return _present && !_value; }
    // The present value; nothing when absent or null.
    [[nodiscard]] const std::optional<T> &value() const { return _value; }

    // "Value(x)", "Value(null)" or "Value.absent()".
    [[nodiscard]] QString toString() const {
        if (!_present) return QStringLiteral("Value.absent()");
        return u"Value(" + (_value ? columnValueText(*_value) : QStringLiteral("null")) + u')';
    }

    bool operator==(const ColumnValue &) const = default;

private:
    static QString columnValueText(const QString &value) { return value; }
    static QString columnValueText(std::int64_t value) { return QString::number(value); }
    static QString columnValueText(double value) { return QString::number(value); }
    static QString columnValueText(bool value) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }
    static QString columnValueText(const DateTime &value) { return value.toIso8601(); }

    bool _present = false;
    std::optional<T> _value;
};
