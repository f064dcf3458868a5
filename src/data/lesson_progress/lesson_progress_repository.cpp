#include "data/lesson_progress/lesson_progress_repository.h"

#include <QCoro/QCoroSignal>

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

QCoro::Task<bool> LessonProgressRepository::saveProgress(QStringList completedSteps,
                                                         QString scenarioId,
                                                         StepProgress stepProgress) {
    const Lifetime::Watch alive = _lifetime.watch();
    bool keptLocally = true;
    try {
        co_await _local.saveProgress(completedSteps, scenarioId, stepProgress);
    } catch (...) {
        debugFailure(u"local saveProgress");
        keptLocally = false;
    }
    alive.check();
    CloudWrite write{std::move(scenarioId), std::move(completedSteps), std::move(stepProgress)};
    if (keptLocally) {
        writeCloud(std::move(write));
        co_return true;
    }
    co_return co_await writeCloud(std::move(write));
}

QCoro::Task<bool> LessonProgressRepository::markCompleted(QString scenarioId) {
    const Lifetime::Watch alive = _lifetime.watch();
    bool keptLocally = true;
    try {
        co_await _local.markCompleted(scenarioId);
    } catch (...) {
        debugFailure(u"local markCompleted");
        keptLocally = false;
    }
    alive.check();
    CloudWrite write{std::move(scenarioId), std::nullopt, std::nullopt};
    if (keptLocally) {
        writeCloud(std::move(write));
        co_return true;
    }
    co_return co_await writeCloud(std::move(write));
}

QCoro::Task<bool> LessonProgressRepository::writeCloud(CloudWrite write) {
    std::shared_ptr<OneShotNotice> previous = std::exchange(_lastCloudWrite, nullptr);
    auto done = std::make_shared<OneShotNotice>();
    _lastCloudWrite = done;
    return writeCloudAfter(std::move(write), std::move(previous), std::move(done));
}

QCoro::Task<bool> LessonProgressRepository::writeCloudAfter(CloudWrite write,
                                                            std::shared_ptr<OneShotNotice> previous,
                                                            std::shared_ptr<OneShotNotice> done) {
    const Lifetime::Watch alive = _lifetime.watch();
    bool taken = false;
    try {
        if (previous && !previous->hasFired())
            co_await qCoro(previous.get(), &OneShotNotice::fired);
        alive.check();
        if (write.completedSteps) {
            QStringList steps = std::move(*write.completedSteps);
            StepProgress progress = write.stepProgress.value_or(StepProgress());
            taken = co_await _cloud.saveProgress(std::move(steps), write.scenarioId,
                                                 std::move(progress));
        } else {
            taken = co_await _cloud.markCompleted(write.scenarioId);
        }
    } catch (...) {
        // Released meanwhile, or a failure the cloud store did not swallow: not taken.
        if (alive.alive()) debugFailure(u"cloud write");
    }
    done->fire();
    co_return taken;
}

QCoro::Task<> LessonProgressRepository::cloudWritesSettled() {
    const std::shared_ptr<OneShotNotice> last = _lastCloudWrite;
    if (last && !last->hasFired()) co_await qCoro(last.get(), &OneShotNotice::fired);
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
        // The cloud has no copy (or did not answer): the cloud write of a save made while it
        // was away follows now, behind the reader's back.
        writeCloud(CloudWrite{scenarioId, local->completedSteps, local->stepProgress});
        if (local->isFullyCompleted) writeCloud(CloudWrite{scenarioId, std::nullopt, std::nullopt});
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
    if (merged.completedSteps != cloud->completedSteps ||
        merged.stepProgress != cloud->stepProgress) {
        writeCloud(CloudWrite{scenarioId, merged.completedSteps, merged.stepProgress});
    }
    if (merged.isFullyCompleted && !cloud->isFullyCompleted)
        writeCloud(CloudWrite{scenarioId, std::nullopt, std::nullopt});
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
