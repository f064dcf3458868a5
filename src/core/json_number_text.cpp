/*
 * Searches the raw text with a regular expression instead of decoding it, so nesting is ignored.
 */
#include "core/json_number_text.h"

#include <QRegularExpression>

std::optional<bool> JsonNumberText::isWrittenAsInteger(const QString &jsonText, QStringView key) {
    // A quoted value such as "15" does not match and gives nothing.
    const QRegularExpression number(u"\"" + QRegularExpression::escape(key.toString()) +
                                    u"\"\\s*:\\s*(-?[0-9][0-9.eE+-]*)");
    const QRegularExpressionMatch match = number.match(jsonText);
    if (!match.hasMatch()) return std::nullopt;
    const QString written = match.captured(1);
    return !written.contains(u'.') && !written.contains(u'e') && !written.contains(u'E');
}
