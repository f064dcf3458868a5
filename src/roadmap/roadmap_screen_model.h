#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "roadmap/roadmap_display_rules.h"
#include "roadmap/roadmap_state.h"

// With no level total, the placeholder card and the generating rail row show while the
// roadmap grows, however long it is. (Growth itself stops at kUnboundedStepCap.)
inline constexpr qint64 kPlaceholderStepCap = qint64(1) << 30;

// "Learning " and the language's own name, or "Learning a new language" for a code outside
// the supported languages.
[[nodiscard]] QString learningLanguageLabel(const QString &code);
// The error as the snack bar shows it: at most 200 characters, then "...".
[[nodiscard]] QString snackBarErrorText(const QString &error);
// The failure panel's text: "Content generation failed." for none or empty, else at most 180
// characters, then "...".
[[nodiscard]] QString failurePanelText(const std::optional<QString> &text);
// Half an hour per step, rounded, held to 1 .. 999.
[[nodiscard]] int estimatedHours(int total);
// The step under x on the progress track; nothing without steps or width.
[[nodiscard]] std::optional<int> scrubberIndexAt(qreal x, qreal width, int total);
// Whether the placeholder of the next step shows: growing, and the level has room.
[[nodiscard]] bool showsNextStepPlaceholder(const RoadmapState &state);

// One context card: where the learner is, the challenges, the reward; the overview's
// "Overview" card stands in when the roadmap has none of them.
struct ContextCardModel {
    enum class Kind { whereYouAre, challenges, reward, overview };
    Kind kind = Kind::whereYouAre;
    QString text;
    bool operator==(const ContextCardModel &) const = default;
};
[[nodiscard]] QList<ContextCardModel> contextCards(const Roadmap &roadmap);
[[nodiscard]] QList<ContextCardModel> overviewContextCards(const Roadmap &roadmap);

// What one step card of the timeline shows.
struct StepCardModel {
    RoadmapStep step;
    int index = 0;
    StepDisplayState state = StepDisplayState::locked;
    // The holder is preparing this step's activity.
    bool loadingHere = false;
    // The last start of the main activity failed and may be retried.
    bool mainFailure = false;
    std::optional<QString> failureText;
    std::optional<int> failedSatellite;
    QList<SatelliteDisplayState> satelliteStates;

    [[nodiscard]] bool isTappable() const {
        return !loadingHere && state != StepDisplayState::locked;
    }
    bool operator==(const StepCardModel &) const = default;
};

// The narrow layout: header, context cards, the step cards and the placeholder.
struct TimelineModel {
    QString title;
    QString description;
    QString languageCode;
    bool isUpdating = false;
    QList<ContextCardModel> context;
    QList<StepCardModel> steps;
    bool placeholder = false;
    // The first step that is not fully complete, -1 when none: the one-time scroll's target.
    int currentIndex = -1;
    bool operator==(const TimelineModel &) const = default;
};
// Needs a roadmap in the state; one without a target language throws
// InvalidRoadmapException.
[[nodiscard]] TimelineModel timelineModelFromState(const RoadmapState &state);

// One row of the overview's rail.
struct RailRow {
    enum class Kind { collapse, mini, focal };
    Kind kind = Kind::mini;
    // The hidden count of the collapse row, else the step index.
    int value = 0;
    bool first = false;
    bool last = false;
    bool reached = false;
    bool nextReached = false;
    bool operator==(const RailRow &) const = default;
};

// The wide overview, derived on every build.
struct OverviewModel {
    int total = 0;
    int completedCount = 0;
    int currentIndex = -1;
    int anchorIndex = 0;
    int focusedIndex = 0;
    int percent = 0;
    QList<RailRow> rows;
    // The "Preparing your next step…" row closes the rail.
    bool generatingRow = false;
    // The "Current" pill leads back to the anchor.
    bool currentPillActive = false;
    bool operator==(const OverviewModel &) const = default;
};
[[nodiscard]] OverviewModel overviewModelFromState(const RoadmapState &state,
                                                   std::optional<int> focusedStepIndex,
                                                   bool showAllEarlierSteps);
// How many earlier rows the rail shows before the focal row unless every one is asked for.
inline constexpr int kRailEarlierRows = 3;
inline constexpr int kRailLaterRows = 2;
