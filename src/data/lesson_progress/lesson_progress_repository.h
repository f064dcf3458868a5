#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/lifetime.h"
#include "data/lesson_progress/lesson_progress_records.h"

class AmplifyLessonProgressRepository;
class LocalLessonProgressRepository;

// What the lesson flow uses: writes go to the local store first, then to the cloud; reads
// join both stores so that neither copy loses steps to the other. Nothing here raises.
class LessonProgressRepository final {
public:
    LessonProgressRepository(LocalLessonProgressRepository &local,
                             AmplifyLessonProgressRepository &cloud)
        : _local(local), _cloud(cloud) {}

    // Completes when both stores were tried.
    QCoro::Task<> saveProgress(QStringList completedSteps, QString scenarioId,
                               StepProgress stepProgress);
    // Nothing when neither store has the lesson (or only the unreadable local one would).
    [[nodiscard]] QCoro::Task<std::optional<LessonProgressSnapshot>> getProgress(
        QString scenarioId);
    QCoro::Task<> markCompleted(QString scenarioId);
    [[nodiscard]] QCoro::Task<bool> isCompleted(QString scenarioId);

private:
    QCoro::Task<> writeLocal(QString scenarioId, CloudLessonProgress progress, bool raiseFlag);

    LocalLessonProgressRepository &_local;
    AmplifyLessonProgressRepository &_cloud;
    Lifetime _lifetime;
};
