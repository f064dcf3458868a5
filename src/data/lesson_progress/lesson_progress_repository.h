#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/lifetime.h"
#include "core/one_shot_notice.h"
#include "data/lesson_progress/lesson_progress_records.h"

class AmplifyLessonProgressRepository;
class LocalLessonProgressRepository;

// The saved progress of lessons as the lesson flow uses it. Nothing here raises but
// ReleasedError, once the composition is released meanwhile.
class ILessonProgressRepository {
public:
    virtual ~ILessonProgressRepository() = default;
    // True once a store kept the save; false when none did.
    virtual QCoro::Task<bool> saveProgress(QStringList completedSteps, QString scenarioId,
                                           StepProgress stepProgress) = 0;
    // Nothing when no store has the lesson.
    [[nodiscard]] virtual QCoro::Task<std::optional<LessonProgressSnapshot>> getProgress(
        QString scenarioId) = 0;
    // True once a store kept the flag; false when none did.
    virtual QCoro::Task<bool> markCompleted(QString scenarioId) = 0;
    [[nodiscard]] virtual QCoro::Task<bool> isCompleted(QString scenarioId) = 0;
};

// Writes go to the local store, whose answer is the caller's; the cloud write follows in the
// background, one after another in the order given, so a learner never waits on the network.
// A write still waiting its turn takes in the next one for the same lesson: each carries the
// lesson's whole progress, so a burst of saves sends the newest once instead of every one.
// Only when the local store fails is the cloud write awaited, as the one copy left. Reads join
// both stores so that neither copy loses steps to the other.
class LessonProgressRepository final : public ILessonProgressRepository {
public:
    LessonProgressRepository(LocalLessonProgressRepository &local,
                             AmplifyLessonProgressRepository &cloud)
        : _local(local), _cloud(cloud) {}

    QCoro::Task<bool> saveProgress(QStringList completedSteps, QString scenarioId,
                                   StepProgress stepProgress) override;
    // Nothing when neither store has the lesson (or only the unreadable local one would).
    [[nodiscard]] QCoro::Task<std::optional<LessonProgressSnapshot>> getProgress(
        QString scenarioId) override;
    QCoro::Task<bool> markCompleted(QString scenarioId) override;
    [[nodiscard]] QCoro::Task<bool> isCompleted(QString scenarioId) override;

    // Completes once every cloud write given so far has ended.
    QCoro::Task<> cloudWritesSettled();

private:
    // One cloud write: the save's lists, the completed flag, or both in one upsert.
    struct CloudWrite {
        QString scenarioId;
        std::optional<QStringList> completedSteps;
        std::optional<StepProgress> stepProgress;
        bool raiseFlag = false;
    };

    // A cloud write in the queue; `write` may still take in later ones until it is sent.
    struct QueuedWrite {
        CloudWrite write;
        OneShotNotice done;  // fires when the write ends, taken or not
        bool sent = false;
        bool taken = false;
    };

    // Queues the write behind the earlier ones, or into the last one while it waits for the
    // same lesson; answers whether the cloud took it.
    QCoro::Task<bool> writeCloud(CloudWrite write);
    QCoro::Task<bool> writeCloudAfter(std::shared_ptr<QueuedWrite> queued,
                                      std::shared_ptr<QueuedWrite> previous);
    QCoro::Task<bool> joinedWrite(std::shared_ptr<QueuedWrite> queued);
    QCoro::Task<> writeLocal(QString scenarioId, CloudLessonProgress progress, bool raiseFlag);

    LocalLessonProgressRepository &_local;
    AmplifyLessonProgressRepository &_cloud;
    std::shared_ptr<QueuedWrite> _lastCloudWrite;  // the newest write given
    Lifetime _lifetime;
};
