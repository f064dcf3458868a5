#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/lifetime.h"
#include "core/ordered_json.h"
#include "data/lesson_progress/lesson_progress_records.h"

class AmplifyLessonProgressApi;
class Clock;
class CurrentUser;

// The cloud record of each lesson, id "<user id>#<scenario id>". Raises nothing but
// ReleasedError (the composition released meanwhile): reads answer nothing on any other
// failure, writes answer false on theirs.
class AmplifyLessonProgressRepository final {
public:
    // Answers the signed-in user's id, or nothing; asked afresh by every operation.
    using UserIdSource = std::function<QCoro::Task<std::optional<QString>>()>;

    AmplifyLessonProgressRepository(AmplifyLessonProgressApi &api, UserIdSource userId);
    AmplifyLessonProgressRepository(AmplifyLessonProgressApi &api, UserIdSource userId,
                                    const Clock &clock);

    // The current user's id from `CurrentUser::sub`; nothing when that fails.
    [[nodiscard]] static UserIdSource defaultUserId(CurrentUser &currentUser);

    [[nodiscard]] QCoro::Task<std::optional<CloudLessonProgress>> getProgress(QString scenarioId);
    // True when the cloud took the write.
    QCoro::Task<bool> saveProgress(QStringList completedSteps, QString scenarioId,
                                   StepProgress stepProgress);
    QCoro::Task<bool> markCompleted(QString scenarioId);
    // Writes what is given over the record (or creates it); what is not given keeps the
    // record's value.
    QCoro::Task<bool> upsert(QString scenarioId, std::optional<QStringList> completedSteps,
                             std::optional<bool> isFullyCompleted,
                             std::optional<StepProgress> stepProgress);

    static const QString kGetDocument;
    static const QString kCreateDocument;
    static const QString kUpdateDocument;

private:
    QCoro::Task<LessonProgressMutationResult> create(QString userId, QString scenarioId,
                                                     std::optional<QStringList> completedSteps,
                                                     std::optional<bool> isFullyCompleted,
                                                     std::optional<StepProgress> stepProgress);
    QCoro::Task<LessonProgressMutationResult> update(QString userId, QString scenarioId,
                                                     CloudLessonProgress existing,
                                                     std::optional<QStringList> completedSteps,
                                                     std::optional<bool> isFullyCompleted,
                                                     std::optional<StepProgress> stepProgress);
    [[nodiscard]] static QString rowId(const QString &userId, const QString &scenarioId);

    AmplifyLessonProgressApi &_api;
    UserIdSource _userId;
    const Clock &_clock;
    Lifetime _lifetime;
};

// The create or update input, keys in wire order ("createdAt" is added by the create).
[[nodiscard]] OrderedJson mergeLessonProgressInput(
    const std::optional<QStringList> &completedSteps,
    const std::optional<CloudLessonProgress> &existing, const QString &id,
    std::optional<bool> isFullyCompleted, const QString &time, const QString &scenarioId,
    const std::optional<StepProgress> &stepProgress, const QString &userId);

// Maps one GraphQL record; list and map fields may arrive as JSON text or decoded.
[[nodiscard]] CloudLessonProgress decodeCloudLessonProgress(const QJsonObject &record);
