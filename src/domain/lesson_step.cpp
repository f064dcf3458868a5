/*
 * Maps lesson steps to their stored names and back through one table that runs parallel to
 * kAllLessonSteps.
 */
#include "domain/lesson_step.h"

namespace {

// The enum value is the index, so names must stay in enum order: FocusDrill is 2 and gives
// "focusDrill". Surplus names do not compile, but a missing one leaves an empty view at the end.
constexpr std::array<QStringView, kAllLessonSteps.size()> kLessonStepNames{
    u"reading", u"deepDive", u"focusDrill", u"exercises", u"flashcards", u"practice", u"summary",
};

}  // namespace

QString lessonStepName(LessonStep step) {
    return kLessonStepNames[static_cast<size_t>(step)].toString();
}

// The match is exact and case-sensitive, so "deepdive" finds nothing.
std::optional<LessonStep> lessonStepFromName(QStringView name) {
    for (size_t i = 0; i < kLessonStepNames.size(); ++i) {
        if (kLessonStepNames[i] == name) return kAllLessonSteps[i];
    }
    return std::nullopt;
}

QString lessonStepText(LessonStep step) { return u"LessonStep." + lessonStepName(step); }
