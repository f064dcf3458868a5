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

// The roadmap holder's step operations the page uses, bound by the route factory.
struct RoadmapStepControls {
    std::function<void(const RoadmapStep &step, int index)> startStep;
    std::function<void(int stepIndex, const RoadmapSatelliteStep &satellite, int satelliteIndex)>
        startSatelliteStep;
    std::function<void()> cancelStartStep;
    std::function<void()> resetGeneration;
    std::function<void()> resetNavigationPath;
    std::function<void(int stepIndex)> markMainStepCompletedOptimistically;
    std::function<void()> clearRecoverableContentFailure;
};
