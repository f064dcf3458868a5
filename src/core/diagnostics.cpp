/*
 * Sends each printed line through redact and then to one process-wide destination: the installed
 * sink if there is one, otherwise stderr. One mutex guards both the secrets and the sink, so lines
 * from different threads do not interleave. A secret masks only lines printed after it was
 * registered.
 */
#include "core/diagnostics.h"

#include <QMutex>
#include <QRegularExpression>
#include <cstdio>

namespace diag {
namespace {

struct State {
    QMutex mutex;
    QStringList secrets;
    std::function<void(const QString &)> sink;
};

State &state() {
    static State instance;
    return instance;
}

void emitLine(const QString &line) {
    // Must come before the lock: redact takes the same non-recursive mutex and would deadlock
    // below it.
    const QString safe = redact(line);
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.sink) {
        // Runs with the mutex held, so a sink must not print or register a secret itself.
        s.sink(safe);
        return;
    }
    const QByteArray bytes = safe.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

void print(const QString &line) { emitLine(line); }

void print(QStringView component, const QString &message) {
    emitLine(u'[' + component.toString() + u"] " + message);
}

void debugLine(const QString &line) { emitLine(line); }

void registerSecret(const QString &secret) {
    if (secret.size() < 4) return;  // too short to mask without mangling ordinary text
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.secrets.contains(secret)) s.secrets.append(secret);
}

QString redact(const QString &line) {
    static const QRegularExpression signedToken(
        QStringLiteral(R"([A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,})"));
    static const QRegularExpression bearer(QStringLiteral(R"((?i)(bearer|token[=:])\s*\S+)"));
    QString out = line;
    // Both patterns need text most lines lack; looking for it first keeps a line cheap.
    if (out.count(u'.') >= 2) out.replace(signedToken, QStringLiteral("<redacted>"));
    // The first group keeps the keyword, so "token=abc" becomes "token= <redacted>".
    if (out.contains(u"bearer", Qt::CaseInsensitive) || out.contains(u"token", Qt::CaseInsensitive))
        out.replace(bearer, QStringLiteral("\\1 <redacted>"));
    State &s = state();
    QMutexLocker lock(&s.mutex);
    for (const QString &secret : std::as_const(s.secrets))
        out.replace(secret, QStringLiteral("<redacted>"));
    return out;
}

ScopedCapture::ScopedCapture() {
    State &s = state();
    QMutexLocker lock(&s.mutex);
    // The earlier sink is kept so captures can nest; they must end in reverse order of creation,
    // because each destructor puts back what it found.
    _previous = std::move(s.sink);
    s.sink = [this](const QString &line) { _lines.append(line); };
}

ScopedCapture::~ScopedCapture() {
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.sink = std::move(_previous);
}

bool ScopedCapture::contains(QStringView fragment) const {
    for (const QString &line : _lines)
        if (line.contains(fragment)) return true;
    return false;
}

}  // namespace diag
