/*
 * Marks roadmap steps and satellites completed in the held state ahead of the cloud, notices when
 * a step becomes fully complete, and clears roadmap data. Both optimistic marks build a changed
 * copy of the roadmap, recount its completed steps and pass it to publishMarked, which caches and
 * emits it, then runs prefetching, completion detection and a background refresh. Detection
 * compares steps with two index sets kept from the previous pass, so unlocking a step reseeds
 * those sets and clearing the roadmap resets them. Completing one activity with the developer tool
 * does not wait for the cloud, while unlocking a whole step does.
 */
#include <algorithm>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/storage/local_storage_service.h"
#include "domain/roadmap_rules.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/roadmap_cubit.h"

using namespace Qt::StringLiterals;

namespace {

const QString kRoadmapCubitCompletionCompleted = u"completed"_s;
// clearLocalRoadmapCache removes the keys that start with this prefix or the next one; a roadmap
// cached under another prefix would survive it.
const QString kRoadmapCubitCompletionIdPrefix = u"roadmap_id_"_s;
const QString kRoadmapCubitCompletionObjectPrefix = u"roadmap_obj_"_s;
const QString kDevPersist = u"dev complete-current persist"_s;

// Counts complete steps wherever they stand, not just the leading run: complete, open, complete
// gives 2.
qint64 fullyCompleteCount(const QList<RoadmapStep> &steps) {
    return std::count_if(steps.cbegin(), steps.cend(), &RoadmapStepCompletion::isFullyComplete);
}

// The roadmap with the given steps and its completion count recounted.
Roadmap withSteps(const Roadmap &roadmap, QList<RoadmapStep> steps,
                  std::optional<qint64> currentNodeIndex = std::nullopt) {
    // Counted before the list is moved into the copy, since the braces below are evaluated in
    // order and the move comes before the total.
    const qint64 total = fullyCompleteCount(steps);
    return roadmap.copyWith(
        {.currentNodeIndex = set(currentNodeIndex.value_or(roadmap.currentNodeIndex)),
         .steps = set(std::move(steps)),
         .totalNodesCompleted = set(total)});
}

// Serves steps and satellites alike. An existing completedAt is kept, so completing a record again
// does not shift its date.
template <typename Record>
void complete(Record &record, const DateTime &now) {
    record.status = kRoadmapCubitCompletionCompleted;
    if (!record.completedAt) record.completedAt = now;
}

}  // namespace

// --- optimistic marks ------------------------------------------------------------------

void RoadmapCubit::markMainStepCompletedOptimistically(int stepIndex) {
    const std::optional<Roadmap> &roadmap = state().roadmap;
    if (!roadmap || !roadmap->id || stepIndex < 0 || stepIndex >= roadmap->steps.size()) return;
    // A repeated mark stops here, which keeps the first completion time and avoids a second
    // publish with its prefetch and refresh.
    if (roadmap->steps[stepIndex].status == kRoadmapCubitCompletionCompleted) return;

    QList<RoadmapStep> steps = roadmap->steps;
    RoadmapStep &step = steps[stepIndex];
    step.status = kRoadmapCubitCompletionCompleted;
    step.completedAt = _clock.now().toLocal();
    // The current node moves on only when the step's satellites allow it to count as complete.
    // Finishing step 2 sets the index to 3, and finishing the last of five steps sets it to 5, one
    // past the list; otherwise the old index stays.
    const bool finished = RoadmapStepCompletion::isFullyComplete(step);
    publishMarked(withSteps(*roadmap, std::move(steps),
                            finished ? std::optional<qint64>(stepIndex + 1) : std::nullopt));
}

// Updates the completion count but leaves currentNodeIndex alone, even when this satellite
// finishes the step.
void RoadmapCubit::markSatelliteCompletedOptimistically(int stepIndex, int satelliteIndex) {
    const std::optional<Roadmap> &roadmap = state().roadmap;
    if (!roadmap || !roadmap->id || stepIndex < 0 || stepIndex >= roadmap->steps.size()) return;
    const RoadmapStep &step = roadmap->steps[stepIndex];
    if (!step.satelliteSteps || satelliteIndex < 0 || satelliteIndex >= step.satelliteSteps->size())
        return;
    if ((*step.satelliteSteps)[satelliteIndex].status == kRoadmapCubitCompletionCompleted) return;

    QList<RoadmapSatelliteStep> satellites = *step.satelliteSteps;
    satellites[satelliteIndex].status = kRoadmapCubitCompletionCompleted;
    satellites[satelliteIndex].completedAt = _clock.now().toLocal();
    QList<RoadmapStep> steps = roadmap->steps;
    // step still refers to the state's list, not to the copy: writing to steps detaches it, so the
    // held roadmap stays unchanged until it is published.
    steps[stepIndex] = step.copyWith({.satelliteSteps = set(std::move(satellites))});
    publishMarked(withSteps(*roadmap, std::move(steps)));
}

// Callers pass a freshly built roadmap, so marked stays valid when the emission replaces the state
// they read from.
void RoadmapCubit::publishMarked(const Roadmap &marked) {
    // Raises before anything changes.
    const QString targetLanguage = RoadmapValidation::requireTargetLanguage(marked);
    // Not awaited, so listeners get the new roadmap without waiting for storage.
    cacheRoadmap(targetLanguage, marked);
    emitChanges({.roadmap = set(marked)});
    prefetchAhead(marked);
    detectStepCompletions(marked);
    triggerBackgroundRefresh(marked);
}

// --- completion tracker ----------------------------------------------------------------

void RoadmapCubit::detectStepCompletions(const Roadmap &roadmap) {
    // On the first pass _trackerSeeded is false, so steps completed earlier are recorded without a
    // celebration. Later, a step with its main activity already recorded and its last mandatory
    // satellite now done emits stepDone. If the main activity is what finishes the step, its index
    // is not in _mainCompletedSteps yet and nothing is emitted here.
    for (qsizetype i = 0; i < roadmap.steps.size(); ++i) {
        const int index = int(i);
        const RoadmapStep &step = roadmap.steps[i];
        const bool full = RoadmapStepCompletion::isFullyComplete(step);
        const bool main = RoadmapStepCompletion::mainCompleted(step);
        // Finished by its last mandatory satellite: the main activity had been done before.
        if (_trackerSeeded && full && !_fullyCompleteSteps.contains(index) &&
            _mainCompletedSteps.contains(index)) {
            _celebrations.emit(
                {CelebrationKind::stepDone, u"celebration.step_done"_s, std::nullopt});
        }
        // Recorded after the comparison above, which needs the previous values. Removal matters
        // too: a step that reopens can be celebrated when it completes again.
        if (full)
            _fullyCompleteSteps.insert(index);
        else
            _fullyCompleteSteps.remove(index);
        if (main)
            _mainCompletedSteps.insert(index);
        else
            _mainCompletedSteps.remove(index);
    }
    _trackerSeeded = true;
}

// Records the present completion without celebrating it. The sets are cleared first, or indexes
// from a longer roadmap would remain.
void RoadmapCubit::seedCompletionTracker(const Roadmap &roadmap) {
    _fullyCompleteSteps.clear();
    _mainCompletedSteps.clear();
    for (qsizetype i = 0; i < roadmap.steps.size(); ++i) {
        const RoadmapStep &step = roadmap.steps[i];
        if (RoadmapStepCompletion::isFullyComplete(step)) _fullyCompleteSteps.insert(int(i));
        if (RoadmapStepCompletion::mainCompleted(step)) _mainCompletedSteps.insert(int(i));
    }
    _trackerSeeded = true;
}

void RoadmapCubit::resetCompletionTracker() {
    _fullyCompleteSteps.clear();
    _mainCompletedSteps.clear();
    // Makes the next detection pass a silent first one; cleared sets alone would still count as
    // seeded.
    _trackerSeeded = false;
}

// --- developer tools -------------------------------------------------------------------

std::optional<QString> RoadmapCubit::devCompleteCurrentActivity() {
    // Held as a copy because the marks below replace the state.
    const std::optional<Roadmap> roadmap = state().roadmap;
    if (!roadmap || !roadmap->id) return std::nullopt;
    const std::optional<NextActivity> next = RoadmapValidation::nextActivity(*roadmap);
    if (!next) return std::nullopt;
    const int i = int(next->stepIndex);
    const QString roadmapId = *roadmap->id;

    if (!next->satelliteIndex) {
        markMainStepCompletedOptimistically(i);
        _celebrations.celebrateMain();
        // The write runs unawaited and mirrorToCloud logs its failure, so the local mark stays
        // either way.
        mirrorToCloud(_roadmaps.updateNodeProgress(roadmapId, i, kRoadmapCubitCompletionCompleted),
                      kDevPersist);
        return u"anchor of step "_s + QString::number(i);
    }
    const int j = int(*next->satelliteIndex);
    const std::optional<QList<RoadmapSatelliteStep>> &satellites = roadmap->steps[i].satelliteSteps;
    const QString type = satellites ? (*satellites)[j].type : u"reading"_s;
    markSatelliteCompletedOptimistically(i, j);
    _celebrations.celebrateSatellite(type);
    mirrorToCloud(
        _roadmaps.updateSatelliteProgress(roadmapId, i, j, kRoadmapCubitCompletionCompleted),
        kDevPersist);
    return u"satellite "_s + QString::number(j) + u" of step " + QString::number(i);
}

// Completes the step holding the next activity, satellites included, and waits for the cloud. If
// that fails, the unlocked roadmap is kept in cache and state, and keptLocallyOnly is returned.
// The holder may go during a suspension, hence the alive checks before members are used again.
QCoro::Task<DevUnlockOutcome> RoadmapCubit::devUnlockCurrentStep() {
    const Guard self(this);
    const std::optional<Roadmap> roadmap = state().roadmap;
    if (!roadmap || !roadmap->id) co_return DevUnlockOutcome::nothingToUnlock;
    const std::optional<NextActivity> next = RoadmapValidation::nextActivity(*roadmap);
    if (!next || next->stepIndex < 0 || next->stepIndex >= roadmap->steps.size())
        co_return DevUnlockOutcome::nothingToUnlock;

    const DateTime now = _clock.now().toLocal();
    QList<RoadmapStep> steps = roadmap->steps;
    RoadmapStep &step = steps[next->stepIndex];
    complete(step, now);
    if (step.satelliteSteps)
        for (RoadmapSatelliteStep &satellite : *step.satelliteSteps) complete(satellite, now);
    // Looks for the first open step rather than the following one: if steps 0 to 3 are complete,
    // the index is 4; if all are, it is the list size. steps is passed by copy below because
    // firstOpen points into it.
    const auto firstOpen =
        std::find_if_not(steps.cbegin(), steps.cend(), &RoadmapStepCompletion::isFullyComplete);
    const Roadmap unlocked = withSteps(*roadmap, steps, firstOpen - steps.cbegin());
    // Checked before the state changes: the unlocked roadmap could not be cached.
    const QString targetLanguage = RoadmapValidation::requireTargetLanguage(unlocked);

    emitChanges({.isLoading = set(true), .error = clear});
    // A catch handler cannot contain co_await, so the text is carried out and the fallback runs
    // after it.
    std::optional<QString> failure;
    try {
        const Roadmap saved = co_await _roadmaps.updateRoadmap(unlocked);
        if (!alive(self)) co_return DevUnlockOutcome::saved;
        const QString savedLanguage = RoadmapValidation::requireTargetLanguage(saved);
        co_await cacheRoadmap(savedLanguage, saved);
        if (!alive(self)) co_return DevUnlockOutcome::saved;
        emitChanges({.roadmap = set(saved), .isLoading = set(false)});
        // Seeding instead of detecting keeps the unlock from being celebrated as a finished step.
        seedCompletionTracker(saved);
        prefetchAhead(saved);
        co_return DevUnlockOutcome::saved;
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!alive(self)) co_return DevUnlockOutcome::keptLocallyOnly;
    logLine(u"⚠️ Failed to persist dev step unlock (kept optimistic): "_s + *failure);
    co_await cacheRoadmap(targetLanguage, unlocked);
    if (!alive(self)) co_return DevUnlockOutcome::keptLocallyOnly;
    emitChanges({.roadmap = set(unlocked), .isLoading = set(false), .error = set(*failure)});
    seedCompletionTracker(unlocked);
    prefetchAhead(unlocked);
    co_return DevUnlockOutcome::keptLocallyOnly;
}

// --- resets ----------------------------------------------------------------------------

void RoadmapCubit::clearRoadmap() {
    // Read before emitState replaces the state; the cached roadmap is addressed by this language.
    const std::optional<QString> targetLanguage =
        state().roadmap ? state().roadmap->targetLanguage : std::nullopt;
    emitState(RoadmapState());
    resetCompletionTracker();
    if (targetLanguage && !targetLanguage->isEmpty()) clearCachedRoadmap(*targetLanguage);
}

QCoro::Task<> RoadmapCubit::clearLocalRoadmapCache() {
    LocalStorageService *storage = &_storage;
    try {
        co_await storage->load();
        // The key list is taken before removal starts, so removing entries does not disturb the
        // loop. Without a store it is empty and 0 is logged.
        const QStringList keys = storage->store() ? storage->store()->keys() : QStringList();
        int removed = 0;
        for (const QString &key : keys) {
            if (!key.startsWith(kRoadmapCubitCompletionIdPrefix) &&
                !key.startsWith(kRoadmapCubitCompletionObjectPrefix))
                continue;
            co_await storage->remove(key);
            ++removed;
        }
        logLine(u"🧹 Cleared "_s + QString::number(removed) + u" local roadmap cache keys");
    } catch (const std::exception &error) {
        logLine(u"Error clearing local roadmap cache: "_s + describeException(error));
    }
}
