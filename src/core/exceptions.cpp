/*
 * Turns exceptions into text, preferring the prefixed form of the program's own kinds over plain
 * what().
 */
#include "core/exceptions.h"

const char *Exception::what() const noexcept {
    // Cached in the object so the returned pointer stays valid after the call.
    if (_what.empty()) _what = toString().toStdString();
    return _what.c_str();
}

QString describeException(const std::exception &error) {
    if (const auto *own = dynamic_cast<const Exception *>(&error)) return own->toString();
    return QString::fromUtf8(error.what());
}

QString describeException(const std::exception_ptr &error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return describeException(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
