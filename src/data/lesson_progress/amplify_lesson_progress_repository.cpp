/*
 * Keeps one progress row per user and scenario in the cloud. Both save methods go through upsert,
 * which reads the row, merges the given values over it and then updates or creates it; if a create
 * loses to another writer, it reads and updates once more. Lists and step details travel as JSON
 * text, written by mergeLessonProgressInput and read by decodeCloudLessonProgress. After awaits
 * the code checks that the repository still exists before using its members, and ReleasedError
 * passes through to the caller while other failures inside the guarded blocks become an empty or
 * false result.
 */
#include "data/lesson_progress/amplify_lesson_progress_repository.h"

#include <QJsonArray>

#include "core/clock.h"
#include "core/current_user.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/lesson_progress/amplify_lesson_progress_api.h"
#include "domain/text/aws_json.h"

using namespace Qt::StringLiterals;

namespace {

// A free coroutine, so its frame never refers to a closure that may be gone.
QCoro::Task<std::optional<QString>> subOrNothing(CurrentUser *currentUser) {
    // Null stands for "no user", whether nobody is signed in or the lookup failed. ReleasedError
    // is kept apart because it means the work should stop, not that a user is absent.
    try {
        co_return co_await currentUser->sub();
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        co_return std::nullopt;
    }
}

}  // namespace

// completedSteps, stepProgress and isFullyCompleted feed decodeCloudLessonProgress. Dropping one
// would make it decode as empty or false, and the next merge would write that back over the stored
// value.
const QString AmplifyLessonProgressRepository::kGetDocument =
    u"query GetUserLessonProgress($id: ID!) {\n"
    u"  getUserLessonProgress(id: $id) {\n"
    u"    id\n"
    u"    completedSteps\n"
    u"    stepProgress\n"
    u"    isFullyCompleted\n"
    u"    updatedAt\n"
    u"  }\n"
    u"}"_s;

const QString AmplifyLessonProgressRepository::kCreateDocument =
    u"mutation CreateUserLessonProgress($input: CreateUserLessonProgressInput!) {\n"
    u"  createUserLessonProgress(input: $input) { id }\n"
    u"}"_s;

const QString AmplifyLessonProgressRepository::kUpdateDocument =
    u"mutation UpdateUserLessonProgress($input: UpdateUserLessonProgressInput!) {\n"
    u"  updateUserLessonProgress(input: $input) { id }\n"
    u"}"_s;

AmplifyLessonProgressRepository::AmplifyLessonProgressRepository(AmplifyLessonProgressApi &api,
                                                                 UserIdSource userId)
    : AmplifyLessonProgressRepository(api, std::move(userId), SystemClock::instance()) {}

AmplifyLessonProgressRepository::AmplifyLessonProgressRepository(AmplifyLessonProgressApi &api,
                                                                 UserIdSource userId,
                                                                 const Clock &clock)
    : _api(api), _userId(std::move(userId)), _clock(clock) {}

// The source holds a plain pointer, so the CurrentUser must outlive it and the lookups it starts.
AmplifyLessonProgressRepository::UserIdSource AmplifyLessonProgressRepository::defaultUserId(
    CurrentUser &currentUser) {
    return [user = &currentUser] { return subOrNothing(user); };
}

// User "u1" and scenario "s7" give "u1#s7". Since the id is derived and not random, two devices
// creating the same row collide, which upsert relies on to notice the other writer.
QString AmplifyLessonProgressRepository::rowId(const QString &userId, const QString &scenarioId) {
    return userId + u'#' + scenarioId;
}

// Null covers no user, no data, no row and a failed read alike. upsert takes each of these as "no
// row known" and tries a create.
QCoro::Task<std::optional<CloudLessonProgress>> AmplifyLessonProgressRepository::getProgress(
    QString scenarioId) {
    // The watch is taken before the first await, while the repository surely exists. The later
    // check comes before _api is touched.
    const Lifetime::Watch alive = _lifetime.watch();
    const std::optional<QString> userId = co_await _userId();
    if (!userId) co_return std::nullopt;
    alive.check();
    try {
        OrderedJson variables;
        variables.insert(u"id"_s, rowId(*userId, scenarioId));
        const GraphQLResponse response = co_await _api.query(kGetDocument, std::move(variables));
        // Data is tested before the root field is read, and the response's errors are not
        // consulted here.
        if (!response.data) co_return std::nullopt;
        const QJsonValue record = response.rootField(u"getUserLessonProgress");
        if (record.isNull()) co_return std::nullopt;
        if (!record.isObject()) throw FormatException(u"getUserLessonProgress is not an object"_s);
        co_return decodeCloudLessonProgress(record.toObject());
    } catch (const ReleasedError &) {
        // This handler must stand before the catch-all, which would otherwise turn a released
        // repository into an ordinary empty answer.
        throw;
    } catch (...) {
        VAMU_DEBUG(u"[LessonProgress] getProgress error: "_s +
                   describeException(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> AmplifyLessonProgressRepository::saveProgress(QStringList completedSteps,
                                                                QString scenarioId,
                                                                StepProgress stepProgress) {
    // The completed flag is passed as null, meaning "leave as stored", so saving steps does not
    // undo an earlier markCompleted.
    co_return co_await upsert(std::move(scenarioId), std::move(completedSteps), std::nullopt,
                              std::move(stepProgress));
}

QCoro::Task<bool> AmplifyLessonProgressRepository::markCompleted(QString scenarioId) {
    // Steps and step details are passed as null, so the stored ones survive when the lesson is
    // marked complete.
    co_return co_await upsert(std::move(scenarioId), std::nullopt, true, std::nullopt);
}

// Null arguments mean "keep what is stored". The result is true only when a create or an update
// reports Success; no user, an error or a lost second attempt gives false.
QCoro::Task<bool> AmplifyLessonProgressRepository::upsert(
    QString scenarioId, std::optional<QStringList> completedSteps,
    std::optional<bool> isFullyCompleted, std::optional<StepProgress> stepProgress) {
    const Lifetime::Watch alive = _lifetime.watch();
    const std::optional<QString> userId = co_await _userId();
    if (!userId) co_return false;
    alive.check();
    try {
        const auto existing = co_await getProgress(scenarioId);
        alive.check();
        if (existing) {
            const LessonProgressMutationResult updated = co_await update(
                *userId, scenarioId, *existing, completedSteps, isFullyCompleted, stepProgress);
            co_return updated == LessonProgressMutationResult::Success;
        }
        const LessonProgressMutationResult created =
            co_await create(*userId, scenarioId, completedSteps, isFullyCompleted, stepProgress);
        // Success and ordinary errors both end here. Only a failed conditional check goes on,
        // since it shows that a row with this id already exists, for instance when the first read
        // failed.
        if (created != LessonProgressMutationResult::ConditionalCheckFailed)
            co_return created == LessonProgressMutationResult::Success;
        alive.check();
        // Another writer created the record meanwhile: one read, then one update over it.
        const auto winner = co_await getProgress(scenarioId);
        alive.check();
        // The second round is not repeated: if the row still cannot be read, or this update fails,
        // the result is false.
        if (winner) {
            const LessonProgressMutationResult updated = co_await update(
                *userId, scenarioId, *winner, completedSteps, isFullyCompleted, stepProgress);
            co_return updated == LessonProgressMutationResult::Success;
        }
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        VAMU_DEBUG(u"[LessonProgress] _upsert error: "_s +
                   describeException(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<LessonProgressMutationResult> AmplifyLessonProgressRepository::create(
    QString userId, QString scenarioId, std::optional<QStringList> completedSteps,
    std::optional<bool> isFullyCompleted, std::optional<StepProgress> stepProgress) {
    // One reading of the clock serves createdAt, lastAccessedAt and updatedAt, so the three are
    // equal on a new row.
    const QString now = _clock.now().toUtc().toIso8601();
    // With no existing row to merge, values not given become an empty list, an empty map and
    // false.
    OrderedJson input =
        mergeLessonProgressInput(completedSteps, std::nullopt, rowId(userId, scenarioId),
                                 isFullyCompleted, now, scenarioId, stepProgress, userId);
    // Added here and not in the shared merge, so an update does not send createdAt and the row
    // keeps its first one.
    input.insert(u"createdAt"_s, now);
    co_return co_await _api.mutate(kCreateDocument, std::move(input));
}

QCoro::Task<LessonProgressMutationResult> AmplifyLessonProgressRepository::update(
    QString userId, QString scenarioId, CloudLessonProgress existing,
    std::optional<QStringList> completedSteps, std::optional<bool> isFullyCompleted,
    std::optional<StepProgress> stepProgress) {
    const QString now = _clock.now().toUtc().toIso8601();
    // The input carries the merged values in full, not just the changed ones, so existing must be
    // the row that was just read.
    OrderedJson input =
        mergeLessonProgressInput(completedSteps, existing, rowId(userId, scenarioId),
                                 isFullyCompleted, now, scenarioId, stepProgress, userId);
    const LessonProgressMutationResult result =
        co_await _api.mutate(kUpdateDocument, std::move(input));
    if (result != LessonProgressMutationResult::Success) {
        VAMU_DEBUG(u"[LessonProgress] update did not succeed: "_s +
                   lessonProgressMutationResultText(result));
    }
    co_return result;
}

// Picks each value in the same order: the given one, else the stored one, else an empty default.
// Marking a row with steps ["intro"] as completed gives steps ["intro"] and completed true.
OrderedJson mergeLessonProgressInput(const std::optional<QStringList> &completedSteps,
                                     const std::optional<CloudLessonProgress> &existing,
                                     const QString &id, std::optional<bool> isFullyCompleted,
                                     const QString &time, const QString &scenarioId,
                                     const std::optional<StepProgress> &stepProgress,
                                     const QString &userId) {
    // An empty list that was given still counts as given and clears the stored steps; only null
    // keeps them.
    const QStringList steps =
        completedSteps ? *completedSteps : (existing ? existing->completedSteps : QStringList());
    const StepProgress progress =
        stepProgress ? *stepProgress : (existing ? existing->stepProgress : StepProgress());
    const bool completed =
        isFullyCompleted ? *isFullyCompleted : (existing && existing->isFullyCompleted);
    OrderedJson input;
    input.insert(u"id"_s, id);
    input.insert(u"userId"_s, userId);
    input.insert(u"scenarioId"_s, scenarioId);
    // Steps and step details are sent as JSON text inside the input, the form that decodeAwsJson
    // unpacks on reading.
    input.insert(u"completedSteps"_s, completedStepsJsonText(steps));
    input.insert(u"stepProgress"_s, stepProgressJsonText(progress));
    input.insert(u"isFullyCompleted"_s, completed);
    input.insert(u"lastAccessedAt"_s, time);
    input.insert(u"updatedAt"_s, time);
    return input;
}

// Decodes leniently and does not reject the row: parts of an unexpected type are skipped or
// replaced by empty values, so one bad field does not lose the others.
CloudLessonProgress decodeCloudLessonProgress(const QJsonObject &record) {
    CloudLessonProgress progress;
    const std::optional<QJsonValue> steps = decodeAwsJson(record.value(u"completedSteps"));
    if (steps && steps->isArray()) {
        for (const QJsonValue &step : steps->toArray()) {
            // Elements that are not strings are skipped: ["a", 3, "b"] gives "a" and "b".
            if (step.isString()) progress.completedSteps.append(step.toString());
        }
    }
    const std::optional<QJsonValue> stepProgress = decodeAwsJson(record.value(u"stepProgress"));
    if (stepProgress && stepProgress->isObject()) {
        const QJsonObject object = stepProgress->toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // A step whose value is not an object keeps its key with an empty map, so the step
            // itself is not lost on the next merge.
            progress.stepProgress.insert(it.key(), it.value().isObject()
                                                       ? it.value().toObject().toVariantMap()
                                                       : QVariantMap());
        }
    }
    // Only a JSON true counts; null, an absent field, the text "true" and the number 1 all give
    // false.
    progress.isFullyCompleted = record.value(u"isFullyCompleted") == QJsonValue(true);
    return progress;
}
