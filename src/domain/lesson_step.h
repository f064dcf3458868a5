#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// The stages of a lesson, in lesson order. Both stores name steps by `lessonStepName`.
enum class LessonStep { Reading, DeepDive, FocusDrill, Exercises, Flashcards, Practice, Summary };

inline constexpr std::array kAllLessonSteps{
    LessonStep::Reading,    LessonStep::DeepDive, LessonStep::FocusDrill, LessonStep::Exercises,
    LessonStep::Flashcards, LessonStep::Practice, LessonStep::Summary,
};

// "reading", "deepDive", ...
[[nodiscard]] QString lessonStepName(LessonStep step);
[[nodiscard]] std::optional<LessonStep> lessonStepFromName(QStringView name);
// "LessonStep.reading"
[[nodiscard]] QString lessonStepText(LessonStep step);
