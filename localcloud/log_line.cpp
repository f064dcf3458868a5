/*
 * Puts each log message on a single console line: logLine runs the text through
 * escapeControlCharacters and passes the result to diag::print with the localcloud tag.
 */
#include "localcloud/log_line.h"

#include "core/diagnostics.h"

namespace localcloud {

QString escapeControlCharacters(QStringView text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // Doubling the backslash keeps a typed backslash-n distinct from the escape of a real line
        // feed.
        if (code == u'\\') {
            escaped += u"\\\\";
        } else if (code == u'\n') {
            escaped += u"\\n";
        } else if (code == u'\r') {
            escaped += u"\\r";
        } else if (code == u'\t') {
            // U+2028 and U+2029 are separators, outside the control category, so they are tested
            // by value.
            escaped += u"\\t";
        } else if (c.category() == QChar::Other_Control || code == 0x2028 || code == 0x2029) {
            escaped += u"\\u" + QString::number(code, 16).rightJustified(4, u'0');
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void logLine(const QString &message) {
    diag::print(u"localcloud", escapeControlCharacters(message));
}

}  // namespace localcloud
