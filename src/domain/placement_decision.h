#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// How the placement lesson felt to the learner.
enum class FeelAnswer { tooEasy, aboutRight, hard };
// Where the learner places themself after the placement lesson.
enum class SelfAnswer { justStarting, gettingThere, comfortable };

// "FeelAnswer.tooEasy", "SelfAnswer.comfortable".
[[nodiscard]] QString toString(FeelAnswer value);
[[nodiscard]] QString toString(SelfAnswer value);

// The signals of a placement lesson and the learner's two answers. Absent signals are
// nothing, not zero: the rules tell the two apart.
struct PlacementInputs {
    QString priorBand;
    std::optional<QString> confidence;
    std::optional<std::int64_t> gateBypasses;
    std::optional<std::int64_t> declaredStruggles;
    std::optional<std::int64_t> neutralSkips;
    std::optional<double> hardRatingRatio;
    std::optional<double> completionRatio;
    std::optional<std::int64_t> totalDurationSeconds;
    FeelAnswer feel = FeelAnswer::aboutRight;
    SelfAnswer self = SelfAnswer::gettingThere;

    bool operator==(const PlacementInputs &) const = default;
};

// The confirmed band ("A1" to "C1") and a one-line explanation of the rule that chose it.
struct PlacementDecision {
    QString band;
    QString rationale;

    [[nodiscard]] QString toString() const;
    bool operator==(const PlacementDecision &) const = default;
};

// Moves the provisional band at most one step, from the lesson's signals and answers.
// Pure and total.
[[nodiscard]] PlacementDecision decidePlacement(const PlacementInputs &inputs);
