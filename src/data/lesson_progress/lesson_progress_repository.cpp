#include "data/lesson_progress/lesson_progress_repository.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/lesson_progress/amplify_lesson_progress_repository.h"
#include "data/lesson_progress/local_lesson_progress_repository.h"

using namespace Qt::StringLiterals;

namespace {

LessonProgressSnapshot snapshotOf(const CloudLessonProgress &progress) {
    return {progress.isFullyCompleted, progress.completedSteps, progress.stepProgress};
}

void debugFailure(QStringView what) {
    VAMU_DEBUG(u"[LessonProgress] "_s + what + u" error: "_s +
               describeException(std::current_exception()));
    Q_UNUSED(what);
}

}  // namespace

QCoro::Task<> LessonProgressRepository::saveProgress(QStringList completedSteps, QString scenarioId,
                                                     StepProgress stepProgress) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        co_await _local.saveProgress(completedSteps, scenarioId, stepProgress);
    } catch (...) {
        debugFailure(u"local saveProgress");
    }
    alive.check();
    co_await _cloud.saveProgress(std::move(completedSteps), std::move(scenarioId),
                                 std::move(stepProgress));
}

QCoro::Task<> LessonProgressRepository::markCompleted(QString scenarioId) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        co_await _local.markCompleted(scenarioId);
    } catch (...) {
        debugFailure(u"local markCompleted");
    }
    alive.check();
    co_await _cloud.markCompleted(std::move(scenarioId));
}

QCoro::Task<std::optional<LessonProgressSnapshot>> LessonProgressRepository::getProgress(
    QString scenarioId) {
    const Lifetime::Watch alive = _lifetime.watch();
    const std::optional<CloudLessonProgress> cloud = co_await _cloud.getProgress(scenarioId);
    alive.check();
    std::optional<CloudLessonProgress> local;
    try {
        if (const auto row = co_await _local.getProgress(scenarioId)) {
            local = CloudLessonProgress{LocalLessonProgressRepository::parseCompletedSteps(*row),
                                        LocalLessonProgressRepository::parseStepProgress(*row),
                                        row->isFullyCompleted};
        }
    } catch (...) {
        debugFailure(u"local getProgress");
        if (!cloud) co_return std::nullopt;
    }
    if (!cloud) {
        if (!local) co_return std::nullopt;
        co_return snapshotOf(*local);
    }
    // Both copies are joined instead of the cloud's overwriting the local row: a local save
    // whose cloud write was lost must not vanish at the next read.
    const CloudLessonProgress merged = local ? mergeLessonProgress(*cloud, *local) : *cloud;
    alive.check();
    if (merged != local) {
        const bool raiseFlag = merged.isFullyCompleted && !(local && local->isFullyCompleted);
        co_await writeLocal(scenarioId, merged, raiseFlag);
        alive.check();
    }
    if (merged != *cloud) {
        if (merged.completedSteps != cloud->completedSteps ||
            merged.stepProgress != cloud->stepProgress) {
            co_await _cloud.saveProgress(merged.completedSteps, scenarioId, merged.stepProgress);
            alive.check();
        }
        if (merged.isFullyCompleted && !cloud->isFullyCompleted) {
            co_await _cloud.markCompleted(scenarioId);
        }
    }
    co_return snapshotOf(merged);
}

QCoro::Task<> LessonProgressRepository::writeLocal(QString scenarioId, CloudLessonProgress progress,
                                                   bool raiseFlag) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        co_await _local.saveProgress(progress.completedSteps, scenarioId, progress.stepProgress);
        alive.check();
        if (raiseFlag) co_await _local.markCompleted(scenarioId);
    } catch (...) {
        debugFailure(u"mirror to local");
    }
}

QCoro::Task<bool> LessonProgressRepository::isCompleted(QString scenarioId) {
    const Lifetime::Watch alive = _lifetime.watch();
    const std::optional<CloudLessonProgress> cloud = co_await _cloud.getProgress(scenarioId);
    if (cloud && cloud->isFullyCompleted) co_return true;
    alive.check();
    try {
        co_return co_await _local.isCompleted(std::move(scenarioId));
    } catch (...) {
        debugFailure(u"local isCompleted");
    }
    co_return false;
}
