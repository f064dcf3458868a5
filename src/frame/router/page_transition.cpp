/*
 * Computes transition frames and durations without keeping state. Going back mirrors progress
 * before the easing, so one formula per transition serves both directions.
 */
#include "frame/router/page_transition.h"

#include <QEasingCurve>
#include <algorithm>

using namespace std::chrono_literals;

TransitionFrame transitionFrame(PageTransition transition, TransitionDirection direction,
                                double progress) {
    progress = std::clamp(progress, 0.0, 1.0);
    // Going back plays the way in backwards.
    const double shown = direction == TransitionDirection::In ? progress : 1.0 - progress;
    switch (transition) {
        case PageTransition::Fade:
            // OutCubic starts fast: halfway in, the opacity is already 0.875.
            return {QEasingCurve(QEasingCurve::OutCubic).valueForProgress(shown), 0.0};
        case PageTransition::Slide:
            // A quarter of the way in, the eased value is 0.0625, so the page still stands 0.9375
            // widths to the right.
            return {1.0, 1.0 - QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(shown)};
        case PageTransition::Standard:
            break;
    }
    // Standard has no middle: the page is hidden only where shown is exactly 0.
    return {shown > 0.0 ? 1.0 : 0.0, 0.0};
}

std::chrono::milliseconds transitionDuration(PageTransition transition,
                                             TransitionDirection direction) {
    switch (transition) {
        case PageTransition::Fade:
            return direction == TransitionDirection::In ? 250ms : 300ms;
        case PageTransition::Slide:
            return 300ms;
        case PageTransition::Standard:
            break;
    }
    return 0ms;
}
