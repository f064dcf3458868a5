#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/database/local_lesson_progress_table.h"
#include "data/lesson_progress/lesson_progress_records.h"

class AppDatabase;
class Clock;

// One lesson's save, for the batched form.
struct LessonProgressSave {
    QStringList completedSteps;
    QString scenarioId;
    StepProgress stepProgress;
};

// The lesson progress rows of the owner's local database. Each write is one job on the
// database worker: the row is looked up and inserted or updated inside one transaction, so
// two saves of a new lesson at once never collide on the unique scenario id. Raises what
// the database raises.
class LocalLessonProgressRepository final {
public:
    explicit LocalLessonProgressRepository(AppDatabase &database);
    LocalLessonProgressRepository(AppDatabase &database, const Clock &clock);

    [[nodiscard]] QCoro::Task<std::optional<LocalLessonProgressTableData>> getProgress(
        QString scenarioId);
    // Writes both lists and the access time; the completion flag is left as it is.
    QCoro::Task<> saveProgress(QStringList completedSteps, QString scenarioId,
                               StepProgress stepProgress);
    QCoro::Task<> markCompleted(QString scenarioId);
    [[nodiscard]] QCoro::Task<bool> isCompleted(QString scenarioId);

    // For callers that need many lessons: one job for all of them. The rows found, by scenario
    // id; a lesson without a row is left out.
    [[nodiscard]] QCoro::Task<QHash<QString, LocalLessonProgressTableData>> getProgressBatch(
        QStringList scenarioIds);
    // Every save as saveProgress does it, in one job and one transaction: a failure stores none.
    QCoro::Task<> saveProgressBatch(QList<LessonProgressSave> saves);

    // The stored texts read back; malformed text gives an empty list or map.
    [[nodiscard]] static QStringList parseCompletedSteps(const LocalLessonProgressTableData &row);
    [[nodiscard]] static StepProgress parseStepProgress(const LocalLessonProgressTableData &row);

private:
    // The row to insert when the lesson has none, and the changes when it has one.
    struct Upsert {
        LocalLessonProgressTableCompanion insert;
        LocalLessonProgressTableCompanion update;
    };
    [[nodiscard]] Upsert progressUpsert(const QStringList &completedSteps,
                                        const QString &scenarioId,
                                        const StepProgress &stepProgress) const;
    QCoro::Task<> upsert(QList<Upsert> upserts);

    AppDatabase &_database;
    const Clock &_clock;
};
