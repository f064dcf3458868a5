/*
 * Stores the history entries of signed-in users in one SQL table and answers the calls that list,
 * create and delete them. Each handler takes the owner from the caller's identity and puts it into
 * its SQL, so a statement reaches only that owner's rows. Small helpers turn the JSON input into
 * checked values and throw when a type is wrong, before any statement runs. The row number,
 * written as "history-<number>", is the id a client sees and sends back to delete an entry.
 */
#include "localcloud/operations/history_operations.h"

#include <QJsonArray>
#include <optional>

#include "core/date_time.h"
#include "localcloud/graphql_call.h"
#include "localcloud/local_cloud.h"

namespace localcloud {
namespace {

// The default applies when the caller sends no limit or null. A value above the maximum is refused
// and not lowered.
constexpr qint64 kHistoryOperationsDefaultLimit = 100;
constexpr qint64 kHistoryOperationsMaxLimit = 1000;

// Returns a reference into the call, so the result must not be kept beyond the call itself.
const QString &ownerOfHistoryOperations(const GraphQLCall &call, QStringView field,
                                        QStringView type) {
    if (!call.identity) throw OperationFailure::unauthorized(field, type);
    return call.identity->sub;
}

// Absent and null count as an empty object, but only for an optional variable. A list, text or
// number is refused in both cases.
QJsonObject objectVariable(const QJsonObject &variables, QStringView key, bool required) {
    const QJsonValue value = variables.value(key);
    if (value.isObject()) return value.toObject();
    if (!required && (value.isNull() || value.isUndefined())) return {};
    throw OperationFailure::invalid(u"Variable \"" + key + u"\" must be an object");
}

// Only the type is checked, so an empty text passes.
QString requiredTextHistoryOperations(const QJsonObject &input, QStringView key) {
    const QJsonValue value = input.value(key);
    if (!value.isString())
        throw OperationFailure::invalid(u"Input \"" + key + u"\" must be a text");
    return value.toString();
}

// Keeps three cases apart: absent or null gives nothing, a text is returned even when empty, and
// any other type is an error.
std::optional<QString> optionalTextHistoryOperations(const QJsonObject &input, QStringView key) {
    const QJsonValue value = input.value(key);
    if (value.isNull() || value.isUndefined()) return std::nullopt;
    if (!value.isString())
        throw OperationFailure::invalid(u"Input \"" + key + u"\" must be a text or null");
    return value.toString();
}

// The value of {"eq": value} under the key of a filter; nothing when the key is absent.
std::optional<QString> equalsFilter(const QJsonObject &filter, QStringView key) {
    const QJsonValue condition = filter.value(key);
    if (condition.isNull() || condition.isUndefined()) return std::nullopt;
    // toObject gives an empty object for a condition that is not one, so reading "eq" needs no
    // check first and the test below catches both mistakes. {"eq": null} is refused as well and
    // does not mean "no filter".
    const QJsonValue eq = condition.toObject().value(u"eq");
    if (!condition.isObject() || !eq.isString())
        throw OperationFailure::invalid(u"Filter \"" + key + u"\" supports only {\"eq\": text}");
    return eq.toString();
}

// Keeps a missing value apart from an empty text: SQL NULL becomes JSON null.
QJsonValue textOrNull(const SqliteStatement &row, int column) {
    const auto text = row.optionalText(column);
    return text ? QJsonValue(*text) : QJsonValue();
}

class HistoryStore final {
public:
    explicit HistoryStore(LocalCloud &cloud) : _cloud(cloud) {
        // AUTOINCREMENT never hands out a number again, so the id of a deleted entry cannot come
        // to mean a newer one. The index starts with owner and then seq, which lets list find an
        // owner's rows already in the order it returns them.
        _cloud.store().ensureSchema(u"history_v1",
                                    "CREATE TABLE history ("
                                    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                                    " owner TEXT NOT NULL,"
                                    " scenario_id TEXT NOT NULL,"
                                    " name TEXT NOT NULL,"
                                    " description TEXT NOT NULL,"
                                    " cefr_level TEXT NOT NULL,"
                                    " category TEXT,"
                                    " topic TEXT,"
                                    " source_language TEXT,"
                                    " target_language TEXT,"
                                    " created_at TEXT NOT NULL);"
                                    "CREATE INDEX history_owner ON history (owner, seq);");
    }

    OperationResult list(const GraphQLCall &call) {
        const QString &owner = ownerOfHistoryOperations(call, u"listHistories", u"Query");
        const QJsonObject filter = objectVariable(call.variables, u"filter", false);
        const auto userId = equalsFilter(filter, u"userId");
        const auto language = equalsFilter(filter, u"targetLanguage");
        const auto scenario = equalsFilter(filter, u"scenarioId");
        // An unknown key is an error because ignoring it would return more entries than the caller
        // asked for.
        for (const QString &key : filter.keys()) {
            if (key != u"userId" && key != u"targetLanguage" && key != u"scenarioId")
                throw OperationFailure::invalid(u"Unsupported filter key " + key);
        }
        const QJsonValue limitValue = call.variables.value(u"limit");
        qint64 limit = kHistoryOperationsDefaultLimit;
        if (!limitValue.isNull() && !limitValue.isUndefined()) {
            // A value that is not a whole number, such as "10" or 2.5, becomes -1 and fails the
            // range check below.
            limit = limitValue.toInteger(-1);
            if (limit < 1 || limit > kHistoryOperationsMaxLimit)
                throw OperationFailure::invalid(u"Variable \"limit\" must be 1 to " +
                                                QString::number(kHistoryOperationsMaxLimit));
        }
        // A filter that names another user leaves this list empty and the call still succeeds,
        // whereas create answers a foreign user id with an error.
        QJsonArray items;
        // Entries of other owners are never listed, whatever the filter names.
        if (!userId || *userId == owner) {
            // The numbered parameters are bound once and used twice. A filter that was not sent
            // makes its "IS NULL" half true and so drops out: with language "de" and no scenario,
            // all of the owner's "de" rows match. The oldest entries come first, so a limit cuts
            // off the newest.
            SqliteStatement query = _cloud.store().database().prepare(
                "SELECT seq, scenario_id, name, description, cefr_level, category, topic,"
                " source_language, target_language, created_at FROM history"
                " WHERE owner = ?1 AND (?2 IS NULL OR target_language = ?2)"
                " AND (?3 IS NULL OR scenario_id = ?3) ORDER BY seq LIMIT ?4");
            query.bind(1, owner)
                .bind(2, language)
                .bind(3, scenario)
                .bind(4, static_cast<std::int64_t>(limit));
            while (query.step()) {
                items.append(QJsonObject{
                    {QStringLiteral("id"),
                     QString(u"history-" + QString::number(query.integer(0)))},
                    {QStringLiteral("userId"), owner},
                    {QStringLiteral("scenarioId"), query.text(1)},
                    {QStringLiteral("name"), query.text(2)},
                    {QStringLiteral("description"), query.text(3)},
                    {QStringLiteral("cefrLevel"), query.text(4)},
                    {QStringLiteral("category"), textOrNull(query, 5)},
                    {QStringLiteral("topic"), textOrNull(query, 6)},
                    {QStringLiteral("sourceLanguage"), textOrNull(query, 7)},
                    {QStringLiteral("targetLanguage"), textOrNull(query, 8)},
                    {QStringLiteral("createdAt"), query.text(9)},
                });
            }
        }
        // The next token is null even when the limit cut the list, so a client that needs more has
        // to raise the limit.
        return OperationResult::ok(QStringLiteral("listHistories"),
                                   QJsonObject{{QStringLiteral("items"), items},
                                               {QStringLiteral("nextToken"), QJsonValue()}});
    }

    OperationResult create(const GraphQLCall &call) {
        const QString &owner = ownerOfHistoryOperations(call, u"createHistory", u"Mutation");
        const QJsonObject input = objectVariable(call.variables, u"input", true);
        // The user id may be left out, but if it is sent it must be the caller's own.
        const auto userId = optionalTextHistoryOperations(input, u"userId");
        if (userId && *userId != owner)
            throw OperationFailure::unauthorized(u"createHistory", u"Mutation");
        const QString createdAt = requiredTextHistoryOperations(input, u"createdAt");
        // The parsed time serves only as a check; the text is stored as the client wrote it.
        if (!DateTime::parse(createdAt))
            throw OperationFailure::invalid(
                QStringLiteral("Input \"createdAt\" must be a date-time"));
        SqliteDatabase &db = _cloud.store().database();
        // The remaining fields are checked while they are bound, before run, so a missing or
        // mistyped one throws and no row is written. The four optional fields are the columns that
        // may be NULL.
        db.prepare(
              "INSERT INTO history (owner, scenario_id, name, description, cefr_level,"
              " category, topic, source_language, target_language, created_at)"
              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(1, owner)
            .bind(2, requiredTextHistoryOperations(input, u"scenarioId"))
            .bind(3, requiredTextHistoryOperations(input, u"name"))
            .bind(4, requiredTextHistoryOperations(input, u"description"))
            .bind(5, requiredTextHistoryOperations(input, u"cefrLevel"))
            .bind(6, optionalTextHistoryOperations(input, u"category"))
            .bind(7, optionalTextHistoryOperations(input, u"topic"))
            .bind(8, optionalTextHistoryOperations(input, u"sourceLanguage"))
            .bind(9, optionalTextHistoryOperations(input, u"targetLanguage"))
            .bind(10, createdAt)
            .run();
        // An INTEGER PRIMARY KEY is SQLite's row id, so the last inserted id is the new seq. It
        // has to be read before another insert on this connection.
        return OperationResult::ok(
            QStringLiteral("createHistory"),
            QJsonObject{{QStringLiteral("id"),
                         QString(u"history-" + QString::number(db.lastInsertRowId()))}});
    }

    OperationResult remove(const GraphQLCall &call) {
        const QString &owner = ownerOfHistoryOperations(call, u"deleteHistory", u"Mutation");
        const QString id =
            requiredTextHistoryOperations(objectVariable(call.variables, u"input", true), u"id");
        bool numeric = false;
        // The prefix is 8 characters long, so "history-42" gives 42. Without the prefix, or with
        // something other than a number after it, numeric stays false and no delete runs.
        const qint64 seq = id.startsWith(u"history-") ? id.mid(8).toLongLong(&numeric) : 0;
        SqliteDatabase &db = _cloud.store().database();
        if (numeric) {
            // With the owner in the condition, another user's entry matches no row, and the caller
            // gets the same failure as for an entry that does not exist.
            db.prepare("DELETE FROM history WHERE seq = ? AND owner = ?")
                .bind(1, static_cast<std::int64_t>(seq))
                .bind(2, owner)
                .run();
        }
        // numeric is tested first because without a delete the change count would still be that of
        // an earlier statement.
        if (!numeric || db.changes() == 0) {
            throw OperationFailure(QStringLiteral("The conditional request failed"),
                                   QStringLiteral("DynamoDB:ConditionalCheckFailedException"));
        }
        return OperationResult::ok(QStringLiteral("deleteHistory"),
                                   QJsonObject{{QStringLiteral("id"), id}});
    }

private:
    LocalCloud &_cloud;
};

}  // namespace

// Both list operations run the same handler and answer under the field "listHistories". The
// handlers share one store, whose constructor sets up the table before any of them is registered.
void registerHistoryOperations(LocalCloud &cloud) {
    auto store = std::make_shared<HistoryStore>(cloud);
    const auto list = [store](const GraphQLCall &call) { return store->list(call); };
    cloud.dispatcher().registerOperation(QStringLiteral("ListHistories"), OperationPolicy{}, list);
    cloud.dispatcher().registerOperation(QStringLiteral("ListHistoryForDedupe"), OperationPolicy{},
                                         list);
    cloud.dispatcher().registerOperation(
        QStringLiteral("CreateHistory"), OperationPolicy{},
        [store](const GraphQLCall &call) { return store->create(call); });
    cloud.dispatcher().registerOperation(
        QStringLiteral("DeleteHistory"), OperationPolicy{},
        [store](const GraphQLCall &call) { return store->remove(call); });
}

}  // namespace localcloud
