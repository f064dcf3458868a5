#pragma once

#include <QString>
#include <optional>

#include "core/date_time.h"
#include "domain/roadmap.h"

// The local half of a progress write: the changed roadmap with its completion fields
// recounted, and what the write must carry. Pure, so a refused write can be re-applied to a
// fresher roadmap unchanged.
namespace RoadmapProgress {

struct NodeChange {
    int stepIndex = 0;
    QString status;
    std::optional<qint64> accuracy;
    std::optional<QString> generatedContentId;
};

struct SatelliteChange {
    int stepIndex = 0;
    int satelliteIndex = 0;
    QString status;
    std::optional<QString> generatedContentId;
};

struct Applied {
    Roadmap roadmap;
    // The step's main activity finished through this satellite write.
    bool nodeFinished = false;
};

// Throw "Invalid node index: " / "Invalid satellite index: " before anything changes.
[[nodiscard]] Applied applyNode(const Roadmap &roadmap, const NodeChange &change, DateTime now);
[[nodiscard]] Applied applySatellite(const Roadmap &roadmap, const SatelliteChange &change,
                                     DateTime now);

}  // namespace RoadmapProgress
