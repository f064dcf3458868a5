/*
 * Answers the lesson chrome's display questions with one table and a few functions that keep no
 * state. A step becomes a position through indexOf, and lookOf uses that position to find its row.
 * Locks and fills work on positions, while the two badge functions differ only in which flag wins.
 */
#include "lesson/lesson_step_display.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

struct StepLook {
    LessonStep step;
    const char16_t *key;
    int nominalXp;
};

// Rows must follow the order of kAllLessonSteps: lookOf picks by position and does not compare the
// step field.
constexpr std::array<StepLook, LessonStepDisplay::kStepCount> kLooks{{
    {LessonStep::Reading, u"reading", 80},
    {LessonStep::DeepDive, u"deep_dive", 85},
    {LessonStep::FocusDrill, u"focus_drill", 90},
    {LessonStep::Exercises, u"exercises", 110},
    {LessonStep::Flashcards, u"flashcards", 100},
    {LessonStep::Practice, u"practice", 123},
    {LessonStep::Summary, u"summary", 60},
}};

const StepLook &lookOf(LessonStep step) { return kLooks.at(LessonStepDisplay::indexOf(step)); }

}  // namespace

namespace LessonStepDisplay {

int indexOf(LessonStep step) {
    const auto found = std::find(kAllLessonSteps.begin(), kAllLessonSteps.end(), step);
    // A step absent from the list gives the list's size, not -1.
    return static_cast<int>(found - kAllLessonSteps.begin());
}

LessonStep stepAt(int index) {
    return kAllLessonSteps.at(static_cast<std::size_t>(std::clamp(index, 0, kStepCount - 1)));
}

QString nameKey(LessonStep step) {
    return u"progress_bar."_s + QStringView(lookOf(step).key).toString();
}

QString subtitleKey(LessonStep step) {
    return u"progress_bar_subtitle."_s + QStringView(lookOf(step).key).toString();
}

int nominalXp(LessonStep step) { return lookOf(step).nominalXp; }

bool isLocked(const QList<LessonStep> &completed, int index) {
    if (index <= 0) return false;
    // With only steps 0 and 3 done, 1, 3 and 4 are open while 2, 5 and 6 are locked.
    if (completed.contains(stepAt(index))) return false;
    return !completed.contains(stepAt(index - 1));
}

bool isPipFilled(int pip, int currentIndex, int completedCount) {
    return pip < currentIndex || pip < completedCount;
}

bool isSegmentFilled(int segment, int currentIndex, int completedCount) {
    // Can leave a gap: with two steps done and index 4 current, segments 0, 1 and 4 are filled.
    return segment < completedCount || segment == currentIndex;
}

Badge menuBadge(bool completed, bool current, bool locked) {
    if (completed) return Badge::completed;
    if (current) return Badge::current;
    if (locked) return Badge::locked;
    return Badge::plain;
}

Badge sidebarBadge(bool completed, bool current, bool locked) {
    if (completed) return Badge::completed;
    // A current step that is still locked shows the lock here, but shows as current in menuBadge.
    if (locked) return Badge::locked;
    if (current) return Badge::current;
    return Badge::plain;
}

}  // namespace LessonStepDisplay
