#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

#include "core/date_time.h"

class RandomSource;

// Lets an encouragement through unless it repeats the last accepted text within 5 s.
class EncouragementRepeatGuard {
public:
    static constexpr std::int64_t kWindowMicros = 5'000'000;

    // Remembers an accepted text and when.
    [[nodiscard]] bool accept(const QString &text, const DateTime &now);

private:
    std::optional<QString> _lastText;
    DateTime _lastShownAt = DateTime::fromMicrosecondsSinceEpoch(0, false);
};

// Where XP bubbles start: a grant that follows the previous one within 800 ms starts 80 px
// higher (once, not cumulatively).
class XpBubbleSpawner {
public:
    static constexpr std::int64_t kCloseMillis = 800;
    static constexpr double kCloseShift = -80;

    [[nodiscard]] QPointF next(const DateTime &now, QSizeF window, RandomSource &random);

private:
    std::optional<DateTime> _lastSpawnAt;
};

// One XP bubble's 3 s flight; t runs from 0 to 1.
namespace XpBubbleMotion {

inline constexpr int kDurationMs = 3000;

// 0 to −400 px, fast at first.
[[nodiscard]] double rise(double t);
// Two full swings of 15 px.
[[nodiscard]] double sway(double t);
[[nodiscard]] double scale(double t);
[[nodiscard]] double opacity(double t);
[[nodiscard]] QString label(qint64 amount);

}  // namespace XpBubbleMotion
