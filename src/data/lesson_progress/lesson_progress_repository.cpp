/*
 * Saves go to the local store first and then to the cloud through a chain of queued writes, while
 * reads join both copies and repair whichever one lags. Every cloud write passes through
 * writeCloud, which either merges it into the last waiting entry or links a new entry behind it
 * through _lastCloudWrite. Each entry starts once its predecessor's done notice has fired, so that
 * notice has to fire on failure as well. Methods take a lifetime watch before their first wait and
 * check it before going on to use members.
 */
#include "data/lesson_progress/lesson_progress_repository.h"

#include <QCoro/QCoroSignal>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/lesson_progress/amplify_lesson_progress_repository.h"
#include "data/lesson_progress/local_lesson_progress_repository.h"

using namespace Qt::StringLiterals;

namespace {

// The two structs order their fields differently, the flag being first in the snapshot and last in
// the cloud record, so this positional list must follow the snapshot's order.
LessonProgressSnapshot snapshotOf(const CloudLessonProgress &progress) {
    return {progress.isFullyCompleted, progress.completedSteps, progress.stepProgress};
}

// Call it only from inside a catch block: std::current_exception is null elsewhere.
void debugFailure(QStringView what) {
    VAMU_DEBUG(u"[LessonProgress] "_s + what + u" error: "_s +
               describeException(std::current_exception()));
    Q_UNUSED(what);
}

// A cloud write nobody waits for: the composition's release ends it quietly, and
// writeCloudAfter has logged every other failure.
QCoro::Task<> detach(QCoro::Task<bool> write) {
    try {
        co_await std::move(write);
    } catch (const ReleasedError &) {
        // The chain ends with the composition, like every other wait of it.
    }
}

}  // namespace

// The local outcome picks the path: when it succeeds the caller gets true at once, and when it
// fails the caller waits for the cloud's answer. The place in the cloud queue is taken when the
// local write ends, not when the save is called.
QCoro::Task<bool> LessonProgressRepository::saveProgress(QStringList completedSteps,
                                                         QString scenarioId,
                                                         StepProgress stepProgress) {
    const Lifetime::Watch alive = _lifetime.watch();
    bool keptLocally = true;
    try {
        // Copies are passed here because the cloud write below still needs the same values.
        co_await _local.saveProgress(completedSteps, scenarioId, stepProgress);
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        debugFailure(u"local saveProgress");
        keptLocally = false;
    }
    // The wait above may have outlived the composition, so this comes before _cloud or the queue
    // is touched.
    alive.check();
    CloudWrite write{std::move(scenarioId), std::move(completedSteps), std::move(stepProgress),
                     false};
    if (keptLocally) {
        // QCoro tasks start at once and run on when their handle is dropped, so the write is
        // already queued when true is returned.
        detach(writeCloud(std::move(write)));
        co_return true;
    }
    co_return co_await writeCloud(std::move(write));
}

QCoro::Task<bool> LessonProgressRepository::markCompleted(QString scenarioId) {
    const Lifetime::Watch alive = _lifetime.watch();
    bool keptLocally = true;
    try {
        co_await _local.markCompleted(scenarioId);
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        debugFailure(u"local markCompleted");
        keptLocally = false;
    }
    alive.check();
    // Carries the flag alone; the absent lists leave the cloud's steps as they are.
    CloudWrite write{std::move(scenarioId), std::nullopt, std::nullopt, true};
    if (keptLocally) {
        detach(writeCloud(std::move(write)));
        co_return true;
    }
    co_return co_await writeCloud(std::move(write));
}

// Not a coroutine itself, so no other write can slip in between looking at the last entry and
// replacing it. Only the last entry can be joined, which keeps the order: with lesson 1 being sent
// and lesson 2 waiting, another write for lesson 2 joins the waiting one, while one for lesson 1
// gets a new entry behind it.
QCoro::Task<bool> LessonProgressRepository::writeCloud(CloudWrite write) {
    std::shared_ptr<QueuedWrite> last = _lastCloudWrite;
    if (last && !last->sent && last->write.scenarioId == write.scenarioId) {
        // Sending the waiting write with the newer lists is sending both in turn: an upsert
        // keeps what it is not given.
        CloudWrite &waiting = last->write;
        if (write.completedSteps) waiting.completedSteps = std::move(write.completedSteps);
        if (write.stepProgress) waiting.stepProgress = std::move(write.stepProgress);
        // The flag only ever rises: a waiting save of [a] followed by markCompleted becomes one
        // upsert with [a] and the flag, and a later save does not take it back.
        waiting.raiseFlag = waiting.raiseFlag || write.raiseFlag;
        return joinedWrite(std::move(last));
    }
    auto queued = std::make_shared<QueuedWrite>();
    queued->write = std::move(write);
    // Registered before the coroutine starts, because that one runs at once up to its first real
    // wait.
    _lastCloudWrite = queued;
    return writeCloudAfter(std::move(queued), std::move(last));
}

QCoro::Task<bool> LessonProgressRepository::joinedWrite(std::shared_ptr<QueuedWrite> queued) {
    const Lifetime::Watch alive = _lifetime.watch();
    // The notice fires once, so waiting after it has fired would never end. The shared pointer
    // keeps the notice alive during the wait.
    if (!queued->done.hasFired()) co_await qCoro(&queued->done, &OneShotNotice::fired);
    alive.check();
    co_return queued->taken;
}

// Waits for its predecessor's end, not its success, so one failed write does not hold up the next.
// Every way out fires done, or the later entries and joined callers would wait forever.
QCoro::Task<bool> LessonProgressRepository::writeCloudAfter(std::shared_ptr<QueuedWrite> queued,
                                                            std::shared_ptr<QueuedWrite> previous) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        if (previous && !previous->done.hasFired())
            co_await qCoro(&previous->done, &OneShotNotice::fired);
        alive.check();
        // Closes the entry to joining before its content is moved out; from here on a new write
        // for this lesson needs its own entry.
        queued->sent = true;
        CloudWrite write = std::move(queued->write);
        // An unraised flag is sent as absent, not as false, so a plain save cannot clear a
        // completion the cloud already has.
        std::optional<bool> flag;
        if (write.raiseFlag) flag = true;
        queued->taken = co_await _cloud.upsert(write.scenarioId, std::move(write.completedSteps),
                                               flag, std::move(write.stepProgress));
    } catch (const ReleasedError &) {
        // Wakes the waiters before rethrowing; each then makes its own lifetime check.
        queued->done.fire();
        throw;
    } catch (...) {
        // A failure the cloud store did not swallow: not taken.
        debugFailure(u"cloud write");
    }
    queued->done.fire();
    co_return queued->taken;
}

// Waiting for the last entry is enough, since it cannot end before those ahead of it. Writes
// queued during the wait are not covered, and the local copy of the pointer keeps the entry alive
// when they replace the member.
QCoro::Task<> LessonProgressRepository::cloudWritesSettled() {
    const std::shared_ptr<QueuedWrite> last = _lastCloudWrite;
    if (last && !last->done.hasFired()) co_await qCoro(&last->done, &OneShotNotice::fired);
}

// With cloud [a] and local [a, b], the merged [a, b] equals the local copy, so only the cloud gets
// a write. If the local read fails but the cloud answered, the cloud's copy is used and written
// back locally.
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
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        debugFailure(u"local getProgress");
        if (!cloud) co_return std::nullopt;
    }
    alive.check();
    if (!cloud) {
        if (!local) co_return std::nullopt;
        // The cloud has no copy (or did not answer): the cloud write of a save made while it
        // was away follows now, behind the reader's back.
        detach(writeCloud(CloudWrite{scenarioId, local->completedSteps, local->stepProgress,
                                     local->isFullyCompleted}));
        co_return snapshotOf(*local);
    }
    // Both copies are joined instead of the cloud's overwriting the local row: a local save
    // whose cloud write was lost must not vanish at the next read.
    const CloudLessonProgress merged = local ? mergeLessonProgress(*cloud, *local) : *cloud;
    // An empty optional is unequal to any value, so a missing local row is written here too.
    if (merged != local) {
        const bool raiseFlag = merged.isFullyCompleted && !(local && local->isFullyCompleted);
        co_await writeLocal(scenarioId, merged, raiseFlag);
        alive.check();
    }
    CloudWrite push{scenarioId, std::nullopt, std::nullopt,
                    merged.isFullyCompleted && !cloud->isFullyCompleted};
    if (merged.completedSteps != cloud->completedSteps ||
        merged.stepProgress != cloud->stepProgress) {
        push.completedSteps = merged.completedSteps;
        push.stepProgress = merged.stepProgress;
    }
    // Both lists are set together above, so testing completedSteps covers stepProgress as well.
    if (push.completedSteps || push.raiseFlag) detach(writeCloud(std::move(push)));
    co_return snapshotOf(merged);
}

// Saving does not touch the completion flag, so raising it takes a second call. A failure is only
// logged, because the reader already has the merged result.
QCoro::Task<> LessonProgressRepository::writeLocal(QString scenarioId, CloudLessonProgress progress,
                                                   bool raiseFlag) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        co_await _local.saveProgress(progress.completedSteps, scenarioId, progress.stepProgress);
        alive.check();
        if (raiseFlag) co_await _local.markCompleted(scenarioId);
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        debugFailure(u"mirror to local");
    }
}

// Only a yes from the cloud settles it. A no or a missing answer still asks the local store, which
// may hold a completion whose cloud write is waiting; a local failure then counts as not
// completed.
QCoro::Task<bool> LessonProgressRepository::isCompleted(QString scenarioId) {
    const Lifetime::Watch alive = _lifetime.watch();
    const std::optional<CloudLessonProgress> cloud = co_await _cloud.getProgress(scenarioId);
    if (cloud && cloud->isFullyCompleted) co_return true;
    alive.check();
    try {
        co_return co_await _local.isCompleted(std::move(scenarioId));
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        debugFailure(u"local isCompleted");
    }
    co_return false;
}
