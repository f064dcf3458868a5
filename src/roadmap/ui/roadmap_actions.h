#pragma once

#include <functional>

#include "domain/roadmap.h"

// What the roadmap screen's pieces ask of the page; the page passes each on to the roadmap
// holder or the router.
struct RoadmapActions {
    std::function<void(const RoadmapStep &step, int index)> startStep;
    std::function<void(int stepIndex, const RoadmapSatelliteStep &satellite, int satelliteIndex)>
        startSatellite;
    std::function<void()> clearFailure;
};
