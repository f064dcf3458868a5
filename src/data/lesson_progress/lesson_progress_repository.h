#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/lesson_progress/lesson_progress_records.h"

class AmplifyLessonProgressRepository;
class LocalLessonProgressRepository;

// The saved progress of lessons as the lesson flow uses it. Nothing here raises.
class ILessonProgressRepository {
public:
    virtual ~ILessonProgressRepository() = default;
    // Completes when every store was tried.
    virtual QCoro::Task<> saveProgress(QStringList completedSteps, QString scenarioId,
                                       StepProgress stepProgress) = 0;
    // Nothing when no store has the lesson.
    [[nodiscard]] virtual QCoro::Task<std::optional<LessonProgressSnapshot>> getProgress(
        QString scenarioId) = 0;
    virtual QCoro::Task<> markCompleted(QString scenarioId) = 0;
    [[nodiscard]] virtual QCoro::Task<bool> isCompleted(QString scenarioId) = 0;
};

// Writes go to the local store first, then to the cloud; reads join both stores so that
// neither copy loses steps to the other.
class LessonProgressRepository final : public ILessonProgressRepository {
public:
    LessonProgressRepository(LocalLessonProgressRepository &local,
                             AmplifyLessonProgressRepository &cloud)
        : _local(local), _cloud(cloud) {}

    QCoro::Task<> saveProgress(QStringList completedSteps, QString scenarioId,
                               StepProgress stepProgress) override;
    // Nothing when neither store has the lesson (or only the unreadable local one would).
    [[nodiscard]] QCoro::Task<std::optional<LessonProgressSnapshot>> getProgress(
        QString scenarioId) override;
    QCoro::Task<> markCompleted(QString scenarioId) override;
    [[nodiscard]] QCoro::Task<bool> isCompleted(QString scenarioId) override;

private:
    QCoro::Task<> writeLocal(QString scenarioId, CloudLessonProgress progress, bool raiseFlag);

    LocalLessonProgressRepository &_local;
    AmplifyLessonProgressRepository &_cloud;
};
