/*
 * Collects "name: value" pieces through chained field() calls and joins them in call order, so
 * each record lists its members once and gets uniform text. Overload resolution picks the
 * formatting by type. The free functions below do the matching job for JSON, turning dates and
 * lists into OrderedJson values.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/date_time.h"
#include "core/json_read.h"
#include "core/ordered_json.h"

// Builds the diagnostic text form of a record: "Name(field: value, field: value)".
class RecordText final {
public:
    explicit RecordText(QStringView name) : _name(name.toString()) {}

    RecordText &field(QStringView name, const QString &value) { return add(name, value); }
    // Needed for string literals: without it a char16_t pointer would convert to bool and print
    // "true".
    RecordText &field(QStringView name, const char16_t *value) {
        return add(name, QString::fromUtf16(value));
    }
    RecordText &field(QStringView name, bool value) {
        return add(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    RecordText &field(QStringView name, qint64 value) { return add(name, QString::number(value)); }
    // Without this overload an int would be ambiguous between bool, qint64 and double.
    RecordText &field(QStringView name, int value) { return add(name, QString::number(value)); }
    // QString::number uses six significant digits by default, so 1234567.0 prints as
    // "1.23457e+06".
    RecordText &field(QStringView name, double value) { return add(name, QString::number(value)); }
    RecordText &field(QStringView name, const DateTime &value) {
        return add(name, value.toIso8601());
    }
    template <typename T>
    RecordText &field(QStringView name, const std::optional<T> &value) {
        if (!value) return add(name, QStringLiteral("null"));
        // Goes back through overload resolution, so an optional list or date is formatted like a
        // plain one.
        return field(name, *value);
    }
    template <typename T>
    RecordText &field(QStringView name, const QList<T> &values) {
        QStringList parts;
        for (const T &value : values) parts.append(value.toString());
        return add(name, u'[' + parts.join(u", ") + u']');
    }
    // Texts have no toString(), so they cannot use the template above; this non-template overload
    // is preferred for them.
    RecordText &field(QStringView name, const QStringList &values) {
        return add(name, u'[' + values.join(u", ") + u']');
    }

    // Values are neither quoted nor escaped, so the result is for reading, not parsing. With no
    // fields it is "Name()".
    [[nodiscard]] QString toString() const { return _name + u'(' + _fields.join(u", ") + u')'; }

private:
    RecordText &add(QStringView name, const QString &value) {
        _fields.append(name.toString() + u": " + value);
        return *this;
    }

    QString _name;
    QStringList _fields;
};

// JSON helpers shared by record writers.
[[nodiscard]] inline OrderedJson jsonOf(const std::optional<DateTime> &value) {
    return value ? OrderedJson(value->toIso8601()) : OrderedJson();
}
[[nodiscard]] inline OrderedJson jsonTextListOf(const QStringList &texts) {
    OrderedJson::Array items;
    items.reserve(static_cast<size_t>(texts.size()));
    for (const QString &text : texts) items.emplace_back(text);
    return OrderedJson(std::move(items));
}
template <typename T>
[[nodiscard]] OrderedJson jsonListOf(const QList<T> &values) {
    OrderedJson::Array items;
    items.reserve(static_cast<size_t>(values.size()));
    for (const T &value : values) items.push_back(value.toJson());
    return OrderedJson(std::move(items));
}
// Keeps an absent list distinct from an empty one: absent gives a default OrderedJson, empty gives
// an array without elements.
template <typename T>
[[nodiscard]] OrderedJson jsonListOf(const std::optional<QList<T>> &values) {
    return values ? jsonListOf(*values) : OrderedJson();
}
