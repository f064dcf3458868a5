/*
 * Keeps learners' lesson progress in one SQLite table and serves it through a read, a create and
 * an update operation. Registration makes sure the table exists before it hooks up the handlers.
 * Each handler checks its input, looks the row up by id and compares owners with the signed-in
 * identity before it answers or writes. Create and update do the lookup and the write inside one
 * transaction. The two progress fields are held as JSON text and handed back as that text.
 */
#include "localcloud/operations/lesson_progress_operations.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

#include "core/json_read.h"
#include "localcloud/local_cloud.h"

using namespace Qt::StringLiterals;

namespace localcloud {
namespace {

// Message and type travel together as a normal error result, not as a thrown failure. Create
// returns them when the id is taken, update when no row of the caller's has the id.
constexpr QStringView kConditionalCheckMessage =
    u"The conditional request failed (Service: DynamoDb, Status Code: 400, Request ID: null)";
constexpr QStringView kConditionalCheckType = u"DynamoDB:ConditionalCheckFailedException";

// Holds only the columns the handlers read back; the scenario id, creation time and last access
// time stay in the table. findRecord fills it by position, so the field order must follow its
// SELECT list.
struct StoredProgress {
    QString id;
    QString owner;
    QString completedSteps;
    QString stepProgress;
    bool isFullyCompleted = false;
    QString updatedAt;
};

// The search is by id alone and ignores the owner, so every caller has to compare the owner itself
// before using the row. The id is the primary key, so there is at most one match.
std::optional<StoredProgress> findRecord(SqliteDatabase &db, const QString &id) {
    SqliteStatement select = db.cached(
        "SELECT id, owner, completed_steps, step_progress, is_fully_completed, updated_at"
        " FROM user_lesson_progress WHERE id = ?");
    select.bind(1, id);
    if (!select.step()) return std::nullopt;
    // Result columns count from 0, while bind() above counts from 1.
    return StoredProgress{select.text(0), select.text(1),         select.text(2),
                          select.text(3), select.integer(4) != 0, select.text(5)};
}

// Missing, null, non-text and empty values all throw, so callers can use the result without
// testing it. Text made only of spaces still passes.
QString requiredTextLessonProgressOperations(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty()) {
        throw OperationFailure::invalid(key + u" must be a non-empty string"_s);
    }
    return value.toString();
}

// A value of the JSON scalar type: JSON text as sent, or an already structured value.
std::optional<QString> awsJsonText(const QJsonObject &input, QStringView key) {
    const QJsonValue value = input.value(key);
    // Absent and null mean the same: create then stores its default and update keeps the old
    // value. Sending null therefore does not clear a field.
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (value.isString()) {
        // Parsing is only a check. The text is stored as sent, so "[1, 2]" keeps its space, while
        // a structured array with the same items becomes "[1,2]" below.
        try {
            (void)JsonRead::parseValue(value.toString().toUtf8());
        } catch (const FormatException &) {
            throw OperationFailure::invalid(key + u" is not valid JSON"_s);
        }
        return value.toString();
    }
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // A bare number or boolean ends up here and is refused.
    throw OperationFailure::invalid(key + u" is not valid JSON"_s);
}

// An empty result differs from false: update keeps the stored flag for the first and overwrites it
// for the second.
std::optional<bool> optionalBool(const QJsonObject &input, QStringView key) {
    const QJsonValue value = input.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isBool()) throw OperationFailure::invalid(key + u" must be a boolean"_s);
    return value.toBool();
}

// A time that parses is returned exactly as sent, with its own offset. Only the fallback is
// converted to UTC, and it comes from the cloud's clock, so a controlled clock also controls these
// columns.
QString timeOr(const QJsonObject &input, QStringView key, const LocalCloud &cloud) {
    const QJsonValue value = input.value(key);
    if (value.isString() && DateTime::parse(value.toString())) return value.toString();
    if (!value.isUndefined() && !value.isNull())
        throw OperationFailure::invalid(key + u" must be an ISO-8601 time"_s);
    return cloud.clock().now().toUtc().toIso8601();
}

QJsonObject inputOf(const GraphQLCall &call) {
    const QJsonValue input = call.variables.value(u"input");
    if (!input.isObject()) throw OperationFailure::invalid(u"input must be an object"_s);
    return input.toObject();
}

// An unknown id answers null, but another owner's record answers unauthorized. The row must be
// read first, since the owner is known only from it.
OperationResult getProgressLessonProgressOperations(LocalCloud &cloud, const GraphQLCall &call) {
    const QString id = requiredTextLessonProgressOperations(call.variables, u"id");
    const std::optional<StoredProgress> record = findRecord(cloud.store().database(), id);
    if (!record) return OperationResult::ok(u"getUserLessonProgress"_s, QJsonValue::Null);
    if (record->owner != call.identity->sub) {
        return OperationResult::unauthorized(u"getUserLessonProgress", u"Query");
    }
    return OperationResult::ok(u"getUserLessonProgress"_s,
                               QJsonObject{{u"id"_s, record->id},
                                           {u"completedSteps"_s, record->completedSteps},
                                           {u"stepProgress"_s, record->stepProgress},
                                           {u"isFullyCompleted"_s, record->isFullyCompleted},
                                           {u"updatedAt"_s, record->updatedAt}});
}

// The id must be built from the other two values: owner "u1" and scenario "es-a1-cafe" allow only
// "u1#es-a1-cafe". This keeps one row per owner and lesson.
OperationResult createProgress(LocalCloud &cloud, const GraphQLCall &call) {
    const QJsonObject input = inputOf(call);
    const QString owner = call.identity->sub;
    const QString id = requiredTextLessonProgressOperations(input, u"id");
    const QString scenarioId = requiredTextLessonProgressOperations(input, u"scenarioId");
    // The owner comes from the token; an input naming anyone else is refused.
    if (requiredTextLessonProgressOperations(input, u"userId") != owner ||
        id != owner + u'#' + scenarioId) {
        return OperationResult::unauthorized(u"createUserLessonProgress", u"Mutation");
    }
    SqliteDatabase &db = cloud.store().database();
    SqliteTransaction transaction(db);
    // Looking first turns a duplicate into the conditional-check error, where the insert alone
    // would break the primary key.
    if (findRecord(db, id)) {
        return OperationResult::error(kConditionalCheckMessage.toString(),
                                      kConditionalCheckType.toString());
    }
    SqliteStatement insert = db.cached(
        "INSERT INTO user_lesson_progress (id, owner, scenario_id, completed_steps, step_progress,"
        " is_fully_completed, last_accessed_at, created_at, updated_at)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The values are checked while they are bound, so a bad field throws before run() and no row
    // is written. Each omitted time reads the clock separately.
    insert.bind(1, id)
        .bind(2, owner)
        .bind(3, scenarioId)
        .bind(4, awsJsonText(input, u"completedSteps").value_or(u"[]"_s))
        .bind(5, awsJsonText(input, u"stepProgress").value_or(u"{}"_s))
        .bind(6, optionalBool(input, u"isFullyCompleted").value_or(false))
        .bind(7, timeOr(input, u"lastAccessedAt", cloud))
        .bind(8, timeOr(input, u"createdAt", cloud))
        .bind(9, timeOr(input, u"updatedAt", cloud));
    insert.run();
    transaction.commit();
    return OperationResult::ok(u"createUserLessonProgress"_s, QJsonObject{{u"id"_s, id}});
}

// Changes only the fields sent, plus two times. Owner, scenario id and creation time stay as
// create wrote them.
OperationResult updateProgress(LocalCloud &cloud, const GraphQLCall &call) {
    const QJsonObject input = inputOf(call);
    const QString id = requiredTextLessonProgressOperations(input, u"id");
    SqliteDatabase &db = cloud.store().database();
    SqliteTransaction transaction(db);
    const std::optional<StoredProgress> record = findRecord(db, id);
    // A missing record and one of another owner fail the same owner condition.
    if (!record || record->owner != call.identity->sub) {
        return OperationResult::error(kConditionalCheckMessage.toString(),
                                      kConditionalCheckType.toString());
    }
    // An empty optional makes COALESCE fall back to the column's present value. Sending only
    // isFullyCompleted = true leaves both JSON texts alone.
    const std::optional<QString> steps = awsJsonText(input, u"completedSteps");
    const std::optional<QString> progress = awsJsonText(input, u"stepProgress");
    const std::optional<bool> completed = optionalBool(input, u"isFullyCompleted");
    SqliteStatement update = db.cached(
        "UPDATE user_lesson_progress SET completed_steps = COALESCE(?, completed_steps),"
        " step_progress = COALESCE(?, step_progress),"
        " is_fully_completed = COALESCE(?, is_fully_completed),"
        " last_accessed_at = ?, updated_at = ? WHERE id = ?");
    // The two times have no COALESCE: when omitted they move to the current time, so every
    // successful update renews them.
    update.bind(1, steps)
        .bind(2, progress)
        .bind(3, completed)
        .bind(4, timeOr(input, u"lastAccessedAt", cloud))
        .bind(5, timeOr(input, u"updatedAt", cloud))
        .bind(6, id);
    update.run();
    transaction.commit();
    return OperationResult::ok(u"updateUserLessonProgress"_s, QJsonObject{{u"id"_s, id}});
}

}  // namespace

void registerLessonProgressOperations(LocalCloud &cloud) {
    // This runs before the handlers are registered because their statements name the table. All
    // columns are NOT NULL, which is why create supplies a default for each optional field.
    cloud.store().ensureSchema(u"user_lesson_progress_v1",
                               "CREATE TABLE user_lesson_progress ("
                               " id TEXT PRIMARY KEY,"
                               " owner TEXT NOT NULL,"
                               " scenario_id TEXT NOT NULL,"
                               " completed_steps TEXT NOT NULL,"
                               " step_progress TEXT NOT NULL,"
                               " is_fully_completed INTEGER NOT NULL,"
                               " last_accessed_at TEXT NOT NULL,"
                               " created_at TEXT NOT NULL,"
                               " updated_at TEXT NOT NULL)");
    // The handlers hold the cloud by reference, so it must outlive their registration.
    cloud.dispatcher().registerOperation(
        u"GetUserLessonProgress"_s, {}, [&cloud](const GraphQLCall &call) {
            return getProgressLessonProgressOperations(cloud, call);
        });
    cloud.dispatcher().registerOperation(
        u"CreateUserLessonProgress"_s, {},
        [&cloud](const GraphQLCall &call) { return createProgress(cloud, call); });
    cloud.dispatcher().registerOperation(
        u"UpdateUserLessonProgress"_s, {},
        [&cloud](const GraphQLCall &call) { return updateProgress(cloud, call); });
}

}  // namespace localcloud
