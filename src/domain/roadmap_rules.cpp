/*
 * Decides from status texts whether a step is finished and which activity follows. The search for
 * the next activity relies on the completion checks, so both use one definition of finished.
 * Nothing here modifies the roadmap.
 */
#include "domain/roadmap_rules.h"

namespace {
const QString kCompleted = QStringLiteral("completed");
}

const InvalidRoadmapException &InvalidRoadmapException::missingTargetLanguage() {
    // Built once on first use and then shared; throwing it copies the object, so the instance
    // stays intact.
    static const InvalidRoadmapException instance(
        QStringLiteral("Roadmap is missing required targetLanguage. Data may be corrupted."));
    return instance;
}

bool RoadmapStepCompletion::mainCompleted(const RoadmapStep &step) {
    return step.status == kCompleted;
}

bool RoadmapStepCompletion::isFullyComplete(const RoadmapStep &step) {
    if (!mainCompleted(step)) return false;
    // Without a satellite list the main activity alone decides; an empty list gives the same
    // result through the loop.
    if (!step.satelliteSteps) return true;
    for (const RoadmapSatelliteStep &satellite : *step.satelliteSteps)
        if (satellite.isMandatory && satellite.status != kCompleted) return false;
    return true;
}

std::optional<NextActivity> RoadmapValidation::nextActivity(const Roadmap &roadmap) {
    for (qsizetype index = 0; index < roadmap.steps.size(); ++index) {
        const RoadmapStep &step = roadmap.steps[index];
        if (RoadmapStepCompletion::isFullyComplete(step)) continue;
        if (!RoadmapStepCompletion::mainCompleted(step)) return NextActivity{index, std::nullopt};
        // The list exists here: a step with its main activity completed and no list is fully
        // complete and was skipped above. With satellites optional/pending, mandatory/completed,
        // mandatory/pending, the loop returns index 2.
        const QList<RoadmapSatelliteStep> &satellites = *step.satelliteSteps;
        for (qsizetype s = 0; s < satellites.size(); ++s)
            if (satellites[s].isMandatory && satellites[s].status != kCompleted)
                return NextActivity{index, s};
    }
    return std::nullopt;
}

QString RoadmapValidation::requireTargetLanguage(const Roadmap &roadmap) {
    if (!roadmap.targetLanguage || roadmap.targetLanguage->isEmpty())
        throw InvalidRoadmapException::missingTargetLanguage();
    return *roadmap.targetLanguage;
}
