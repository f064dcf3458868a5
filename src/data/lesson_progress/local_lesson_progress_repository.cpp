#include "data/lesson_progress/local_lesson_progress_repository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/clock.h"
#include "data/database/app_database.h"

namespace {

constexpr char kRowExists[] =
    "SELECT 1 FROM \"local_lesson_progress_table\" WHERE \"scenario_id\" = ?";

}  // namespace

LocalLessonProgressRepository::LocalLessonProgressRepository(AppDatabase &database)
    : LocalLessonProgressRepository(database, SystemClock::instance()) {}

LocalLessonProgressRepository::LocalLessonProgressRepository(AppDatabase &database,
                                                             const Clock &clock)
    : _database(database), _clock(clock) {}

QCoro::Task<std::optional<LocalLessonProgressTableData>> LocalLessonProgressRepository::getProgress(
    QString scenarioId) {
    auto job = [id = std::move(scenarioId)](SqliteDatabase &db) {
        return LocalLessonProgressTable::selectByScenarioId(db, id);
    };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<> LocalLessonProgressRepository::saveProgress(QStringList completedSteps,
                                                          QString scenarioId,
                                                          StepProgress stepProgress) {
    QVariantMap sanitized;
    for (auto it = stepProgress.cbegin(); it != stepProgress.cend(); ++it) {
        sanitized.insert(it.key(), sanitizeForJson(it.value()));
    }
    const QString stepsJson = completedStepsJsonText(completedSteps);
    const QString progressJson = QString::fromUtf8(
        QJsonDocument(encodeJsonStrict(sanitized).toObject()).toJson(QJsonDocument::Compact));
    const DateTime now = _clock.now();
    LocalLessonProgressTableCompanion update;
    update.completedStepsJson = stepsJson;
    update.stepProgressJson = progressJson;
    update.lastAccessedAt = now;
    auto insert =
        LocalLessonProgressTableCompanion::insert(scenarioId, stepsJson, progressJson, now);
    co_await upsert(std::move(insert), std::move(update));
}

QCoro::Task<> LocalLessonProgressRepository::markCompleted(QString scenarioId) {
    const DateTime now = _clock.now();
    LocalLessonProgressTableCompanion update;
    update.lastAccessedAt = now;
    update.isFullyCompleted = true;
    auto insert = LocalLessonProgressTableCompanion::insert(scenarioId, {}, {}, now, true);
    co_await upsert(std::move(insert), std::move(update));
}

QCoro::Task<> LocalLessonProgressRepository::upsert(LocalLessonProgressTableCompanion insert,
                                                    LocalLessonProgressTableCompanion update) {
    // Refused here, before anything reaches the worker.
    LocalLessonProgressTable::validateIntegrity(insert, true);
    LocalLessonProgressTable::validateIntegrity(update, false);
    AppDatabase *const database = &_database;
    auto job = [newRow = std::move(insert), changes = std::move(update)](SqliteDatabase &db) {
        const QString &scenarioId = *newRow.scenarioId.value();
        SqliteTransaction transaction(db);
        SqliteStatement exists = db.cached(kRowExists);
        exists.bind(1, scenarioId);
        if (exists.step()) {
            LocalLessonProgressTable::updateByScenarioId(db, scenarioId, changes);
        } else {
            LocalLessonProgressTable::insert(db, newRow);
        }
        transaction.commit();
    };
    co_await database->run(std::move(job));
    database->notifyTableChanged(QString::fromLatin1(AppDatabaseSchema::kLessonProgressTable));
}

QCoro::Task<bool> LocalLessonProgressRepository::isCompleted(QString scenarioId) {
    const std::optional<LocalLessonProgressTableData> row =
        co_await getProgress(std::move(scenarioId));
    co_return row && row->isFullyCompleted;
}

QStringList LocalLessonProgressRepository::parseCompletedSteps(
    const LocalLessonProgressTableData &row) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(row.completedStepsJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return {};
    QStringList steps;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString()) return {};
        steps.append(value.toString());
    }
    return steps;
}

StepProgress LocalLessonProgressRepository::parseStepProgress(
    const LocalLessonProgressTableData &row) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(row.stepProgressJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
    StepProgress progress;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isObject()) return {};
        progress.insert(it.key(), it.value().toObject().toVariantMap());
    }
    return progress;
}
