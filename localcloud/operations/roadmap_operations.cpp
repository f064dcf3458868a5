#include "localcloud/operations/roadmap_operations.h"

#include "core/json_read.h"
#include "core/ordered_json.h"
#include "data/database/sqlite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

const QString kUnauthorized = QStringLiteral("Unauthorized");

const char *const kSchema = R"(
CREATE TABLE IF NOT EXISTS roadmap_records (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    owner TEXT NOT NULL,
    record TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS content_generation_jobs (
    id TEXT PRIMARY KEY,
    owner TEXT NOT NULL,
    roadmap_id TEXT NOT NULL,
    node_index INTEGER NOT NULL,
    polls INTEGER NOT NULL DEFAULT 0,
    failed INTEGER NOT NULL DEFAULT 0
);
)";

// The record fields in the order the cloud keeps them.
const QStringList kRecordFields = {
    u"id"_s, u"userId"_s, u"targetLanguage"_s, u"cefrLevel"_s, u"title"_s, u"description"_s,
    u"userContext"_s, u"challenges"_s, u"journeyMeaning"_s, u"nodes"_s, u"nextLevel"_s,
    u"totalStepsInLevel"_s, u"currentNodeIndex"_s, u"routeVersion"_s, u"fluencyScore"_s,
    u"totalNodesCompleted"_s, u"createdAt"_s, u"updatedAt"_s};

QString utcNowText() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

bool isAbsent(const QJsonValue &value) { return value.isNull() || value.isUndefined(); }

}  // namespace

// --- answers ---------------------------------------------------------------------------

RoadmapCloud::Answer RoadmapCloud::Answer::refused(QString message, QString errorType) {
    Answer answer;
    answer.errorMessage = std::move(message);
    answer.errorType = std::move(errorType);
    return answer;
}

RoadmapCloud::Answer RoadmapCloud::Answer::notAuthorized(const QString &field, bool isMutation) {
    return refused(u"Not Authorized to access "_s + field + u" on type " +
                       (isMutation ? u"Mutation"_s : u"Query"_s),
                   kUnauthorized);
}

// --- store -----------------------------------------------------------------------------

RoadmapCloud::RoadmapCloud(SqliteDatabase &db) : _db(db) { _db.execute(kSchema); }

std::optional<RoadmapCloud::StoredRecord> RoadmapCloud::findRecord(const QString &id) {
    SqliteStatement statement =
        _db.prepare("SELECT owner, record FROM roadmap_records WHERE id = ?1");
    statement.bind(1, id);
    if (!statement.step()) return std::nullopt;
    return StoredRecord{statement.text(0), JsonRead::parseObject(statement.text(1).toUtf8())};
}

void RoadmapCloud::storeRecord(const QString &owner, const QJsonObject &record) {
    SqliteStatement statement = _db.prepare(
        "INSERT INTO roadmap_records (id, owner, record) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(id) DO UPDATE SET record = excluded.record");
    statement.bind(1, record.value(u"id").toString())
        .bind(2, owner)
        .bind(3, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    statement.run();
}

QList<QJsonObject> RoadmapCloud::recordsOf(const QString &owner) {
    SqliteStatement statement =
        _db.prepare("SELECT record FROM roadmap_records WHERE owner = ?1 ORDER BY seq");
    statement.bind(1, owner);
    QList<QJsonObject> records;
    while (statement.step()) records.append(JsonRead::parseObject(statement.text(0).toUtf8()));
    return records;
}

QString RoadmapCloud::nextRoadmapId() {
    SqliteStatement statement = _db.prepare("SELECT COALESCE(MAX(seq), 0) + 1 FROM roadmap_records");
    statement.step();
    return u"roadmap-"_s + QString::number(statement.integer(0));
}

// The record as answered: the selected fields, with "nodes" as JSON text (twice when the
// test hook asks for it).
QJsonObject RoadmapCloud::project(const QJsonObject &record, const QStringList &selection) const {
    QJsonObject answer;
    for (const QString &field : selection) {
        QJsonValue value = record.value(field);
        if (value.isUndefined()) value = QJsonValue::Null;
        if (field == u"nodes" && value.isString() && _settings.nodesEncodedTwice) {
            value = OrderedJson(value.toString()).toJsonString();
        }
        answer.insert(field, value);
    }
    return answer;
}

// The fields of the innermost selection set of a document.
QStringList RoadmapCloud::selectionOf(const QString &document) {
    static const QRegularExpression innermost(QStringLiteral(R"(\{([^{}]*)\})"));
    QString selection;
    auto it = innermost.globalMatch(document);
    while (it.hasNext()) selection = it.next().captured(1);
    return selection.simplified().split(u' ', Qt::SkipEmptyParts);
}

// --- roadmap records -------------------------------------------------------------------

RoadmapCloud::Answer RoadmapCloud::createRoadmap(const Call &call) {
    const QJsonObject input = call.variables.value(u"input").toObject();
    const QJsonValue userId = input.value(u"userId");
    if (!isAbsent(userId) && userId.toString() != call.owner)
        return Answer::notAuthorized(u"createUserRoadmap"_s, true);
    if (!input.value(u"title").isString() || !input.value(u"description").isString())
        return Answer::refused(u"title and description are required"_s, u"BadRequest"_s);
    QJsonObject record;
    for (const QString &field : kRecordFields) record.insert(field, input.value(field));
    const QString now = utcNowText();
    record.insert(u"id"_s, nextRoadmapId());
    record.insert(u"userId"_s, call.owner);
    if (!input.value(u"routeVersion").isDouble()) record.insert(u"routeVersion"_s, 1);
    if (!input.value(u"createdAt").isString()) record.insert(u"createdAt"_s, now);
    if (!input.value(u"updatedAt").isString()) record.insert(u"updatedAt"_s, now);
    for (const QString &field : kRecordFields)
        if (record.value(field).isUndefined()) record.insert(field, QJsonValue::Null);
    storeRecord(call.owner, record);
    return {project(record, selectionOf(call.document))};
}

RoadmapCloud::Answer RoadmapCloud::updateRoadmap(const Call &call) {
    const QJsonObject input = call.variables.value(u"input").toObject();
    const auto stored = findRecord(input.value(u"id").toString());
    const QJsonValue userId = input.value(u"userId");
    if (stored && stored->owner != call.owner)
        return Answer::notAuthorized(u"updateUserRoadmap"_s, true);
    if (!isAbsent(userId) && userId.toString() != call.owner)
        return Answer::notAuthorized(u"updateUserRoadmap"_s, true);
    if (!stored) {
        return Answer::refused(u"The conditional request failed"_s,
                               u"DynamoDB:ConditionalCheckFailedException"_s);
    }
    QJsonObject record = stored->record;
    for (auto it = input.begin(); it != input.end(); ++it) {
        // Only the backend moves the route version.
        if (it.key() == u"id" || it.key() == u"routeVersion" || !kRecordFields.contains(it.key()))
            continue;
        record.insert(it.key(), it.value());
    }
    if (!input.value(u"updatedAt").isString()) record.insert(u"updatedAt"_s, utcNowText());
    storeRecord(call.owner, record);
    return {project(record, selectionOf(call.document))};
}

RoadmapCloud::Answer RoadmapCloud::deleteRoadmap(const Call &call) {
    const QString id = call.variables.value(u"input").toObject().value(u"id").toString();
    const auto stored = findRecord(id);
    if (stored && stored->owner != call.owner)
        return Answer::notAuthorized(u"deleteUserRoadmap"_s, true);
    if (!stored) {
        return Answer::refused(u"The conditional request failed"_s,
                               u"DynamoDB:ConditionalCheckFailedException"_s);
    }
    SqliteStatement statement = _db.prepare("DELETE FROM roadmap_records WHERE id = ?1");
    statement.bind(1, id);
    statement.run();
    return {project(stored->record, selectionOf(call.document))};
}

RoadmapCloud::Answer RoadmapCloud::getRoadmap(const Call &call) {
    const auto stored = findRecord(call.variables.value(u"id").toString());
    if (!stored) return {QJsonValue::Null};
    if (stored->owner != call.owner) return Answer::notAuthorized(u"getUserRoadmap"_s, false);
    return {project(stored->record, selectionOf(call.document))};
}

// Records are listed for their owner only; the document's "eq" filters and limit apply
// after that, filter first.
RoadmapCloud::Answer RoadmapCloud::listRoadmaps(const Call &call) {
    static const QRegularExpression eqFilter(
        QStringLiteral(R"((\w+)\s*:\s*\{\s*eq\s*:\s*\$(\w+)\s*\})"));
    static const QRegularExpression limitArgument(QStringLiteral(R"(limit\s*:\s*(\d+|\$\w+))"));
    QList<std::pair<QString, QJsonValue>> filters;
    auto it = eqFilter.globalMatch(call.document);
    while (it.hasNext()) {
        const auto match = it.next();
        filters.append({match.captured(1), call.variables.value(match.captured(2))});
    }
    qsizetype limit = 100;
    if (const auto match = limitArgument.match(call.document); match.hasMatch()) {
        const QString text = match.captured(1);
        limit = text.startsWith(u'$') ? call.variables.value(text.mid(1)).toInt(100) : text.toInt();
    }
    const QStringList selection = selectionOf(call.document);
    QJsonArray items;
    for (const QJsonObject &record : recordsOf(call.owner)) {
        if (items.size() >= limit) break;
        bool matches = true;
        for (const auto &[field, value] : filters)
            if (record.value(field) != value) matches = false;
        if (matches) items.append(project(record, selection));
    }
    return {QJsonObject{{u"items"_s, items}, {u"nextToken"_s, QJsonValue::Null}}};
}

// --- content-generation jobs -----------------------------------------------------------

QJsonObject RoadmapCloud::jobRecord(const QString &id, const QString &roadmapId, int nodeIndex,
                                    int polls, bool failed) const {
    const QString suffix = roadmapId + u'-' + QString::number(nodeIndex);
    const bool ready = !failed && polls >= _settings.pollsUntilReady;
    const QString contentStatus = failed ? u"FAILED"_s : ready ? u"READY"_s : u"GENERATING"_s;
    auto contentId = [&](const QString &kind) {
        return ready ? QJsonValue(kind + u'-' + suffix) : QJsonValue(QJsonValue::Null);
    };
    return QJsonObject{
        {u"id"_s, id},
        {u"status"_s, failed ? u"FAILED"_s : ready ? u"READY"_s : u"PENDING"_s},
        {u"scenarioStatus"_s, contentStatus},
        {u"scenarioContentId"_s, contentId(u"scenario"_s)},
        {u"listeningStatus"_s, contentStatus},
        {u"listeningContentId"_s, contentId(u"listening"_s)},
        {u"readingStatus"_s, contentStatus},
        {u"readingContentId"_s, contentId(u"reading"_s)},
        {u"failureCode"_s, failed ? QJsonValue(u"GENERATION_FAILED"_s) : QJsonValue()},
        {u"failureMessage"_s,
         failed ? QJsonValue(u"Content generation failed"_s) : QJsonValue()},
    };
}

RoadmapCloud::Answer RoadmapCloud::ensureNodeContent(const Call &call) {
    const QString roadmapId = call.variables.value(u"roadmapId").toString();
    const int nodeIndex = call.variables.value(u"nodeIndex").toInt(-1);
    const auto stored = findRecord(roadmapId);
    if (stored && stored->owner != call.owner)
        return Answer::notAuthorized(u"ensureRoadmapNodeContent"_s, true);
    if (!stored) return Answer::refused(u"Roadmap not found: "_s + roadmapId, u"NotFound"_s);
    if (nodeIndex < 0 || nodeIndex >= nodesOf(stored->record).size())
        return Answer::refused(u"Invalid nodeIndex: "_s + QString::number(nodeIndex), u"BadRequest"_s);

    const QString jobId = u"job-"_s + roadmapId + u'-' + QString::number(nodeIndex);
    const bool force = call.variables.value(u"forceRegenerate").toBool();
    SqliteStatement insert = _db.prepare(
        force ? "INSERT INTO content_generation_jobs (id, owner, roadmap_id, node_index, polls, "
                "failed) VALUES (?1, ?2, ?3, ?4, 0, ?5) ON CONFLICT(id) DO UPDATE SET polls = 0, "
                "failed = excluded.failed"
              : "INSERT INTO content_generation_jobs (id, owner, roadmap_id, node_index, polls, "
                "failed) VALUES (?1, ?2, ?3, ?4, 0, ?5) ON CONFLICT(id) DO NOTHING");
    insert.bind(1, jobId).bind(2, call.owner).bind(3, roadmapId).bind(4, nodeIndex).bind(
        5, _settings.failJobs);
    insert.run();
    return {loadJob(jobId, false)};
}

RoadmapCloud::Answer RoadmapCloud::getContentJob(const Call &call) {
    const QString jobId = call.variables.value(u"id").toString();
    SqliteStatement statement =
        _db.prepare("SELECT owner FROM content_generation_jobs WHERE id = ?1");
    statement.bind(1, jobId);
    if (!statement.step()) return {QJsonValue::Null};
    if (statement.text(0) != call.owner)
        return Answer::notAuthorized(u"getContentGenerationJob"_s, false);
    return {loadJob(jobId, true)};
}

// The job's state; a poll counts towards readiness and picks up the failure switch.
QJsonObject RoadmapCloud::loadJob(const QString &jobId, bool countPoll) {
    if (countPoll) {
        SqliteStatement poll = _db.prepare(
            "UPDATE content_generation_jobs SET polls = polls + 1, failed = MAX(failed, ?2) "
            "WHERE id = ?1 AND polls < ?3");
        poll.bind(1, jobId).bind(2, _settings.failJobs).bind(3, _settings.pollsUntilReady);
        poll.run();
    }
    SqliteStatement statement = _db.prepare(
        "SELECT roadmap_id, node_index, polls, failed FROM content_generation_jobs WHERE id = ?1");
    statement.bind(1, jobId);
    statement.step();
    return jobRecord(jobId, statement.text(0), static_cast<int>(statement.integer(1)),
                     static_cast<int>(statement.integer(2)), statement.integer(3) != 0);
}

// --- node and satellite progress -------------------------------------------------------

QJsonArray RoadmapCloud::nodesOf(const QJsonObject &record) {
    QJsonValue nodes = record.value(u"nodes");
    for (int pass = 0; pass < 2 && nodes.isString(); ++pass) {
        try {
            nodes = JsonRead::parseValue(nodes.toString().toUtf8());
        } catch (const FormatException &) {
            return {};
        }
    }
    return nodes.toArray();
}

RoadmapCloud::Answer RoadmapCloud::writeProgress(const Call &call, bool satellite) {
    const QString field = satellite ? u"updateRoadmapSatelliteState"_s
                                    : u"updateRoadmapNodeState"_s;
    const QJsonObject &v = call.variables;
    const QString roadmapId = v.value(u"roadmapId").toString();
    const auto stored = findRecord(roadmapId);
    if (stored && stored->owner != call.owner) return Answer::notAuthorized(field, true);
    if (!stored) return Answer::refused(u"Roadmap not found: "_s + roadmapId, u"NotFound"_s);

    QJsonObject record = stored->record;
    const qint64 routeVersion = record.value(u"routeVersion").toInteger(1);
    if (v.value(u"expectedRouteVersion").toInteger() != routeVersion) {
        return {QString::fromUtf8(OrderedJson::object({{u"routeVersionMismatch"_s, true},
                                                       {u"routeVersion"_s, routeVersion}})
                                      .toJsonText())};
    }
    QJsonArray nodes = nodesOf(record);
    const int nodeIndex = v.value(u"nodeIndex").toInt(-1);
    if (nodeIndex < 0 || nodeIndex >= nodes.size())
        return Answer::refused(u"Invalid nodeIndex: "_s + QString::number(nodeIndex), u"BadRequest"_s);
    QJsonObject node = nodes[nodeIndex].toObject();
    auto setIfGiven = [&v](QJsonObject &target, const QString &key, const QString &variable) {
        if (!isAbsent(v.value(variable))) target.insert(key, v.value(variable));
    };
    if (satellite) {
        QJsonArray satellites = node.value(u"satelliteSteps").toArray();
        const int satelliteIndex = v.value(u"satelliteIndex").toInt(-1);
        if (satelliteIndex < 0 || satelliteIndex >= satellites.size()) {
            return Answer::refused(u"Invalid satelliteIndex: "_s + QString::number(satelliteIndex),
                                   u"BadRequest"_s);
        }
        QJsonObject changed = satellites[satelliteIndex].toObject();
        setIfGiven(changed, u"status"_s, u"status"_s);
        setIfGiven(changed, u"generatedContentId"_s, u"generatedContentId"_s);
        setIfGiven(changed, u"completedAt"_s, u"completedAt"_s);
        satellites[satelliteIndex] = changed;
        node.insert(u"satelliteSteps"_s, satellites);
        setIfGiven(node, u"status"_s, u"nodeStatus"_s);
        setIfGiven(node, u"completedAt"_s, u"nodeCompletedAt"_s);
    } else {
        for (const QString &key : {u"status"_s, u"recallLatencyMs"_s, u"accuracy"_s,
                                   u"fluencyReadiness"_s, u"generatedContentId"_s,
                                   u"completedAt"_s})
            setIfGiven(node, key, key);
    }
    nodes[nodeIndex] = node;
    record.insert(u"nodes"_s,
                  QString::fromUtf8(QJsonDocument(nodes).toJson(QJsonDocument::Compact)));
    setIfGiven(record, u"currentNodeIndex"_s, u"currentNodeIndex"_s);
    setIfGiven(record, u"totalNodesCompleted"_s, u"totalNodesCompleted"_s);
    record.insert(u"updatedAt"_s, utcNowText());
    storeRecord(call.owner, record);
    return {QString::fromUtf8(OrderedJson::object({{u"routeVersionMismatch"_s, false},
                                                   {u"routeVersion"_s, routeVersion}})
                                  .toJsonText())};
}

// --- test hooks ------------------------------------------------------------------------

bool RoadmapCloud::setRouteVersion(const QString &roadmapId, qint64 routeVersion) {
    auto stored = findRecord(roadmapId);
    if (!stored) return false;
    stored->record.insert(u"routeVersion"_s, routeVersion);
    storeRecord(stored->owner, stored->record);
    return true;
}

// --- dispatch --------------------------------------------------------------------------

std::optional<RoadmapCloud::Answer> RoadmapCloud::handle(const QString &rootField,
                                                         const Call &call) {
    if (rootField == u"createUserRoadmap") return createRoadmap(call);
    if (rootField == u"updateUserRoadmap") return updateRoadmap(call);
    if (rootField == u"deleteUserRoadmap") return deleteRoadmap(call);
    if (rootField == u"getUserRoadmap") return getRoadmap(call);
    if (rootField == u"listUserRoadmaps") return listRoadmaps(call);
    if (rootField == u"ensureRoadmapNodeContent") return ensureNodeContent(call);
    if (rootField == u"getContentGenerationJob") return getContentJob(call);
    if (rootField == u"updateRoadmapNodeState") return writeProgress(call, false);
    if (rootField == u"updateRoadmapSatelliteState") return writeProgress(call, true);
    return std::nullopt;
}
