#pragma once

#include <QRectF>
#include <optional>

// Where a coach card goes relative to the control it explains.
enum class CoachAlign { Top, Bottom, Custom };

// The window's height and its safe-area insets (zero on the desktop).
struct CoachWindowMetrics {
    qreal height = 0;
    qreal safeTop = 0;
    qreal safeBottom = 0;
};

struct CoachPlacement {
    CoachAlign align = CoachAlign::Bottom;
    // For Custom only: the card lies between these distances from the window's top and bottom
    // edges, across the whole width.
    qreal customTop = 0;
    qreal customBottom = 0;
    // The height the card may use; none when unlimited.
    std::optional<qreal> maxHeight;

    bool operator==(const CoachPlacement &) const = default;
};

// The side asked for when at least 180 are free there (beyond the insets and a margin of 48),
// else the side with more room; with less than 180 on both sides, across the window 48 in from
// both safe edges. A target that is not laid out, or no window, keeps the asked side.
[[nodiscard]] CoachPlacement resolveCoachPlacement(CoachAlign requested,
                                                   std::optional<QRectF> targetInWindow,
                                                   std::optional<CoachWindowMetrics> window);
