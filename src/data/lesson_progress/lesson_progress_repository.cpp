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
    try {
        co_await _local.saveProgress(completedSteps, scenarioId, stepProgress);
    } catch (...) {
        debugFailure(u"local saveProgress");
    }
    co_await _cloud.saveProgress(std::move(completedSteps), std::move(scenarioId),
                                 std::move(stepProgress));
}

QCoro::Task<> LessonProgressRepository::markCompleted(QString scenarioId) {
    try {
        co_await _local.markCompleted(scenarioId);
    } catch (...) {
        debugFailure(u"local markCompleted");
    }
    co_await _cloud.markCompleted(std::move(scenarioId));
}

QCoro::Task<std::optional<LessonProgressSnapshot>> LessonProgressRepository::getProgress(
    QString scenarioId) {
    const std::optional<CloudLessonProgress> cloud = co_await _cloud.getProgress(scenarioId);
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
    if (merged != local) {
        co_await writeLocal(scenarioId, merged,
                            merged.isFullyCompleted && !(local && local->isFullyCompleted));
    }
    if (merged != *cloud) {
        if (merged.completedSteps != cloud->completedSteps ||
            merged.stepProgress != cloud->stepProgress) {
            co_await _cloud.saveProgress(merged.completedSteps, scenarioId, merged.stepProgress);
        }
        if (merged.isFullyCompleted && !cloud->isFullyCompleted) {
            co_await _cloud.markCompleted(scenarioId);
        }
    }
    co_return snapshotOf(merged);
}

QCoro::Task<> LessonProgressRepository::writeLocal(QString scenarioId, CloudLessonProgress progress,
                                                   bool raiseFlag) {
    try {
        co_await _local.saveProgress(progress.completedSteps, scenarioId, progress.stepProgress);
        if (raiseFlag) co_await _local.markCompleted(scenarioId);
    } catch (...) {
        debugFailure(u"mirror to local");
    }
}

QCoro::Task<bool> LessonProgressRepository::isCompleted(QString scenarioId) {
    const std::optional<CloudLessonProgress> cloud = co_await _cloud.getProgress(scenarioId);
    if (cloud && cloud->isFullyCompleted) co_return true;
    try {
        co_return co_await _local.isCompleted(std::move(scenarioId));
    } catch (...) {
        debugFailure(u"local isCompleted");
    }
    co_return false;
}
