#pragma once

#include <QString>

// QString's case mappings walk the Unicode tables for every character; the words compared in
// bulk (lesson words, stored words) are mostly ASCII, where both mappings only lower A to Z.
namespace TextCase {

namespace detail {

enum class Kind { AsciiLower, AsciiMixed, Other };

inline Kind kindOf(const QString &text) {
    bool upper = false;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80) return Kind::Other;
        upper = upper || (unit >= u'A' && unit <= u'Z');
    }
    return upper ? Kind::AsciiMixed : Kind::AsciiLower;
}

inline QString asciiLowered(const QString &text) {
    QString lowered(text.size(), Qt::Uninitialized);
    QChar *out = lowered.data();
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        *out++ = QChar(unit >= u'A' && unit <= u'Z' ? char16_t(unit - u'A' + u'a') : unit);
    }
    return lowered;
}

// ASCII text lowered here, any other by the given full mapping.
template <typename Mapping>
QString mapped(const QString &text, Mapping fullMapping) {
    switch (kindOf(text)) {
        case Kind::AsciiLower:
            return text;
        case Kind::AsciiMixed:
            return asciiLowered(text);
        case Kind::Other:
            break;
    }
    return fullMapping(text);
}

}  // namespace detail

// The same as text.toLower().
inline QString lower(const QString &text) {
    return detail::mapped(text, [](const QString &other) { return other.toLower(); });
}

// The same as text.toCaseFolded().
inline QString folded(const QString &text) {
    return detail::mapped(text, [](const QString &other) { return other.toCaseFolded(); });
}

}  // namespace TextCase
