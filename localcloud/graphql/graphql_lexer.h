#pragma once

#include <QString>

#include "core/exceptions.h"

namespace localcloud::graphql_text {

// One token of GraphQL text, with where it starts (from 1).
struct Token {
    enum class Kind { End, Punctuator, Name, Int, Float, String };

    Kind kind = Kind::End;
    QString text;  // a string's decoded value
    int line = 1;
    int column = 1;

    [[nodiscard]] bool is(QStringView punctuator) const {
        return kind == Kind::Punctuator && text == punctuator;
    }
    [[nodiscard]] bool isName(QStringView name) const { return kind == Kind::Name && text == name; }
};

// Splits GraphQL text into tokens, skipping white space, commas and comments. Throws
// FormatException with the place of anything it cannot read.
class Lexer final {
public:
    explicit Lexer(QString text);

    [[nodiscard]] const Token &peek() const { return _current; }
    Token next();
    // The next token, which must be `punctuator`.
    Token expect(QStringView punctuator);
    // The next token, which must be a name.
    Token expectName();
    [[noreturn]] void fail(const QString &message) const { failAt(_current, message); }
    [[noreturn]] static void failAt(const Token &token, const QString &message);

private:
    Token read();
    void skipIgnored();
    [[nodiscard]] QChar at(qsizetype offset = 0) const {
        return _at + offset < _text.size() ? _text[_at + offset] : QChar();
    }
    void advance(qsizetype count = 1);

    QString _text;
    qsizetype _at = 0;
    int _line = 1;
    int _column = 1;
    Token _current;
};

}  // namespace localcloud::graphql_text
