/*
 * Reads GraphQL text one token ahead: the constructor reads the first token, and next hands out
 * the current one while reading its successor. A malformed token is therefore reported when the
 * token before it is taken, not when it is asked for itself. read skips ignored text, notes the
 * starting place and chooses the token's form by its first character. Steps go through advance,
 * which keeps line and column in line with the position.
 */
#include "localcloud/graphql/graphql_lexer.h"

namespace localcloud::graphql_text {
namespace {

bool isNameStart(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isNameContinue(QChar c) { return isNameStart(c) || (c >= u'0' && c <= u'9'); }

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The common indentation of a block string's lines goes, and so do blank first and last lines.
QString blockStringValue(const QString &raw) {
    QStringList lines = raw.split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r')) line.chop(1);
    // -1 stands for no line with text so far. The first line follows the opening quotes directly,
    // so its indentation is left out of the count. The lines "", "    a", "      b" and "  " give
    // 4, and the result is "a" and "  b".
    qsizetype common = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        qsizetype indent = 0;
        while (indent < line.size() && (line[indent] == u' ' || line[indent] == u'\t')) ++indent;
        // A line of blanks only has indent equal to its size and is passed over; counted, a single
        // empty line would bring the common indentation down to 0.
        if (indent < line.size() && (common < 0 || indent < common)) common = indent;
    }
    if (common > 0)
        for (qsizetype i = 1; i < lines.size(); ++i) lines[i] = lines[i].mid(common);
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty()) lines.removeFirst();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    return lines.join(u'\n');
}

}  // namespace

Lexer::Lexer(QString text) : _text(std::move(text)) {
    // Stepped over without advance, so that the first visible character still has column 1.
    if (_text.startsWith(QChar(0xFEFF))) _at = 1;
    _current = read();
}

void Lexer::failAt(const Token &token, const QString &message) {
    throw FormatException(message + u" (line " + QString::number(token.line) + u", column " +
                          QString::number(token.column) + u')');
}

Token Lexer::next() {
    Token token = _current;
    _current = read();
    return token;
}

Token Lexer::expect(QStringView punctuator) {
    // Tested before next, so the error names the place of the token that was found instead.
    if (!_current.is(punctuator)) fail(u"Expected \"" + punctuator + u'"');
    return next();
}

Token Lexer::expectName() {
    if (_current.kind != Token::Kind::Name) fail(QStringLiteral("Expected a name"));
    return next();
}

void Lexer::advance(qsizetype count) {
    // Stops at the end of the text even when count asks for more, as after a backslash that is the
    // last character. Only a line feed starts a new line, so a carriage return and line feed pair
    // counts once.
    for (qsizetype i = 0; i < count && _at < _text.size(); ++i) {
        if (_text[_at] == u'\n') {
            ++_line;
            _column = 1;
        } else {
            ++_column;
        }
        ++_at;
    }
}

void Lexer::skipIgnored() {
    while (_at < _text.size()) {
        const QChar c = at();
        // Commas are ignored like white space, so [1 2] and [1, 2] give the same tokens.
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u',' ||
            c == QChar(0xFEFF)) {
            advance();
        } else if (c == u'#') {
            while (_at < _text.size() && at() != u'\n' && at() != u'\r') advance();
        } else {
            return;
        }
    }
}

Token Lexer::read() {
    skipIgnored();
    Token token;
    token.line = _line;
    token.column = _column;
    // The token still has its default kind, End. Reading again at the end gives End again, so a
    // caller may peek there as often as it likes.
    if (_at >= _text.size()) return token;
    const QChar c = at();
    if (c == u'.' && at(1) == u'.' && at(2) == u'.') {
        token.kind = Token::Kind::Punctuator;
        token.text = QStringLiteral("...");
        advance(3);
        return token;
    }
    if (QStringView(u"!$&()=:@[]{}|").contains(c)) {
        token.kind = Token::Kind::Punctuator;
        token.text = c;
        advance();
        return token;
    }
    if (isNameStart(c)) {
        // Past the end at() gives a null character, which continues no name, so the loop needs no
        // bounds test of its own.
        const qsizetype start = _at;
        while (isNameContinue(at())) advance();
        token.kind = Token::Kind::Name;
        token.text = _text.mid(start, _at - start);
        return token;
    }
    if (isDigit(c) || c == u'-') {
        const qsizetype start = _at;
        token.kind = Token::Kind::Int;
        if (c == u'-') advance();
        if (!isDigit(at())) failAt(token, QStringLiteral("Malformed number"));
        // A leading zero must stand alone: 0, -0 and 0.5 pass, 01 does not.
        if (at() == u'0' && isDigit(at(1))) failAt(token, QStringLiteral("Malformed number"));
        while (isDigit(at())) advance();
        if (at() == u'.') {
            token.kind = Token::Kind::Float;
            advance();
            if (!isDigit(at())) failAt(token, QStringLiteral("Malformed number"));
            while (isDigit(at())) advance();
        }
        if (at() == u'e' || at() == u'E') {
            token.kind = Token::Kind::Float;
            advance();
            if (at() == u'+' || at() == u'-') advance();
            if (!isDigit(at())) failAt(token, QStringLiteral("Malformed number"));
            while (isDigit(at())) advance();
        }
        // Without this test 12ab would come out as the number 12 followed by the name ab.
        if (isNameStart(at()) || at() == u'.') failAt(token, QStringLiteral("Malformed number"));
        token.text = _text.mid(start, _at - start);
        return token;
    }
    if (c == u'"') {
        token.kind = Token::Kind::String;
        // An empty string "" has no third quote and goes on to the ordinary string below, which
        // ends at once.
        if (at(1) == u'"' && at(2) == u'"') {
            advance(3);
            QString raw;
            while (true) {
                if (_at >= _text.size()) failAt(token, QStringLiteral("Unterminated string"));
                if (at() == u'"' && at(1) == u'"' && at(2) == u'"') {
                    advance(3);
                    break;
                }
                // The only escape a block string knows; other backslashes stay in the text as they
                // are.
                if (at() == u'\\' && at(1) == u'"' && at(2) == u'"' && at(3) == u'"') {
                    raw += QStringLiteral("\"\"\"");
                    advance(4);
                    continue;
                }
                raw += at();
                advance();
            }
            token.text = blockStringValue(raw);
            return token;
        }
        advance();
        while (true) {
            // An ordinary string must end on its own line. The error gives the place of the
            // opening quote, which token holds.
            if (_at >= _text.size() || at() == u'\n' || at() == u'\r')
                failAt(token, QStringLiteral("Unterminated string"));
            const QChar s = at();
            if (s == u'"') {
                advance();
                break;
            }
            if (s != u'\\') {
                token.text += s;
                advance();
                continue;
            }
            // Both characters are passed before the switch, so the case for u finds its four
            // digits at _at.
            const QChar escaped = at(1);
            advance(2);
            switch (escaped.unicode()) {
                case u'"':
                case u'\\':
                case u'/':
                    token.text += escaped;
                    break;
                case u'b':
                    token.text += u'\b';
                    break;
                case u'f':
                    token.text += u'\f';
                    break;
                case u'n':
                    token.text += u'\n';
                    break;
                case u'r':
                    token.text += u'\r';
                    break;
                case u't':
                    token.text += u'\t';
                    break;
                case u'u': {
                    bool ok = false;
                    const uint code = _text.mid(_at, 4).toUInt(&ok, 16);
                    // The size is tested too, because at the end of the text mid returns fewer
                    // characters, and two digits alone would still convert.
                    if (!ok || _text.mid(_at, 4).size() != 4)
                        failAt(token, QStringLiteral("Malformed escape in a string"));
                    // One escape gives one UTF-16 unit. A character outside the basic plane takes
                    // two escapes, whose units form a surrogate pair in the QString.
                    token.text += QChar(static_cast<char16_t>(code));
                    advance(4);
                    break;
                }
                default:
                    failAt(token, QStringLiteral("Malformed escape in a string"));
            }
        }
        return token;
    }
    failAt(token, u"Unexpected character \"" + QString(c) + u'"');
}

}  // namespace localcloud::graphql_text
