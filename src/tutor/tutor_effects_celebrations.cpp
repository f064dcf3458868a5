/*
 * Decides whether an encouragement may show, where an XP bubble starts and how it moves. The guard
 * and the spawner each remember their last event, while the motion curves depend only on the
 * flight's progress t.
 */
#include "tutor/tutor_effects_celebrations.h"

#include <QtMath>
#include <cmath>

#include "core/random_source.h"

bool EncouragementRepeatGuard::accept(const QString &text, const DateTime &now) {
    const std::int64_t since = now.microsecondsSinceEpoch() - _lastShownAt.microsecondsSinceEpoch();
    if (_lastText == text && since < kWindowMicros) return false;
    // A rejected repeat never gets here, so the window runs from the last accepted showing.
    _lastText = text;
    _lastShownAt = now;
    return true;
}

QPointF XpBubbleSpawner::next(const DateTime &now, QSizeF window, RandomSource &random) {
    double shift = 0;
    if (_lastSpawnAt) {
        const std::int64_t sinceMs =
            (now.microsecondsSinceEpoch() - _lastSpawnAt->microsecondsSinceEpoch()) / 1000;
        if (sinceMs < kCloseMillis) shift = kCloseShift;
    }
    _lastSpawnAt = now;
    const double x = window.width() / 2 + random.nextDouble() * 120 - 60;
    return {x, window.height() * 0.6 + shift};
}

namespace XpBubbleMotion {

double rise(double t) {
    const double eased = t * (2 - t);
    return -400 * eased;
}

double sway(double t) { return std::sin(t * 4 * M_PI) * 15; }

double scale(double t) {
    // The bubble grows past full size to 1.2 at t = 0.2, then settles to 1.0 at t = 0.3; at t =
    // 0.25 it is 1.1.
    if (t < 0.2) return 1.2 * t / 0.2;
    if (t < 0.3) return 1.2 - 0.2 * (t - 0.2) / 0.1;
    return 1.0;
}

double opacity(double t) {
    if (t < 0.1) return t / 0.1;
    if (t < 0.7) return 1.0;
    return std::max(0.0, 1 - (t - 0.7) / 0.3);
}

QString label(qint64 amount) {
    return QStringLiteral("+") + QString::number(amount) + QStringLiteral(" XP");
}

}  // namespace XpBubbleMotion
