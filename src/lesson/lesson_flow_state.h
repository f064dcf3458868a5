#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <variant>

#include "data/lesson_progress/lesson_step.h"
#include "domain/exercise.h"
#include "domain/scenario.h"
#include "domain/tutor_records.h"
#include "domain/vocabulary_word.h"
#include "roadmap/exercise_service.h"

// What each step reported, by step: key -> JSON-like value (integer, boolean, text, list, map).
using LessonStepProgress = QMap<LessonStep, QVariantMap>;

// The one state of a lesson: before loading, loading, a load that failed, or the lesson shown.
struct LessonFlowState {
    struct Initial {
        bool operator==(const Initial &) const = default;
    };
    struct Loading {
        bool operator==(const Loading &) const = default;
    };
    struct Error {
        QString message;
        bool operator==(const Error &) const = default;
    };
    struct Active {
        Scenario scenario;
        LessonStep currentStep = LessonStep::Reading;
        // Into scenario.sentences; 0 for a lesson without sentences.
        int currentSentenceIndex = 0;
        // By sentence id, at most one per sentence.
        QMap<QString, SpeechAssessment> assessmentHistory;
        // In the order the steps were completed; a step never leaves it.
        QList<LessonStep> completedSteps;
        LessonStepProgress stepProgress;
        QList<VocabularyWord> vocabulary;
        std::optional<ExerciseType> activeExercise;
        std::optional<ExerciseContent> activeExerciseData;

        [[nodiscard]] int sentenceCount() const { return int(scenario.sentences.size()); }
        // Null when the lesson has no sentence at the current index.
        [[nodiscard]] const Sentence *currentSentence() const;
        [[nodiscard]] const Sentence *sentenceAt(int index) const;
        // The step's progress map, empty when it reported nothing.
        [[nodiscard]] QVariantMap progressOf(LessonStep step) const {
            return stepProgress.value(step);
        }
        [[nodiscard]] bool isCompleted(LessonStep step) const {
            return completedSteps.contains(step);
        }
        [[nodiscard]] QString toString() const;
        bool operator==(const Active &) const = default;
    };

    std::variant<Initial, Loading, Error, Active> value;

    [[nodiscard]] static LessonFlowState initial() { return {Initial{}}; }
    [[nodiscard]] static LessonFlowState loading() { return {Loading{}}; }
    [[nodiscard]] static LessonFlowState error(QString message) {
        return {Error{std::move(message)}};
    }
    [[nodiscard]] static LessonFlowState active(Active state) { return {std::move(state)}; }

    [[nodiscard]] bool isInitial() const { return std::holds_alternative<Initial>(value); }
    [[nodiscard]] bool isLoading() const { return std::holds_alternative<Loading>(value); }
    [[nodiscard]] bool isActive() const { return std::holds_alternative<Active>(value); }
    // Null unless the state is that variant.
    [[nodiscard]] const Active *asActive() const { return std::get_if<Active>(&value); }
    [[nodiscard]] const Error *asError() const { return std::get_if<Error>(&value); }

    // "LessonFlowState.error(message: Scenario not found)".
    [[nodiscard]] QString toString() const;
    bool operator==(const LessonFlowState &) const = default;
};

// "{reading: {durationInSeconds: 45}, ...}", keys sorted, for diagnostics and test output.
[[nodiscard]] QString lessonStepProgressText(const LessonStepProgress &progress);
