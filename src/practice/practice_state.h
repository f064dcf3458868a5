#pragma once

#include <QMap>
#include <QString>
#include <optional>

#include "domain/tutor_records.h"

enum class RecordingState { idle, recording, processing };
// imprint: every word shown; fade: the words at even word indexes hidden; mastery: every word
// hidden, the sentence said from its translation.
enum class MasteryPhase { imprint, fade, mastery };
enum class PracticeWordState { initial, spoken };

[[nodiscard]] QString toString(RecordingState value);
[[nodiscard]] QString toString(MasteryPhase value);
[[nodiscard]] QString toString(PracticeWordState value);

// One spoken-practice sentence: the attempt, its result, the phase and the rewards in flight.
struct PracticeState {
    static constexpr int kMaxStars = 6;

    RecordingState recordingState = RecordingState::idle;
    std::optional<SpeechAssessment> assessment;
    std::optional<QString> error;
    MasteryPhase masteryPhase = MasteryPhase::imprint;
    int phaseStars = 0;
    // By word index of the practice tokens; a word missing counts as initial.
    QMap<int, PracticeWordState> wordStates;
    bool isAiEvaluationEnabled = false;
    // Selects the compact results view.
    bool isLastAssessmentLocal = false;
    // From the moment a star lands until its reward ends.
    bool isAwardingStars = false;
    std::optional<int> lastAwardedStarIndex;
    // When set, the screen flies that many stars / the XP icons.
    std::optional<int> flyStarsCount;
    std::optional<int> flyXpAmount;

    [[nodiscard]] bool hasPassed() const { return assessment && assessment->score > 69; }
    // "PracticeState(recordingState: RecordingState.idle, ...)".
    [[nodiscard]] QString toString() const;
    bool operator==(const PracticeState &) const = default;
};

// The stars one phase earns: 1, 2 and 3.
[[nodiscard]] int starsOf(MasteryPhase phase);
