/*
 * Picks the side of a target on which a coach card goes and how tall it may be. The free space
 * above and below is measured first, then the asked side, the other side or a band across the
 * window is chosen. It is pure arithmetic on window coordinates and keeps no state.
 */
#include "frame/coach/coach_placement.h"

namespace {

constexpr qreal kMargin = 48;
constexpr qreal kEnoughRoom = 180;

}  // namespace

CoachPlacement resolveCoachPlacement(CoachAlign requested, std::optional<QRectF> targetInWindow,
                                     std::optional<CoachWindowMetrics> window) {
    if (requested == CoachAlign::Custom || !targetInWindow || targetInWindow->isEmpty() || !window)
        return {.align = requested};
    const qreal top = targetInWindow->top();
    const qreal height = targetInWindow->height();
    const qreal spaceAbove = top - window->safeTop - kMargin;
    const qreal spaceBelow = window->height - (top + height) - window->safeBottom - kMargin;
    // In a window 800 high without insets, a target at 100 that is 40 high leaves 52 above and 612
    // below, so a card asked for on top goes to the bottom with a maximum height of 612.
    if (spaceAbove >= kEnoughRoom || spaceBelow >= kEnoughRoom) {
        CoachAlign side;
        if (requested == CoachAlign::Bottom)
            side = spaceBelow >= kEnoughRoom || spaceBelow >= spaceAbove ? CoachAlign::Bottom
                                                                         : CoachAlign::Top;
        else
            side = spaceAbove >= kEnoughRoom || spaceAbove >= spaceBelow ? CoachAlign::Top
                                                                         : CoachAlign::Bottom;
        const qreal space = side == CoachAlign::Bottom ? spaceBelow : spaceAbove;
        return {.align = side, .maxHeight = space > 0 ? std::optional(space) : std::nullopt};
    }
    // With a height of 400 and no insets, 400 - 96 leaves 304.
    const qreal available = window->height - window->safeTop - window->safeBottom - 2 * kMargin;
    return {.align = CoachAlign::Custom,
            .customTop = window->safeTop + kMargin,
            .customBottom = window->safeBottom + kMargin,
            .maxHeight = available > 0 ? std::optional(available) : std::nullopt};
}
