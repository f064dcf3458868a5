#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "domain/roadmap.h"

// How the roadmap screen draws a main step and a satellite, in this order.
enum class StepDisplayState { completed, current, locked };
enum class SatelliteDisplayState { completed, current, locked };

// "StepDisplayState.completed", "SatelliteDisplayState.locked", ...
[[nodiscard]] QString toString(StepDisplayState state);
[[nodiscard]] QString toString(SatelliteDisplayState state);

// The index of the first step that is not fully complete; -1 when every step is.
[[nodiscard]] int currentStepIndex(const QList<RoadmapStep> &steps);

// Completed when the step is fully complete, current when it is the first one that is not,
// locked otherwise.
[[nodiscard]] StepDisplayState getStepState(int index, const QList<RoadmapStep> &steps);
// The same rule with the current index already known (-1: none), for whole lists at once.
[[nodiscard]] StepDisplayState stepStateAt(int index, const QList<RoadmapStep> &steps,
                                           int currentIndex);

// The state by position alone: before the current index completed, at it current, after it
// locked; every step completed when there is no current index (-1).
[[nodiscard]] StepDisplayState positionalStepState(int index, int currentIndex);

// A completed satellite is completed even in a locked step; otherwise it is locked while its
// step is locked, its step's main activity is open or a mandatory satellite before it is open.
[[nodiscard]] SatelliteDisplayState getSatelliteState(const QList<RoadmapSatelliteStep> &satellites,
                                                      StepDisplayState stepState,
                                                      const RoadmapStep &step,
                                                      const RoadmapSatelliteStep &satellite,
                                                      int satelliteIndex);

// Whether the overview drops the learner's focused step because that step has just been
// finished in the same roadmap.
[[nodiscard]] bool shouldFollowFocusForward(std::optional<int> focusedIndex,
                                            const std::optional<Roadmap> &previous,
                                            const std::optional<Roadmap> &next);

// The emoji of a step's icon keyword (lower-cased, not trimmed); a globe when none matches.
[[nodiscard]] QString getEmojiForStep(const std::optional<QString> &icon);
// The emoji of a satellite's kind: listening, reading, tutor conversation, or a globe.
[[nodiscard]] QString satelliteEmoji(const QString &type);

inline constexpr char16_t kLockEmoji[] = u"\U0001F512";
