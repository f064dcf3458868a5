/*
 * Holds the conversions between a JSON tree, compact JSON text and Qt's own JSON types. fromQJson
 * builds a tree recursively, insert and append grow one by hand, and toJsonText walks it through
 * writeTo, which adds every nested value to one shared buffer. Strings and member names pass
 * through writeEscaped and reals through formatJsonReal, so the text keeps 1 and 1.0 apart. An
 * object is a plain list of members, which keeps their order and lets a key occur twice.
 */
#include "core/ordered_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

namespace {

void writeEscaped(QByteArray &out, const QString &text) {
    out += '"';
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            // A run of non-ASCII text converts as a whole so surrogate pairs stay together.
            qsizetype end = i + 1;
            while (end < size && text[end].unicode() >= 0x80) ++end;
            out += QStringView(text).mid(i, end - i).toUtf8();
            i = end;
            continue;
        }
        switch (c) {
            case u'"':
                out += "\\\"";
                break;
            case u'\\':
                out += "\\\\";
                break;
            case u'\b':
                out += "\\b";
                break;
            case u'\f':
                out += "\\f";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += "0123456789abcdef"[c >> 4];
                    out += "0123456789abcdef"[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

}  // namespace

QByteArray formatJsonReal(double value) {
    // JSON has no form for NaN or infinity, so both become null and do not come back as numbers.
    if (!std::isfinite(value)) return QByteArrayLiteral("null");
    QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    // The shortest text that reads back as the same double can look like an integer: 1.0 arrives
    // as 1 and leaves as 1.0, while 0.5 and 1e+20 already show a fraction or an exponent.
    if (!text.contains('.') && !text.contains('e')) text += ".0";
    return text;
}

OrderedJson OrderedJson::fromQJson(const QJsonValue &value) {
    switch (value.type()) {
        case QJsonValue::Bool:
            return OrderedJson(value.toBool());
        case QJsonValue::Double: {
            const QVariant variant = value.toVariant();
            // Integers are read from the variant because a double is exact for whole numbers only
            // up to 2^53: 9007199254740993 would turn into 9007199254740992.
            if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
                return OrderedJson(static_cast<std::int64_t>(variant.toLongLong()));
            return OrderedJson(value.toDouble());
        }
        case QJsonValue::String:
            return OrderedJson(value.toString());
        case QJsonValue::Array: {
            Array items;
            const QJsonArray array = value.toArray();
            items.reserve(static_cast<size_t>(array.size()));
            for (const QJsonValue &item : array) items.push_back(fromQJson(item));
            return OrderedJson(std::move(items));
        }
        case QJsonValue::Object: {
            Object members;
            const QJsonObject object = value.toObject();
            members.reserve(static_cast<size_t>(object.size()));
            for (auto it = object.begin(); it != object.end(); ++it)
                members.emplace_back(it.key(), fromQJson(it.value()));
            return OrderedJson(std::move(members));
        }
        // Undefined, which Qt uses for a missing value, ends as the same null as an explicit one.
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            break;
    }
    return {};
}

// Scans the members in order, so the first of two equal keys wins. A miss gives a null that is
// itself no object, so a chained lookup ends in null instead of failing. The reference points into
// this value and may dangle after the next insert, which can move the member list.
const OrderedJson &OrderedJson::operator[](QStringView key) const {
    static const OrderedJson kNull;
    if (!isObject()) return kNull;
    for (const Member &member : asObject())
        if (member.first == key) return member.second;
    return kNull;
}

OrderedJson &OrderedJson::insert(const QString &key, OrderedJson value) {
    // Any other kind of value, not only null, is dropped here and replaced by an empty object.
    if (!isObject()) _value = Object{};
    // There is no search for an existing key: inserting the same key twice stores two members, and
    // both are written as text.
    std::get<Object>(_value).emplace_back(key, std::move(value));
    return *this;
}

OrderedJson &OrderedJson::append(OrderedJson value) {
    if (!isArray()) _value = Array{};
    std::get<Array>(_value).push_back(std::move(value));
    return *this;
}

QByteArray OrderedJson::toJsonText() const {
    QByteArray out;
    out.reserve(256);
    writeTo(out);
    return out;
}

void OrderedJson::writeTo(QByteArray &out) const {
    std::visit(
        [&out](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            // The branches follow the variant's alternatives and the last else stands for Object,
            // so a new alternative needs its own branch before it.
            if constexpr (std::is_same_v<T, std::monostate>) {
                out += "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out += QByteArray::number(static_cast<qlonglong>(v));
            } else if constexpr (std::is_same_v<T, double>) {
                out += formatJsonReal(v);
            } else if constexpr (std::is_same_v<T, QString>) {
                writeEscaped(out, v);
            } else if constexpr (std::is_same_v<T, Array>) {
                out += '[';
                bool first = true;
                for (const OrderedJson &item : v) {
                    if (!first) out += ',';
                    first = false;
                    item.writeTo(out);
                }
                out += ']';
            } else {
                out += '{';
                bool first = true;
                for (const Member &member : v) {
                    if (!first) out += ',';
                    first = false;
                    writeEscaped(out, member.first);
                    out += ':';
                    member.second.writeTo(out);
                }
                out += '}';
            }
        },
        _value);
}

// Member order is lost here because QJsonObject sorts its keys, and of two members with the same
// key the later one replaces the earlier.
QJsonValue OrderedJson::toQJson() const {
    return std::visit(
        [](const auto &v) -> QJsonValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return QJsonValue(QJsonValue::Null);
            } else if constexpr (std::is_same_v<T, bool>) {
                return QJsonValue(v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return QJsonValue(static_cast<qint64>(v));
            } else if constexpr (std::is_same_v<T, double>) {
                return QJsonValue(v);
            } else if constexpr (std::is_same_v<T, QString>) {
                return QJsonValue(v);
            } else if constexpr (std::is_same_v<T, Array>) {
                QJsonArray array;
                for (const OrderedJson &item : v) array.append(item.toQJson());
                return array;
            } else {
                QJsonObject object;
                for (const Member &member : v) object.insert(member.first, member.second.toQJson());
                return object;
            }
        },
        _value);
}
