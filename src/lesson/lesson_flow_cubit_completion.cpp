/*
 * Carries a step report from merge to saved completion: the report joins the state, is published,
 * may celebrate, is saved, and is then tested for completion. One completion runs per scenario at
 * a time; callers arriving meanwhile wait on the shared PendingCompletion, and once the id is in
 * _completedScenarioIds later calls only repeat the roadmap update. The stored completion mark
 * must come before the activity award and the roadmap, so a failed mark leaves both for a later
 * trigger. Code that goes on after the holder is gone works on copied services and arguments and
 * asks the Lifetime watch before touching members.
 */
#include <QCoro/QCoroSignal>
#include <QJsonObject>
#include <algorithm>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/one_shot_notice.h"
#include "data/lesson_progress/lesson_progress_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "lesson/lesson_flow_cubit.h"
#include "lesson/lesson_gates.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/gen_ui_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_cubit.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kLessonFlowCubitCompletionComponent = u"LessonFlow";
const QString kCompleted = u"completed"_s;

}  // namespace

// The one completion of a scenario that is running; every trigger meanwhile shares its result.
struct LessonFlowCubit::PendingCompletion {
    // Signals the end to the waiters; result must be set before it fires, because they read it as
    // soon as they resume.
    OneShotNotice finished;
    bool result = false;
};

// --- progress reports and saving -----------------------------------------------------------

QCoro::Task<> LessonFlowCubit::updateStepProgress(LessonStep step, QVariantMap report) {
    const Lifetime::Watch alive = _lifetime.watch();
    const Active *active = shown();
    if (!active) co_return;
    // The merge is shallow: a key in the report replaces the stored value whole, and keys it
    // leaves out survive. Stored {reviewedCount: 3} with a report of {flippedCount: 1} gives both
    // keys.
    QVariantMap merged = active->progressOf(step);
    for (auto it = report.cbegin(); it != report.cend(); ++it) merged.insert(it.key(), it.value());
    Active next = *active;
    next.stepProgress.insert(step, merged);
    // The gate is judged on the merged copy, so the report that meets it also completes the step.
    // The contains test keeps each step in the list once, and a later report never takes a
    // completed step out.
    if (LessonGates::isGateMet(step, next) && !next.completedSteps.contains(step))
        next.completedSteps.append(step);
    // Published before the save, so the screen does not wait for storage. From here on the local
    // copy is used, since publishing may replace the state that `active` points into.
    emitActive(next);
    maybeCelebrateHardStep(step, next);
    maybeCelebrateHardLesson(next);

    ILessonProgressRepository *repository = &_services.lessonProgress;
    // saveProgress catches its own failures, so the completion check below is reached even when
    // nothing was stored.
    co_await saveProgress(repository, next.scenario.id, next.completedSteps, next.stepProgress);
    alive.check();
    // Judges the state this report produced, not whatever the lesson has become while the save
    // ran.
    completeLessonIfEligibleInBackground(next);
}

// Static, with its arguments by value: the coroutine owns all it needs but the repository, and so
// can finish after the holder is gone. Callers never see a failure, as both a false answer and an
// exception end in a log line.
QCoro::Task<> LessonFlowCubit::saveProgress(ILessonProgressRepository *repository,
                                            QString scenarioId, QList<LessonStep> completedSteps,
                                            LessonStepProgress progress) {
    QStringList names;
    for (LessonStep step : completedSteps) names.append(lessonStepName(step));
    StepProgress byName;
    for (auto it = progress.cbegin(); it != progress.cend(); ++it)
        byName.insert(lessonStepName(it.key()), it.value());
    try {
        const bool kept = co_await repository->saveProgress(std::move(names), std::move(scenarioId),
                                                            std::move(byName));
        if (!kept)
            diag::print(kLessonFlowCubitCompletionComponent,
                        u"Progress not saved: no store kept it"_s);
    } catch (...) {
        // The state stays as shown; the next save carries all of it again.
        diag::print(kLessonFlowCubitCompletionComponent,
                    u"Saving progress failed: "_s + describeException(std::current_exception()));
    }
}

// The returned task is dropped on purpose: a QCoro task starts at once and keeps running without
// its handle. The reference to the state is only read while the arguments are copied.
void LessonFlowCubit::saveInBackground(const Active &state) {
    saveProgress(&_services.lessonProgress, state.scenario.id, state.completedSteps,
                 state.stepProgress);
}

// --- completion ----------------------------------------------------------------------------

QCoro::Task<bool> LessonFlowCubit::finishLessonIfCoreComplete() {
    const Active *active = shown();
    if (!active) co_return false;
    // Copied because the pointer leads into the current state, which can be replaced while the
    // completion is suspended.
    const Active state = *active;
    co_return co_await completeLessonIfEligible(state);
}

void LessonFlowCubit::completeLessonIfEligibleInBackground(const Active &state) {
    // The same test opens completeLessonIfEligible for its other caller; here it avoids starting a
    // coroutine on each report of an unfinished lesson.
    if (LessonGates::hasAllCoreSteps(state.completedSteps)) completeLessonIfEligible(state);
}

std::optional<LessonFlowCubit::RoadmapTarget> LessonFlowCubit::roadmapTarget() const {
    // Both the roadmap and the step are needed to address a node; a missing satellite is fine and
    // means the main step.
    if (!_roadmapId || !_stepIndex) return std::nullopt;
    return RoadmapTarget{*_roadmapId, *_stepIndex, _satelliteIndex};
}

QCoro::Task<bool> LessonFlowCubit::completeLessonIfEligible(Active state) {
    if (!LessonGates::hasAllCoreSteps(state.completedSteps)) co_return false;
    const QString scenarioId = state.scenario.id;
    if (_completedScenarioIds.contains(scenarioId)) {
        // Known complete: only the roadmap hears of it again.
        if (const std::optional<RoadmapTarget> target = roadmapTarget()) {
            const LessonFlowServices services = _services;
            const QPointer<RoadmapCubit> roadmapCubit = _roadmapCubit;
            const RoadmapTarget where = *target;
            co_await handleRoadmapCompletion(services, roadmapCubit, where, state.scenario);
        }
        co_return true;
    }
    // An absent id yields a null pointer, meaning that no completion is running. The local shared
    // pointer keeps the notice alive after runCompletion has removed its map entry.
    std::shared_ptr<PendingCompletion> pending = _completionsInFlight.value(scenarioId);
    if (!pending) {
        pending = std::make_shared<PendingCompletion>();
        // Must be entered before runCompletion starts: that coroutine runs at once and removes the
        // entry at its end. Entered afterwards, a completion that never suspended would leave a
        // finished entry behind, and later triggers would get its old result.
        _completionsInFlight.insert(scenarioId, pending);
        runCompletion(state.scenario, pending, roadmapTarget());
    }
    // The notice may have fired already if the completion ended without suspending; waiting for
    // the signal then would never end.
    if (!pending->finished.hasFired()) co_await qCoro(&pending->finished, &OneShotNotice::fired);
    co_return pending->result;
}

QCoro::Task<> LessonFlowCubit::runCompletion(Scenario scenario,
                                             std::shared_ptr<PendingCompletion> pending,
                                             std::optional<RoadmapTarget> target) {
    const Lifetime::Watch alive = _lifetime.watch();
    const LessonFlowServices services = _services;
    const QPointer<RoadmapCubit> roadmapCubit = _roadmapCubit;
    const QString scenarioId = scenario.id;
    bool completed = false;
    try {
        // The stored mark covers lessons completed before this holder existed: they get no second
        // award, yet the roadmap below is still updated.
        const bool already = co_await services.lessonProgress.isCompleted(scenarioId);
        if (already) {
            // Uses alive() rather than check(), so a holder that has gone skips only the
            // bookkeeping and the completion carries on.
            if (alive.alive()) _completedScenarioIds.insert(scenarioId);
        } else {
            const bool marked = co_await services.lessonProgress.markCompleted(scenarioId);
            // Not kept anywhere: the next trigger completes the lesson again, and the XP and the
            // roadmap step wait for it, since awarding now would award that retry a second time.
            if (!marked) throw StateError(u"The lesson's completion was not saved"_s);
            // Remembered before the award, so a failure in recordActivity cannot lead this holder
            // to mark or award the lesson twice.
            if (alive.alive()) _completedScenarioIds.insert(scenarioId);
            const QString activity = u"lesson_complete"_s;
            const QJsonObject metadata{{u"scenarioId"_s, scenarioId},
                                       {u"completionPolicy"_s, u"core_gates"_s}};
            co_await services.learningProgress.recordActivity(activity, metadata);
        }
        if (target) {
            const RoadmapTarget where = *target;
            // The handler swallows its own errors, so a failed roadmap update still leaves the
            // lesson completed.
            co_await handleRoadmapCompletion(services, roadmapCubit, where, scenario);
        }
        completed = true;
    } catch (...) {
        diag::print(
            kLessonFlowCubitCompletionComponent,
            u"Completing the lesson failed: "_s + describeException(std::current_exception()));
    }
    // The holder may be gone: the completion still ends for whoever waits on it.
    if (alive.alive() && _completionsInFlight.value(scenarioId) == pending)
        _completionsInFlight.remove(scenarioId);
    // The order matters: the map entry is gone first, so a trigger after a failure starts a new
    // attempt, then the result is set, and only then are the waiters woken.
    pending->result = completed;
    pending->finished.fire();
}

// Completes either the satellite or the main step, never both. The stored update comes first, and
// an exception from it skips the optimistic mark and the prefetch.
QCoro::Task<> LessonFlowCubit::handleRoadmapCompletion(LessonFlowServices services,
                                                       QPointer<RoadmapCubit> roadmapCubit,
                                                       RoadmapTarget target, Scenario scenario) {
    try {
        if (target.satelliteIndex) {
            SatelliteProgressOptions options;
            co_await services.roadmaps.updateSatelliteProgress(target.roadmapId, target.stepIndex,
                                                               *target.satelliteIndex, kCompleted,
                                                               std::move(options));
            // The QPointer is null when the lesson was given no roadmap holder or when that holder
            // was destroyed during the await.
            if (roadmapCubit)
                roadmapCubit->markSatelliteCompletedOptimistically(target.stepIndex,
                                                                   *target.satelliteIndex);
        } else {
            NodeProgressOptions options;
            co_await services.roadmaps.updateNodeProgress(target.roadmapId, target.stepIndex,
                                                          kCompleted, std::move(options));
            if (roadmapCubit) roadmapCubit->markMainStepCompletedOptimistically(target.stepIndex);
        }
        const std::optional<Roadmap> roadmap =
            co_await services.roadmaps.getRoadmapById(target.roadmapId);
        // Equality makes this fire for one index only: with 10 steps in the level it is index 8,
        // not 7 or 9. A satellite of that step triggers it as well.
        if (roadmap && roadmap->nextLevel && roadmap->totalStepsInLevel &&
            target.stepIndex == *roadmap->totalStepsInLevel - 2) {
            // A missing or empty roadmap language falls back to the scenario's.
            const QString language = roadmap->targetLanguage && !roadmap->targetLanguage->isEmpty()
                                         ? *roadmap->targetLanguage
                                         : scenario.targetLanguage;
            services.genUi.prefetchNextLevel(*roadmap->nextLevel, language);
        }
    } catch (...) {
        diag::print(kLessonFlowCubitCompletionComponent,
                    u"Roadmap completion failed: "_s + describeException(std::current_exception()));
    }
}

// --- celebrations --------------------------------------------------------------------------

QString LessonFlowCubit::hardStepKey(const QString &scenarioId, LessonStep step) const {
    // The scenario id is part of the key because one holder can load several scenarios, and each
    // celebrates its own steps.
    return scenarioId + u':' + lessonStepName(step);
}

void LessonFlowCubit::maybeCelebrateHardStep(LessonStep step, const Active &state) {
    if (!std::ranges::count(LessonGates::kCelebratedSteps, step)) return;
    if (!LessonGates::isFullyComplete(step, state)) return;
    const QString key = hardStepKey(state.scenario.id, step);
    if (_celebratedSteps.contains(key)) return;
    // Recorded before the placement test, so a step finished silently in placement mode counts as
    // celebrated too.
    _celebratedSteps.insert(key);
    if (!_isPlacementMode) _services.celebrations.celebrateSubStep(lessonStepName(step));
}

void LessonFlowCubit::maybeCelebrateHardLesson(const Active &state) {
    if (!LessonGates::isLessonFullyComplete(state)) return;
    if (_celebratedLessons.contains(state.scenario.id)) return;
    _celebratedLessons.insert(state.scenario.id);
    if (!_isPlacementMode) _services.celebrations.celebrateMain();
}

// Marks what the restored progress had already finished as celebrated, without celebrating.
// Without it, the next report on such a step would celebrate it again.
void LessonFlowCubit::seedHardCelebrationState(const Active &restored) {
    for (LessonStep step : LessonGates::kCelebratedSteps)
        if (LessonGates::isFullyComplete(step, restored))
            _celebratedSteps.insert(hardStepKey(restored.scenario.id, step));
    if (LessonGates::isLessonFullyComplete(restored))
        _celebratedLessons.insert(restored.scenario.id);
}
