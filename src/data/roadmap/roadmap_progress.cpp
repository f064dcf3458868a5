/*
 * Works out the roadmap that follows from a progress change on one step or one of its satellite
 * steps, leaving the roadmap passed in untouched. Both entry points check their indexes, copy the
 * step list, replace the changed step and hand the list to withSteps for the recount. The time
 * comes from the caller.
 */
#include "data/roadmap/roadmap_progress.h"

#include "core/exceptions.h"
#include "domain/roadmap_rules.h"

namespace RoadmapProgress {
namespace {

const QString kCompleted = QStringLiteral("completed");
const QString kInProgress = QStringLiteral("in_progress");

void checkStepIndex(const Roadmap &roadmap, int stepIndex) {
    if (stepIndex < 0 || stepIndex >= roadmap.steps.size())
        throw Exception(u"Invalid node index: " + QString::number(stepIndex));
}

// Recounts the completion fields after the step at stepIndex changed.
Roadmap withSteps(const Roadmap &roadmap, QList<RoadmapStep> steps, int stepIndex) {
    qint64 fullyComplete = 0;
    for (const RoadmapStep &step : steps)
        if (RoadmapStepCompletion::isFullyComplete(step)) ++fullyComplete;
    // The current node moves only when the changed step is now fully complete: finishing step 2
    // sets it to 3, and finishing the last step makes it equal to the number of steps. Any other
    // change keeps the old value.
    const qint64 currentNodeIndex = RoadmapStepCompletion::isFullyComplete(steps[stepIndex])
                                        ? stepIndex + 1
                                        : roadmap.currentNodeIndex;
    return roadmap.copyWith({.currentNodeIndex = set(currentNodeIndex),
                             .steps = set(std::move(steps)),
                             .totalNodesCompleted = set(fullyComplete)});
}

}  // namespace

Applied applyNode(const Roadmap &roadmap, const NodeChange &change, DateTime now) {
    checkStepIndex(roadmap, change.stepIndex);
    QList<RoadmapStep> steps = roadmap.steps;
    const RoadmapStep &step = steps[change.stepIndex];
    // An absent accuracy or content id keeps the stored one, so a write that only changes the
    // status loses neither. The completion time is stamped only for "completed"; any other status
    // keeps an earlier stamp.
    steps[change.stepIndex] = step.copyWith({
        .accuracy = set(change.accuracy ? change.accuracy : step.accuracy),
        .completedAt = set(change.status == kCompleted ? std::optional(now) : step.completedAt),
        .generatedContentId =
            set(change.generatedContentId ? change.generatedContentId : step.generatedContentId),
        .status = set(change.status),
    });
    return {withSteps(roadmap, std::move(steps), change.stepIndex), false};
}

Applied applySatellite(const Roadmap &roadmap, const SatelliteChange &change, DateTime now) {
    checkStepIndex(roadmap, change.stepIndex);
    const RoadmapStep &step = roadmap.steps[change.stepIndex];
    // The list itself is optional and must be tested before its size is read; a step without one
    // refuses every satellite index.
    if (!step.satelliteSteps || change.satelliteIndex < 0 ||
        change.satelliteIndex >= step.satelliteSteps->size()) {
        throw Exception(u"Invalid satellite index: " + QString::number(change.satelliteIndex));
    }
    QList<RoadmapSatelliteStep> satellites = *step.satelliteSteps;
    RoadmapSatelliteStep &satellite = satellites[change.satelliteIndex];
    satellite.status = change.status;
    if (change.generatedContentId) satellite.generatedContentId = change.generatedContentId;
    if (change.status == kCompleted) satellite.completedAt = now;

    bool mandatoryDone = true;
    // Runs on the changed copy, so the satellite just written counts. With no mandatory satellites
    // nothing clears the flag, and the step counts as done.
    for (const RoadmapSatelliteStep &s : satellites)
        if (s.isMandatory && s.status != kCompleted) mandatoryDone = false;
    // Only a step in progress is finished this way. One that is already completed keeps its status
    // and completion time, and the result reports nodeFinished as false.
    const bool nodeFinished = mandatoryDone && step.status == kInProgress;

    RoadmapStep::Changes stepChanges{.satelliteSteps = set(std::move(satellites))};
    if (nodeFinished) {
        stepChanges.status = set(kCompleted);
        stepChanges.completedAt = set(now);
    }
    QList<RoadmapStep> steps = roadmap.steps;
    steps[change.stepIndex] = step.copyWith(stepChanges);
    return {withSteps(roadmap, std::move(steps), change.stepIndex), nodeFinished};
}

}  // namespace RoadmapProgress
