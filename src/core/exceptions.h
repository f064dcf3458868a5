#pragma once

#include <QString>
#include <exception>
#include <string>

// The exception family of the whole program. Each kind has a text form made of a kind
// prefix and the message, which is what callers show or compose into state texts.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : _message(std::move(message)) {}
    [[nodiscard]] const QString &message() const { return _message; }
    [[nodiscard]] virtual QString toString() const { return u"Exception: " + _message; }
    [[nodiscard]] const char *what() const noexcept override;

private:
    QString _message;
    mutable std::string _what;
};

// A program state that should not happen (a missing claim, a missing session).
class StateError : public Exception {
public:
    using Exception::Exception;
    [[nodiscard]] QString toString() const override { return u"Bad state: " + message(); }
};

// Input that could not be read: malformed JSON, a wrong type, a missing required value.
class FormatException : public Exception {
public:
    using Exception::Exception;
    [[nodiscard]] QString toString() const override { return u"FormatException: " + message(); }
};

// Text form of any caught exception, for diagnostics and state texts.
[[nodiscard]] QString describeException(const std::exception_ptr &error);
[[nodiscard]] QString describeException(const std::exception &error);
