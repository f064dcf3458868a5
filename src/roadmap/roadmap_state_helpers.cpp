#include "roadmap/roadmap_state_helpers.h"

#include <algorithm>

#include "domain/roadmap_rules.h"

namespace {

const QString kCompleted = QStringLiteral("completed");

bool allFullyComplete(const QList<RoadmapStep> &steps) {
    return std::all_of(steps.cbegin(), steps.cend(), &RoadmapStepCompletion::isFullyComplete);
}

// The fetched step's satellites with the local completions upgraded, or nothing when the local
// list adds none.
std::optional<QList<RoadmapSatelliteStep>> upgradedSatellites(const RoadmapStep &local,
                                                              const RoadmapStep &fetched) {
    if (!local.satelliteSteps || !fetched.satelliteSteps) return std::nullopt;
    const QList<RoadmapSatelliteStep> &mine = *local.satelliteSteps;
    const QList<RoadmapSatelliteStep> &theirs = *fetched.satelliteSteps;
    std::optional<QList<RoadmapSatelliteStep>> upgraded;
    const qsizetype common = std::min(mine.size(), theirs.size());
    for (qsizetype j = 0; j < common; ++j) {
        if (mine[j].status != kCompleted || theirs[j].status == kCompleted) continue;
        if (!upgraded) upgraded = theirs;
        RoadmapSatelliteStep &satellite = (*upgraded)[j];
        satellite.status = kCompleted;
        if (!satellite.completedAt) satellite.completedAt = mine[j].completedAt;
    }
    return upgraded;
}

}  // namespace

qint64 stepCap(const Roadmap &roadmap) {
    return roadmap.totalStepsInLevel.value_or(kUnboundedStepCap);
}

Roadmap mergeKeepingLocalCompletions(const Roadmap &local, const Roadmap &fetched) {
    if (!local.id || local.id != fetched.id) return fetched;

    QList<RoadmapStep> merged = fetched.steps;
    bool upgraded = false;
    const qsizetype common = std::min(local.steps.size(), fetched.steps.size());
    for (qsizetype i = 0; i < common; ++i) {
        const RoadmapStep &mine = local.steps[i];
        const RoadmapStep &theirs = fetched.steps[i];
        const bool mainUpgrade = mine.status == kCompleted && theirs.status != kCompleted;
        std::optional<QList<RoadmapSatelliteStep>> satellites = upgradedSatellites(mine, theirs);
        if (!mainUpgrade && !satellites) continue;
        RoadmapStep &step = merged[i];
        if (mainUpgrade) {
            step.status = kCompleted;
            if (!step.completedAt) step.completedAt = mine.completedAt;
        }
        if (satellites) step.satelliteSteps = std::move(satellites);
        upgraded = true;
    }

    if (fetched.steps.size() < local.steps.size())
        merged.append(local.steps.mid(fetched.steps.size()));
    else if (!upgraded)
        return fetched;

    const auto fullyComplete =
        std::count_if(merged.cbegin(), merged.cend(), &RoadmapStepCompletion::isFullyComplete);
    return fetched.copyWith(
        {.steps = set(std::move(merged)), .totalNodesCompleted = set(qint64(fullyComplete))});
}

bool shouldRequestMoreSteps(const std::optional<Roadmap> &roadmap, bool isUpdating) {
    if (!roadmap || !roadmap->id || isUpdating) return false;
    if (roadmap->steps.size() >= stepCap(*roadmap)) return false;
    return allFullyComplete(roadmap->steps);
}

bool mainFinishesStep(const RoadmapStep &step) {
    if (!step.satelliteSteps) return true;
    return std::none_of(
        step.satelliteSteps->cbegin(), step.satelliteSteps->cend(),
        [](const RoadmapSatelliteStep &satellite) { return satellite.isMandatory; });
}

bool isFinishingSatellite(const RoadmapStep &step, int satelliteIndex) {
    if (!RoadmapStepCompletion::mainCompleted(step) || !step.satelliteSteps) return false;
    const QList<RoadmapSatelliteStep> &satellites = *step.satelliteSteps;
    if (satelliteIndex < 0 || satelliteIndex >= satellites.size()) return false;
    for (qsizetype j = 0; j < satellites.size(); ++j) {
        if (j == satelliteIndex) continue;
        if (satellites[j].isMandatory && satellites[j].status != kCompleted) return false;
    }
    return true;
}
