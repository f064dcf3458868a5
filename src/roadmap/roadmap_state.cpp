/*
 * Copies, prints and hashes RoadmapState. Each of the three operations lists the fields by hand,
 * so a new field has to be added to copyWith, toString and qHash as well as to Changes, while the
 * defaulted operator== takes it in by itself.
 */
#include "roadmap/roadmap_state.h"

#include <QHashFunctions>

#include "domain/record_text.h"

namespace {

template <typename T>
size_t hashOptional(const std::optional<T> &value, size_t seed) {
    // An empty optional mixes a fixed constant into the seed instead of reading a value, so states
    // with the same empty fields still hash alike.
    return value ? qHash(*value, seed) : seed ^ 0x9e3779b9U;
}

}  // namespace

RoadmapState RoadmapState::copyWith(const Changes &changes) const {
    // Starts from a full copy, so a field left out below would silently keep its old value. Each
    // applyTo receives the present value and supplies the next one; this object stays unchanged.
    RoadmapState next = *this;
    next.roadmap = changes.roadmap.applyTo(roadmap);
    next.isLoading = changes.isLoading.applyTo(isLoading);
    next.isGenerating = changes.isGenerating.applyTo(isGenerating);
    next.isUpdating = changes.isUpdating.applyTo(isUpdating);
    next.error = changes.error.applyTo(error);
    next.generatedScenarioId = changes.generatedScenarioId.applyTo(generatedScenarioId);
    next.navigationPath = changes.navigationPath.applyTo(navigationPath);
    next.loadingStepIndex = changes.loadingStepIndex.applyTo(loadingStepIndex);
    next.recoverableStepIndex = changes.recoverableStepIndex.applyTo(recoverableStepIndex);
    next.recoverableSatelliteIndex =
        changes.recoverableSatelliteIndex.applyTo(recoverableSatelliteIndex);
    next.recoverableError = changes.recoverableError.applyTo(recoverableError);
    next.activeSatelliteIndex = changes.activeSatelliteIndex.applyTo(activeSatelliteIndex);
    return next;
}

QString RoadmapState::toString() const {
    // The roadmap is turned into text here, with "null" for none; the other fields are handed over
    // as they are.
    return RecordText(u"RoadmapState")
        .field(u"roadmap", roadmap ? roadmap->toString() : QStringLiteral("null"))
        .field(u"isLoading", isLoading)
        .field(u"isGenerating", isGenerating)
        .field(u"isUpdating", isUpdating)
        .field(u"error", error)
        .field(u"generatedScenarioId", generatedScenarioId)
        .field(u"navigationPath", navigationPath)
        .field(u"loadingStepIndex", loadingStepIndex)
        .field(u"recoverableStepIndex", recoverableStepIndex)
        .field(u"recoverableSatelliteIndex", recoverableSatelliteIndex)
        .field(u"recoverableError", recoverableError)
        .field(u"activeSatelliteIndex", activeSatelliteIndex)
        .toString();
}

size_t qHash(const RoadmapState &value, size_t seed) noexcept {
    seed = qHash(QStringLiteral("RoadmapState"), seed);
    seed = hashOptional(value.roadmap, seed);
    seed = qHashMulti(seed, value.isLoading, value.isGenerating, value.isUpdating);
    // Each result seeds the next, so the order of fields is part of the hash. The loops run over
    // pointers because a list of the optionals themselves would copy them.
    for (const auto *text :
         {&value.error, &value.generatedScenarioId, &value.navigationPath, &value.recoverableError})
        seed = hashOptional(*text, seed);
    for (const auto *index : {&value.loadingStepIndex, &value.recoverableStepIndex,
                              &value.recoverableSatelliteIndex, &value.activeSatelliteIndex})
        seed = hashOptional(*index, seed);
    return seed;
}
