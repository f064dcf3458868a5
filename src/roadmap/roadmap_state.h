#pragma once

#include <QString>
#include <optional>

#include "core/patch.h"
#include "domain/roadmap.h"

// What the app knows about the learner's current roadmap, and what it is doing with it.
struct RoadmapState {
    std::optional<Roadmap> roadmap;
    // A cloud load, or the preparation of a step's activity, is running.
    bool isLoading = false;
    // The first roadmap of a level is being generated.
    bool isGenerating = false;
    // The roadmap is growing by a further step.
    bool isUpdating = false;
    // The last failure meant for the learner, as shown.
    std::optional<QString> error;
    std::optional<QString> generatedScenarioId;
    std::optional<QString> navigationPath;
    std::optional<int> loadingStepIndex;
    std::optional<int> recoverableStepIndex;
    std::optional<int> recoverableSatelliteIndex;
    std::optional<QString> recoverableError;
    std::optional<int> activeSatelliteIndex;

    struct Changes {
        Patch<Roadmap> roadmap;
        Patch<bool> isLoading;
        Patch<bool> isGenerating;
        Patch<bool> isUpdating;
        Patch<QString> error;
        Patch<QString> generatedScenarioId;
        Patch<QString> navigationPath;
        Patch<int> loadingStepIndex;
        Patch<int> recoverableStepIndex;
        Patch<int> recoverableSatelliteIndex;
        Patch<QString> recoverableError;
        Patch<int> activeSatelliteIndex;
    };
    [[nodiscard]] RoadmapState copyWith(const Changes &changes) const;

    // "RoadmapState(roadmap: ..., isLoading: false, ...)", for diagnostics.
    [[nodiscard]] QString toString() const;

    bool operator==(const RoadmapState &) const = default;
};

[[nodiscard]] size_t qHash(const RoadmapState &value, size_t seed = 0) noexcept;
