/*
 * Keeps one row of progress per lesson in the local database, with the steps and their values
 * stored as JSON text. Callers' values are turned into insert and update pairs first, and the
 * shared upsert then picks one half per row inside a single transaction. Work on the database is
 * packed into jobs that own their data and are handed to AppDatabase::run. Failures while writing
 * reach the caller, whereas stored text that does not parse reads as empty.
 */
#include "data/lesson_progress/local_lesson_progress_repository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include "core/clock.h"
#include "data/database/app_database.h"

namespace {

// Asks only whether the row is there; upsert uses the answer to choose between update and insert.
constexpr char kRowExists[] =
    "SELECT 1 FROM \"local_lesson_progress_table\" WHERE \"scenario_id\" = ?";

}  // namespace

LocalLessonProgressRepository::LocalLessonProgressRepository(AppDatabase &database)
    : LocalLessonProgressRepository(database, SystemClock::instance()) {}

LocalLessonProgressRepository::LocalLessonProgressRepository(AppDatabase &database,
                                                             const Clock &clock)
    : _database(database), _clock(clock) {}

// Hands on the database's task without being a coroutine itself. The id is moved into the job
// because this function's parameter is gone before the job need have finished.
QCoro::Task<std::optional<LocalLessonProgressTableData>> LocalLessonProgressRepository::getProgress(
    QString scenarioId) {
    auto job = [id = std::move(scenarioId)](SqliteDatabase &db) {
        return LocalLessonProgressTable::selectByScenarioId(db, id);
    };
    return _database.run(std::move(job));
}

// Prepares both halves, as it is not yet known whether the row exists. The update half names only
// the two texts and the access time, so saving steps gives no value for the completion flag. A
// value that cannot be encoded throws here, before any database work.
LocalLessonProgressRepository::Upsert LocalLessonProgressRepository::progressUpsert(
    const QStringList &completedSteps, const QString &scenarioId,
    const StepProgress &stepProgress) const {
    QVariantMap sanitized;
    for (auto it = stepProgress.cbegin(); it != stepProgress.cend(); ++it) {
        // Without this a set among the values would make encodeJsonStrict throw.
        sanitized.insert(it.key(), sanitizeForJson(it.value()));
    }
    const QString stepsJson = completedStepsJsonText(completedSteps);
    const QString progressJson = QString::fromUtf8(
        QJsonDocument(encodeJsonStrict(sanitized).toObject()).toJson(QJsonDocument::Compact));
    // Read once, so the insert and update halves carry the same time.
    const DateTime now = _clock.now();
    Upsert upsert{
        LocalLessonProgressTableCompanion::insert(scenarioId, stepsJson, progressJson, now), {}};
    upsert.update.completedStepsJson = stepsJson;
    upsert.update.stepProgressJson = progressJson;
    upsert.update.lastAccessedAt = now;
    return upsert;
}

QCoro::Task<> LocalLessonProgressRepository::saveProgress(QStringList completedSteps,
                                                          QString scenarioId,
                                                          StepProgress stepProgress) {
    QList<Upsert> upserts{progressUpsert(completedSteps, scenarioId, stepProgress)};
    co_await upsert(std::move(upserts));
}

// All pairs are built before the single upsert, so one save that cannot be encoded stops the whole
// batch before anything is written.
QCoro::Task<> LocalLessonProgressRepository::saveProgressBatch(QList<LessonProgressSave> saves) {
    QList<Upsert> upserts;
    upserts.reserve(saves.size());
    for (const LessonProgressSave &save : saves)
        upserts.append(progressUpsert(save.completedSteps, save.scenarioId, save.stepProgress));
    co_await upsert(std::move(upserts));
}

// Works for a lesson never saved before: the insert half creates a row with the flag already set
// and the step texts left at their defaults. The update half names only the time and the flag, so
// it gives no new values for the saved steps.
QCoro::Task<> LocalLessonProgressRepository::markCompleted(QString scenarioId) {
    const DateTime now = _clock.now();
    Upsert completed{LocalLessonProgressTableCompanion::insert(scenarioId, {}, {}, now, true), {}};
    completed.update.lastAccessedAt = now;
    completed.update.isFullyCompleted = true;
    QList<Upsert> upserts{std::move(completed)};
    co_await upsert(std::move(upserts));
}

// Rows are handled in list order, and a later one sees the effect of an earlier one: of two saves
// for the same new lesson, the first inserts and the second updates, so the second's texts stay.
QCoro::Task<> LocalLessonProgressRepository::upsert(QList<Upsert> upserts) {
    // Refused here, before anything reaches the worker.
    for (const Upsert &row : upserts) {
        // The second argument separates the two checks: true for the insert half, false for the
        // update half, which holds only some columns.
        LocalLessonProgressTable::validateIntegrity(row.insert, true);
        LocalLessonProgressTable::validateIntegrity(row.update, false);
    }
    // The database object may be destroyed during the wait below; the QPointer then turns null and
    // the notification is skipped.
    QPointer<AppDatabase> database(&_database);
    auto job = [rows = std::move(upserts)](SqliteDatabase &db) {
        SqliteTransaction transaction(db);
        for (const Upsert &row : rows) {
            // The id is taken from the insert half, as the update half is never given one.
            const QString &scenarioId = *row.insert.scenarioId.value();
            SqliteStatement exists = db.cached(kRowExists);
            exists.bind(1, scenarioId);
            if (exists.step()) {
                LocalLessonProgressTable::updateByScenarioId(db, scenarioId, row.update);
            } else {
                LocalLessonProgressTable::insert(db, row.insert);
            }
        }
        // Comes after the loop, so the rows of one call are committed together.
        transaction.commit();
    };
    // Waiting first means listeners are notified after the commit, and not at all when the job
    // throws.
    co_await _database.run(std::move(job));
    if (database)
        database->notifyTableChanged(QString::fromLatin1(AppDatabaseSchema::kLessonProgressTable));
}

// Reads all ids in one job. An id without a row is simply absent from the result, and an id given
// twice yields one entry.
QCoro::Task<QHash<QString, LocalLessonProgressTableData>>
LocalLessonProgressRepository::getProgressBatch(QStringList scenarioIds) {
    auto job = [ids = std::move(scenarioIds)](SqliteDatabase &db) {
        QHash<QString, LocalLessonProgressTableData> rows;
        rows.reserve(ids.size());
        for (const QString &id : ids) {
            if (auto row = LocalLessonProgressTable::selectByScenarioId(db, id))
                rows.insert(id, std::move(*row));
        }
        return rows;
    };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<bool> LocalLessonProgressRepository::isCompleted(QString scenarioId) {
    const std::optional<LocalLessonProgressTableData> row =
        co_await getProgress(std::move(scenarioId));
    // A lesson without a row counts as not completed.
    co_return row && row->isFullyCompleted;
}

// All or nothing: ["a", 1] gives an empty list, not [a], because one element is no string. The
// caller cannot tell this from a stored [].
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

// The same rule for the step values: {"a": {"n": 1}, "b": 2} gives an empty map, since b holds no
// object, and the good entry a is dropped with it.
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
