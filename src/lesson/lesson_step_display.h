#pragma once

#include <QList>
#include <QString>

#include "data/lesson_progress/lesson_step.h"

// How the lesson chrome (progress card, menu sheet, steps sidebar) shows the seven steps: their
// numbers, names, nominal XP, which are locked, and how the progress bars fill.
namespace LessonStepDisplay {

inline constexpr int kStepCount = 7;

// 0 to 6 in lesson order; the screen numbers the steps 1 to 7.
[[nodiscard]] int indexOf(LessonStep step);
[[nodiscard]] LessonStep stepAt(int index);
// "progress_bar.reading", "progress_bar.deep_dive", ...
[[nodiscard]] QString nameKey(LessonStep step);
// "progress_bar_subtitle.reading", ...
[[nodiscard]] QString subtitleKey(LessonStep step);
// What the menu sheet shows beside a step; nothing awards it.
[[nodiscard]] int nominalXp(LessonStep step);

// The first step is always open; any other opens once the step before it is done, and a done
// step stays open whatever came before it.
[[nodiscard]] bool isLocked(const QList<LessonStep> &completed, int index);

// The progress card's pips: every pip before the current step, and as many more as there are
// completed steps.
[[nodiscard]] bool isPipFilled(int pip, int currentIndex, int completedCount);
// The menu sheet's segments: as many as there are completed steps, and the current one.
[[nodiscard]] bool isSegmentFilled(int segment, int currentIndex, int completedCount);

enum class Badge { completed, current, locked, plain };
// The menu sheet's badge: completed, then current, then locked.
[[nodiscard]] Badge menuBadge(bool completed, bool current, bool locked);
// The sidebar's badge: completed, then locked, then current.
[[nodiscard]] Badge sidebarBadge(bool completed, bool current, bool locked);

}  // namespace LessonStepDisplay
