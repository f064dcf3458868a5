#pragma once

#include <chrono>

class QAbstractSlider;

// Moves a scroll bar to target along an ease-out cubic curve on the motion clock; a move that
// is still running gives way to the new one. Returns at once.
void animateScrollTo(QAbstractSlider &bar, int target, std::chrono::milliseconds nominal);
