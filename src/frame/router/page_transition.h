#pragma once

#include <chrono>

#include "frame/router/routes.h"

// Where an incoming page stands at a point of its transition: its opacity and its
// horizontal offset as a share of the page width (1 is one full width to the right).
struct TransitionFrame {
    double opacity = 1.0;
    double offset = 0.0;
    bool operator==(const TransitionFrame &) const = default;
};

enum class TransitionDirection { In, Back };

// The frame at `progress` (0 to 1 of the duration) of a page coming in, or going back out.
[[nodiscard]] TransitionFrame transitionFrame(PageTransition transition,
                                              TransitionDirection direction, double progress);
// How long the transition runs before motion settings: fade 250 ms in and 300 ms back,
// slide 300 ms each way, the standard switch at once.
[[nodiscard]] std::chrono::milliseconds transitionDuration(PageTransition transition,
                                                           TransitionDirection direction);
