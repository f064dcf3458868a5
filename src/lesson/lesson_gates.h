#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <array>

#include "lesson/lesson_flow_state.h"

// When a lesson step counts as done. The gate lets the learner on; full completion, stricter,
// raises the step's celebration.
namespace LessonGates {

// Every step but the summary; a lesson is complete once all of them are completed.
inline constexpr std::array kCoreSteps{
    LessonStep::Reading,   LessonStep::DeepDive,   LessonStep::FocusDrill,
    LessonStep::Exercises, LessonStep::Flashcards, LessonStep::Practice,
};
// The steps whose full completion is celebrated.
inline constexpr std::array kCelebratedSteps{
    LessonStep::DeepDive,   LessonStep::FocusDrill, LessonStep::Exercises,
    LessonStep::Flashcards, LessonStep::Practice,
};

inline constexpr int kReadingSeconds = 30;
inline constexpr int kDefaultExerciseCount = 4;
inline constexpr int kFlashcardReviewsNeeded = 5;

// An integer entry of a progress map; `fallback` when absent or not a whole number.
[[nodiscard]] qint64 integer(const QVariantMap &progress, const QString &key, qint64 fallback = 0);
[[nodiscard]] bool hasInteger(const QVariantMap &progress, const QString &key);

[[nodiscard]] bool hasAllCoreSteps(const QList<LessonStep> &completedSteps);

// The step's gate in that state; never met for the summary.
[[nodiscard]] bool isGateMet(LessonStep step, const LessonFlowState::Active &state);
// Never for reading and the summary.
[[nodiscard]] bool isFullyComplete(LessonStep step, const LessonFlowState::Active &state);
// Reading's gate met and the five celebrated steps fully complete.
[[nodiscard]] bool isLessonFullyComplete(const LessonFlowState::Active &state);

}  // namespace LessonGates
