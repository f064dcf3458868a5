#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Plain console diagnostics. Components write "[Component] message" lines; there are no
// levels and no log file. Every line passes through redaction, so a registered secret or
// anything shaped like a bearer token or a signed token is masked even if a caller slips.
namespace diag {

// A line printed in every build.
void print(const QString &line);
// "[component] message", printed in every build.
void print(QStringView component, const QString &message);
// A line printed only in debug builds; use VAMU_DEBUG so release builds never compose it.
void debugLine(const QString &line);

// Values that must never reach the console (API keys, tokens, passwords, codes).
void registerSecret(const QString &secret);
[[nodiscard]] QString redact(const QString &line);

// Collects the printed lines (debug ones included) instead of writing them, while alive.
class ScopedCapture final {
public:
    ScopedCapture();
    ~ScopedCapture();
    ScopedCapture(const ScopedCapture &) = delete;
    ScopedCapture &operator=(const ScopedCapture &) = delete;
    [[nodiscard]] const QStringList &lines() const { return _lines; }
    [[nodiscard]] bool contains(QStringView fragment) const;

private:
    QStringList _lines;
    std::function<void(const QString &)> _previous;
};

}  // namespace diag

#ifdef VAMU_RELEASE_BUILD
#define VAMU_DEBUG(line) ((void)0)
#else
#define VAMU_DEBUG(line) ::diag::debugLine(line)
#endif
