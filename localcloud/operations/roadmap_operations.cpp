/*
 * Keeps learners' roadmaps as JSON records and simulates the jobs that generate content for their
 * steps. The handlers share one RoadmapCloud: they find a record, compare its owner with the
 * caller, change a copy and store it whole, then answer the fields the document selects. Parsed
 * records are cached by id and checked against the stored text, and SQLite triggers keep language
 * and level in a side table. A content job stores little more than a poll count; its statuses are
 * worked out from scripts at each answer. The two free lookups let other operation groups ask for
 * a roadmap's traits or owner.
 */
#include "localcloud/operations/roadmap_operations.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "core/json_read.h"
#include "core/ordered_json.h"
#include "data/database/sqlite.h"
#include "domain/language_constants.h"
#include "localcloud/local_cloud.h"
#include "localcloud/operations/session_content.h"

using namespace Qt::StringLiterals;

namespace localcloud {
namespace {

// A record is stored whole as JSON text, with the owner in its own column so that access checks
// need not trust the record. seq fixes the listing order and its AUTOINCREMENT counter feeds new
// ids. A job row holds no statuses, only what is needed to compute them.
const char *const kRoadmapOperationsSchema = R"(
CREATE TABLE roadmap_records (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    owner TEXT NOT NULL,
    record TEXT NOT NULL
);
CREATE TABLE content_generation_jobs (
    id TEXT PRIMARY KEY,
    owner TEXT NOT NULL,
    roadmap_id TEXT NOT NULL,
    node_index INTEGER NOT NULL,
    polls INTEGER NOT NULL DEFAULT 0,
    failed INTEGER NOT NULL DEFAULT 0
);
)";

// Also asked for by checkRoadmapContentOwner, which skips its query when these tables were not
// created.
constexpr QStringView kSchemaName = u"roadmap_records_v1";

// The language and level of each roadmap whose record is JSON, kept beside the record by the
// database itself whoever writes it: content ids name their roadmap, and reading those two
// fields from the record copies and parses every step of it (milliseconds for a long roadmap,
// on the caller's thread) at each ask for a lesson or a session.
const char *const kRoadmapTraitsSchema = R"(
CREATE TABLE roadmap_traits (
    id TEXT PRIMARY KEY,
    language,
    level
);
INSERT INTO roadmap_traits (id, language, level)
    SELECT id, json_extract(record, '$.targetLanguage'), json_extract(record, '$.cefrLevel')
    FROM roadmap_records WHERE json_valid(record);
CREATE TRIGGER roadmap_traits_on_insert AFTER INSERT ON roadmap_records BEGIN
    INSERT OR REPLACE INTO roadmap_traits (id, language, level)
        SELECT NEW.id, json_extract(NEW.record, '$.targetLanguage'),
               json_extract(NEW.record, '$.cefrLevel')
        WHERE json_valid(NEW.record);
END;
CREATE TRIGGER roadmap_traits_on_update AFTER UPDATE OF id, record ON roadmap_records BEGIN
    DELETE FROM roadmap_traits WHERE id = OLD.id;
    INSERT OR REPLACE INTO roadmap_traits (id, language, level)
        SELECT NEW.id, json_extract(NEW.record, '$.targetLanguage'),
               json_extract(NEW.record, '$.cefrLevel')
        WHERE json_valid(NEW.record);
END;
CREATE TRIGGER roadmap_traits_on_delete AFTER DELETE ON roadmap_records BEGIN
    DELETE FROM roadmap_traits WHERE id = OLD.id;
END;
)";
// Also asked for by roadmapLanguageAndLevel before it queries the traits table.
constexpr QStringView kTraitsSchemaName = u"roadmap_traits_v1";

// The record fields in the order the cloud keeps them.
const QStringList kRecordFields = {u"id"_s,
                                   u"userId"_s,
                                   u"targetLanguage"_s,
                                   u"cefrLevel"_s,
                                   u"title"_s,
                                   u"description"_s,
                                   u"userContext"_s,
                                   u"challenges"_s,
                                   u"journeyMeaning"_s,
                                   u"nodes"_s,
                                   u"nextLevel"_s,
                                   u"totalStepsInLevel"_s,
                                   u"currentNodeIndex"_s,
                                   u"routeVersion"_s,
                                   u"fluencyScore"_s,
                                   u"totalNodesCompleted"_s,
                                   u"createdAt"_s,
                                   u"updatedAt"_s};

// Covers both a key that is missing and one sent as an explicit null.
bool isAbsent(const QJsonValue &value) { return value.isNull() || value.isUndefined(); }

OperationResult notAuthorized(const QString &field, bool isMutation) {
    return OperationResult::unauthorized(field, isMutation ? u"Mutation" : u"Query");
}

// The answer of a progress write: a JSON scalar, which travels as JSON text.
OperationResult writeAnswer(const QString &field, bool mismatch, qint64 routeVersion) {
    return OperationResult::ok(field, OrderedJson::object({{u"routeVersionMismatch"_s, mismatch},
                                                           {u"routeVersion"_s, routeVersion}})
                                          .toJsonString());
}

// AWSJSON: "nodes" must be null or JSON text.
bool hasValidNodes(const QJsonObject &input) {
    // A missing or null value passes, and so does text that parses. An array sent directly, not as
    // text, is refused.
    const QJsonValue nodes = input.value(u"nodes");
    if (isAbsent(nodes)) return true;
    if (!nodes.isString()) return false;
    try {
        (void)JsonRead::parseValue(nodes.toString().toUtf8());
        return true;
    } catch (const FormatException &) {
        return false;
    }
}

OperationResult invalidNodes() {
    return OperationResult::error(u"Variable 'nodes' has an invalid value"_s,
                                  kValidationErrorType.toString());
}

const QString kScriptedFailure = u"Content generation failed"_s;
// The order is that of the loop in jobRecord, where a later failing kind overwrites the failure
// code and message of an earlier one.
const QStringList kContentKinds = {u"scenario"_s, u"listening"_s, u"reading"_s};

// A job is finished only when this holds for all its kinds; any other status text counts as still
// running.
bool isFinal(const QString &status) { return status == u"READY" || status == u"FAILED"; }

// The answer of an update or delete whose id has no record. A record of another owner is answered
// as unauthorized instead.
OperationResult conditionFailedRoadmapOperations() {
    return OperationResult::error(u"The conditional request failed"_s,
                                  u"DynamoDB:ConditionalCheckFailedException"_s);
}

// The records and jobs of the group, over the stand-in's one SQLite file.
class RoadmapCloud final {
public:
    struct Settings {
        // The statuses each kind of content passes through, one per poll of its job; the
        // last one stays.
        QHash<QString, QStringList> scripts = defaultScripts();
        // The job's message when a kind of content fails by its script.
        std::optional<QString> failureMessage = kScriptedFailure;
        // Copied into a job when it is created or regenerated, and also merged into a running job
        // at each poll, so switching it on fails existing jobs too.
        bool failJobs = false;
        bool nodesEncodedTwice = false;
    };

    // A real job's pace: the scenario is written first, the reading next, and the listening,
    // which needs its audio, last.
    static QHash<QString, QStringList> defaultScripts() {
        return {{u"scenario"_s, {u"GENERATING"_s, u"GENERATING"_s, u"READY"_s}},
                {u"reading"_s, {u"PENDING"_s, u"GENERATING"_s, u"READY"_s}},
                {u"listening"_s, {u"PENDING"_s, u"GENERATING"_s, u"GENERATING"_s, u"READY"_s}}};
    }

    // The database is held by reference and must outlive this object. The time comes in as a
    // function, so records carry the cloud's clock and not the system's.
    RoadmapCloud(SqliteDatabase &db, std::function<QString()> utcNowText)
        : _db(db), _utcNowText(std::move(utcNowText)) {}

    OperationResult createRoadmap(const GraphQLCall &call);
    OperationResult updateRoadmap(const GraphQLCall &call);
    OperationResult deleteRoadmap(const GraphQLCall &call);
    OperationResult getRoadmap(const GraphQLCall &call);
    OperationResult listRoadmaps(const GraphQLCall &call);
    OperationResult ensureNodeContent(const GraphQLCall &call);
    OperationResult getContentJob(const GraphQLCall &call);
    OperationResult writeProgress(const GraphQLCall &call, bool satellite);

    [[nodiscard]] Settings &settings() { return _settings; }
    bool setRouteVersion(const QString &roadmapId, qint64 routeVersion);

private:
    struct StoredRecord {
        QString owner;
        QJsonObject record;
    };
    // A record as parsed from its stored text, and the number of its steps once asked.
    struct ParsedRecord {
        QString text;
        QJsonObject record;
        std::optional<qsizetype> stepCount;
    };

    std::optional<StoredRecord> findRecord(const QString &id);
    // The reference points into the cache and holds only until the cache next changes; callers
    // copy what they need at once.
    ParsedRecord &parsed(const QString &id, const QString &text);
    qsizetype stepCountOf(const QString &id);
    void storeRecord(const QString &owner, const QJsonObject &record);
    QList<QJsonObject> recordsOf(const QString &owner);
    QString nextRoadmapId();
    QJsonObject loadJob(const QString &jobId, bool countPoll);
    [[nodiscard]] QJsonObject jobRecord(const QString &id, const QString &roadmapId, int nodeIndex,
                                        int polls, bool failed);
    [[nodiscard]] QJsonObject project(const QJsonObject &record,
                                      const QStringList &selection) const;
    [[nodiscard]] static QStringList selectionOf(const QString &document);
    [[nodiscard]] static QJsonArray nodesOf(const QJsonObject &record);

    SqliteDatabase &_db;
    std::function<QString()> _utcNowText;
    Settings _settings;
    // Records by id with the text each was parsed from: a roadmap of a few hundred steps takes
    // milliseconds to parse, and the stand-in answers on its caller's thread. An entry serves
    // only while the stored text is still the same, whoever wrote it.
    QHash<QString, ParsedRecord> _parsed;
};

// --- store -----------------------------------------------------------------------------

std::optional<RoadmapCloud::StoredRecord> RoadmapCloud::findRecord(const QString &id) {
    // The result is a copy of the cached record, so a caller may change it freely, and it stays
    // valid when the cache is cleared or the entry is replaced. Access is not checked here: each
    // caller compares the owner itself.
    SqliteStatement statement =
        _db.prepare("SELECT owner, record FROM roadmap_records WHERE id = ?1");
    statement.bind(1, id);
    if (!statement.step()) return std::nullopt;
    return StoredRecord{statement.text(0), parsed(id, statement.text(1)).record};
}

// Returns the cached record if it was parsed from this very text, otherwise parses and replaces
// it. Comparing the whole text is what makes the cache correct when something else writes the
// table.
RoadmapCloud::ParsedRecord &RoadmapCloud::parsed(const QString &id, const QString &text) {
    constexpr qsizetype kKept = 32;
    auto found = _parsed.find(id);
    if (found != _parsed.end() && found->text == text) return *found;
    // Parsed first: a record that does not parse leaves nothing behind.
    ParsedRecord record{text, JsonRead::parseObject(text.toUtf8()), std::nullopt};
    // A new id arriving when 32 or more records are held empties the cache first. Replacing the
    // entry of a known id does not add one, so it clears nothing.
    if (found == _parsed.end() && _parsed.size() >= kKept) _parsed.clear();
    return _parsed.insert(id, std::move(record)).value();
}

// The steps of a stored record; 0 when there is none.
qsizetype RoadmapCloud::stepCountOf(const QString &id) {
    // A cached entry is used here without comparing its text to the table, so the caller should
    // have read the record through findRecord just before, as ensureNodeContent does.
    auto found = _parsed.find(id);
    if (found == _parsed.end()) {
        // Not read yet: reading it keeps it.
        if (!findRecord(id)) return 0;
        // Looked up again because findRecord may have inserted into the hash, which invalidates
        // the earlier iterator.
        found = _parsed.find(id);
    }
    // Counted once per cached text, since nodesOf has to parse the nodes. A changed record gets a
    // new entry without a count, so the number cannot go stale.
    if (!found->stepCount) found->stepCount = nodesOf(found->record).size();
    return *found->stepCount;
}

// Inserts a record or replaces the text of an existing one. On a conflict neither owner nor seq
// changes, so the owner argument matters only for a new id, and an updated roadmap keeps its place
// in listings. The triggers refresh the traits in either case.
void RoadmapCloud::storeRecord(const QString &owner, const QJsonObject &record) {
    SqliteStatement statement = _db.prepare(
        "INSERT INTO roadmap_records (id, owner, record) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(id) DO UPDATE SET record = excluded.record");
    const QString id = record.value(u"id").toString();
    const QString text = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
    statement.bind(1, id).bind(2, owner).bind(3, text);
    statement.run();
    // Done after the write and with exactly the text written, so the next read finds equal text
    // and skips parsing. The empty step count makes it be counted anew, as the nodes may have
    // changed.
    _parsed.insert(id, ParsedRecord{text, record, std::nullopt});
}

QList<QJsonObject> RoadmapCloud::recordsOf(const QString &owner) {
    // Ordered by seq, which is the order of creation; later updates do not move a record.
    SqliteStatement statement =
        _db.prepare("SELECT id, record FROM roadmap_records WHERE owner = ?1 ORDER BY seq");
    statement.bind(1, owner);
    QList<QJsonObject> records;
    while (statement.step()) records.append(parsed(statement.text(0), statement.text(1)).record);
    return records;
}

// Ids are never reused, so a client holding a deleted roadmap's id cannot reach a new one.
QString RoadmapCloud::nextRoadmapId() {
    // sqlite_sequence remembers the highest seq ever used, even after its row is deleted. If
    // roadmap-1 to roadmap-3 are created and roadmap-3 is then deleted, the counter is still 3 and
    // the next id is roadmap-4, where MAX(seq) + 1 would give 3 again. The table has no entry
    // before the first insert, hence the 0.
    SqliteStatement statement = _db.prepare(
        "SELECT COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'roadmap_records'), 0) + 1");
    statement.step();
    return u"roadmap-"_s + QString::number(statement.integer(0));
}

// The record as answered: the selected fields, with "nodes" as JSON text (twice when the
// test hook asks for it).
QJsonObject RoadmapCloud::project(const QJsonObject &record, const QStringList &selection) const {
    QJsonObject answer;
    for (const QString &field : selection) {
        QJsonValue value = record.value(field);
        // A selected field the record lacks is answered as null, so the key is present for each
        // selected name.
        if (value.isUndefined()) value = QJsonValue::Null;
        // Encoding the text once more turns it into a JSON string literal, so a client's first
        // decoding yields text and not a list. Null nodes are left as they are.
        if (field == u"nodes" && value.isString() && _settings.nodesEncodedTwice) {
            value = OrderedJson(value.toString()).toJsonString();
        }
        answer.insert(field, value);
    }
    return answer;
}

// The fields of the innermost selection set of a document.
QStringList RoadmapCloud::selectionOf(const QString &document) {
    // Matches brace groups with no braces inside and keeps the last one. In "mutation {
    // createUserRoadmap(input: $input) { id title } }" only "{ id title }" qualifies, giving id
    // and title. In a list query a filter such as "{ eq: $level }" matches too, but the fields
    // under items come later and win. Names are split at white space, so aliases and arguments are
    // not understood.
    static const QRegularExpression innermost(QStringLiteral(R"(\{([^{}]*)\})"));
    QString selection;
    auto it = innermost.globalMatch(document);
    while (it.hasNext()) selection = it.next().captured(1);
    return selection.simplified().split(u' ', Qt::SkipEmptyParts);
}

// --- roadmap records -------------------------------------------------------------------

OperationResult RoadmapCloud::createRoadmap(const GraphQLCall &call) {
    // A missing or malformed input reads as an empty object and is then stopped by the title
    // check.
    const QJsonObject input = call.variables.value(u"input").toObject();
    const QJsonValue userId = input.value(u"userId");
    // A userId may be left out, but one that differs from the caller is refused and not silently
    // replaced.
    if (!isAbsent(userId) && userId.toString() != call.identity->sub)
        return notAuthorized(u"createUserRoadmap"_s, true);
    if (!input.value(u"title").isString() || !input.value(u"description").isString())
        return OperationResult::error(u"title and description are required"_s,
                                      kValidationErrorType.toString());
    if (!hasValidNodes(input)) return invalidNodes();
    QJsonObject record;
    // Copying by the list of known fields drops other keys of the input. Inserting an undefined
    // value adds no key, so fields the caller left out are still missing after this loop.
    for (const QString &field : kRecordFields) record.insert(field, input.value(field));
    const QString now = _utcNowText();
    // Must follow the copy, so that an id or userId in the input is overwritten by the generated
    // id and the caller.
    record.insert(u"id"_s, nextRoadmapId());
    record.insert(u"userId"_s, call.identity->sub);
    // A record starts at route version 1 unless the input brings a number. writeProgress compares
    // against this value.
    if (!input.value(u"routeVersion").isDouble()) record.insert(u"routeVersion"_s, 1);
    if (!input.value(u"createdAt").isString()) record.insert(u"createdAt"_s, now);
    if (!input.value(u"updatedAt").isString()) record.insert(u"updatedAt"_s, now);
    // Fills the gaps the copy left, so a stored record has all the known fields, with null for
    // those not given.
    for (const QString &field : kRecordFields)
        if (record.value(field).isUndefined()) record.insert(field, QJsonValue::Null);
    storeRecord(call.identity->sub, record);
    return OperationResult::ok(u"createUserRoadmap"_s, project(record, selectionOf(call.document)));
}

OperationResult RoadmapCloud::updateRoadmap(const GraphQLCall &call) {
    const QJsonObject input = call.variables.value(u"input").toObject();
    const auto stored = findRecord(input.value(u"id").toString());
    const QJsonValue userId = input.value(u"userId");
    // Ownership is settled before the missing record and the nodes are reported, so a caller
    // learns nothing about the content of someone else's roadmap.
    if (stored && stored->owner != call.identity->sub)
        return notAuthorized(u"updateUserRoadmap"_s, true);
    if (!isAbsent(userId) && userId.toString() != call.identity->sub)
        return notAuthorized(u"updateUserRoadmap"_s, true);
    if (!stored) return conditionFailedRoadmapOperations();
    if (!hasValidNodes(input)) return invalidNodes();
    // A partial update: keys the input leaves out keep their stored value, while a key sent as
    // null overwrites it with null. This differs from writeProgress, where null means no change.
    QJsonObject record = stored->record;
    for (auto it = input.begin(); it != input.end(); ++it) {
        // Only the backend moves the route version.
        if (it.key() == u"id" || it.key() == u"routeVersion" || !kRecordFields.contains(it.key()))
            continue;
        record.insert(it.key(), it.value());
    }
    // A text sent by the client wins; when the key is missing, null or of another type, the clock
    // supplies the time.
    if (!input.value(u"updatedAt").isString()) record.insert(u"updatedAt"_s, _utcNowText());
    storeRecord(call.identity->sub, record);
    return OperationResult::ok(u"updateUserRoadmap"_s, project(record, selectionOf(call.document)));
}

OperationResult RoadmapCloud::deleteRoadmap(const GraphQLCall &call) {
    const QString id = call.variables.value(u"input").toObject().value(u"id").toString();
    // Read before the deletion, because the answer shows the fields of the record that is gone.
    const auto stored = findRecord(id);
    if (stored && stored->owner != call.identity->sub)
        return notAuthorized(u"deleteUserRoadmap"_s, true);
    if (!stored) return conditionFailedRoadmapOperations();
    SqliteStatement statement = _db.prepare("DELETE FROM roadmap_records WHERE id = ?1");
    statement.bind(1, id);
    statement.run();
    // Frees the cached copy and keeps stepCountOf, which trusts the cache, from counting steps of
    // a deleted roadmap.
    _parsed.remove(id);
    return OperationResult::ok(u"deleteUserRoadmap"_s,
                               project(stored->record, selectionOf(call.document)));
}

OperationResult RoadmapCloud::getRoadmap(const GraphQLCall &call) {
    const auto stored = findRecord(call.variables.value(u"id").toString());
    // An unknown id is a successful answer with null, not an error as in an update or delete.
    if (!stored) return OperationResult::ok(u"getUserRoadmap"_s, QJsonValue::Null);
    if (stored->owner != call.identity->sub) return notAuthorized(u"getUserRoadmap"_s, false);
    return OperationResult::ok(u"getUserRoadmap"_s,
                               project(stored->record, selectionOf(call.document)));
}

// Records are listed for their owner only; the document's "eq" filters and limit apply
// after that, filter first.
OperationResult RoadmapCloud::listRoadmaps(const GraphQLCall &call) {
    // Reads the filters from the document's text: "targetLanguage: { eq: $lang }" yields the field
    // targetLanguage and the value of the variable lang. Only this form with a variable is
    // recognised; a literal value or another operator adds no filter.
    static const QRegularExpression eqFilter(
        QStringLiteral(R"((\w+)\s*:\s*\{\s*eq\s*:\s*\$(\w+)\s*\})"));
    static const QRegularExpression limitArgument(QStringLiteral(R"(limit\s*:\s*(\d+|\$\w+))"));
    QList<std::pair<QString, QJsonValue>> filters;
    auto it = eqFilter.globalMatch(call.document);
    while (it.hasNext()) {
        const auto match = it.next();
        filters.append({match.captured(1), call.variables.value(match.captured(2))});
    }
    // "limit: 20" gives 20 and "limit: $limit" the variable's value, with 100 when the argument is
    // missing or the variable is not a whole number. A declaration such as "$limit: Int" does not
    // match, since neither digits nor a dollar sign follow the colon.
    qsizetype limit = 100;
    if (const auto match = limitArgument.match(call.document); match.hasMatch()) {
        const QString text = match.captured(1);
        limit = text.startsWith(u'$') ? call.variables.value(text.mid(1)).toInt(100) : text.toInt();
    }
    const QStringList selection = selectionOf(call.document);
    QJsonArray items;
    for (const QJsonObject &record : recordsOf(call.identity->sub)) {
        // Counts the records accepted so far, so those the filters reject do not use up the limit.
        if (items.size() >= limit) break;
        bool matches = true;
        // All filters must hold, and values are compared as JSON, so the text "5" does not equal
        // the number 5.
        for (const auto &[field, value] : filters)
            if (record.value(field) != value) matches = false;
        if (matches) items.append(project(record, selection));
    }
    return OperationResult::ok(
        u"listUserRoadmaps"_s,
        QJsonObject{{u"items"_s, items}, {u"nextToken"_s, QJsonValue::Null}});
}

// --- content-generation jobs -----------------------------------------------------------

// The job after `polls` polls: each kind of content at its point of the script; a kind the
// roadmap's language has no sessions for fails. A ready kind names its content, which the
// scenario, listening and reading operations serve from the corpus in the roadmap's language
// and level.
QJsonObject RoadmapCloud::jobRecord(const QString &id, const QString &roadmapId, int nodeIndex,
                                    int polls, bool failed) {
    // The language is read at each answer, so a job follows a later change of the roadmap. Job
    // rows stay when their roadmap is deleted, and then the language is empty.
    const auto stored = findRecord(roadmapId);
    const QString language =
        stored ? stored->record.value(u"targetLanguage").toString() : QString();
    const bool sessions = SessionContent::hasSessionsIn(language);

    QJsonObject job{{u"id"_s, id}};
    QStringList statuses;
    std::optional<QString> failureCode;
    std::optional<QString> failureMessage;
    for (const QString &kind : kContentKinds) {
        QString status;
        // A failed job overrides the scripts: all kinds read FAILED, with the fixed message and
        // not the one set for scripted failures.
        if (failed) {
            status = u"FAILED"_s;
            failureCode = u"GENERATION_FAILED"_s;
            failureMessage = kScriptedFailure;
        } else if (kind != u"scenario" && !sessions) {
            // The missing language shows only from the first poll on, so the job first looks like
            // one that has just been queued. The scenario is not affected and follows its script.
            status = polls == 0 ? u"PENDING"_s : u"FAILED"_s;
            if (polls > 0) {
                failureCode = u"CONTENT_UNAVAILABLE"_s;
                const std::optional<Language> named = LanguageConstants::getByCode(language);
                failureMessage = u"Listening and reading sessions are not available in "_s +
                                 (named ? named->name : language) + u" yet.";
            }
        } else {
            const QStringList script = _settings.scripts.value(kind, {u"READY"_s});
            // The poll count is the index into the script, held at the last entry. For PENDING,
            // GENERATING, GENERATING, READY, zero polls give PENDING, two give GENERATING, and
            // three or more give READY. An empty script would ask for index -1 and fall back to
            // READY.
            status = script.value(std::min<qsizetype>(polls, script.size() - 1), u"READY"_s);
            if (status == u"FAILED") {
                failureCode = u"GENERATION_FAILED"_s;
                failureMessage = _settings.failureMessage;
            }
        }
        statuses.append(status);
        // Content ids join kind, roadmap and step, such as reading-roadmap-3-0.
        // checkRoadmapContentOwner takes this form apart again, so the two must change together.
        // Until a kind is READY its content id is null.
        job.insert(kind + u"Status", status);
        job.insert(kind + u"ContentId",
                   status == u"READY"
                       ? QJsonValue(kind + u'-' + roadmapId + u'-' + QString::number(nodeIndex))
                       : QJsonValue(QJsonValue::Null));
    }

    // One kind still running keeps the whole job running, even if others have failed. With the
    // default scripts, two polls leave only the listening unfinished, so the job is GENERATING,
    // and the third makes it READY. In a language without sessions the first poll fails two kinds,
    // and the second, which readies the scenario, ends the job as PARTIAL.
    QString overall;
    if (!std::all_of(statuses.cbegin(), statuses.cend(), isFinal))
        overall = polls == 0 ? u"PENDING"_s : u"GENERATING"_s;
    else if (statuses.count(u"READY"_s) == statuses.size())
        overall = u"READY"_s;
    else if (statuses.count(u"FAILED"_s) == statuses.size())
        overall = u"FAILED"_s;
    else
        overall = u"PARTIAL"_s;
    job.insert(u"status"_s, overall);
    // Failures are reported as soon as a kind has failed, also while the overall status is still
    // GENERATING. Without a failure both keys are present as null.
    job.insert(u"failureCode"_s, failureCode ? QJsonValue(*failureCode) : QJsonValue());
    job.insert(u"failureMessage"_s, failureMessage ? QJsonValue(*failureMessage) : QJsonValue());
    return job;
}

OperationResult RoadmapCloud::ensureNodeContent(const GraphQLCall &call) {
    const QString roadmapId = call.variables.value(u"roadmapId").toString();
    // A missing or non-numeric index becomes -1 and is refused by the range check below.
    const int nodeIndex = call.variables.value(u"nodeIndex").toInt(-1);
    const auto stored = findRecord(roadmapId);
    if (stored && stored->owner != call.identity->sub)
        return notAuthorized(u"ensureRoadmapNodeContent"_s, true);
    if (!stored) return OperationResult::error(u"Roadmap not found: "_s + roadmapId, u"NotFound"_s);
    // Relies on findRecord above having refreshed the cached record that stepCountOf reads.
    if (nodeIndex < 0 || nodeIndex >= stepCountOf(roadmapId))
        return OperationResult::error(u"Invalid nodeIndex: "_s + QString::number(nodeIndex),
                                      kValidationErrorType.toString());

    // The id follows from roadmap and step, for example job-roadmap-3-0, so a step has at most one
    // job and asking again finds it.
    const QString jobId = u"job-"_s + roadmapId + u'-' + QString::number(nodeIndex);
    const bool force = call.variables.value(u"forceRegenerate").toBool();
    // Asking again normally leaves the existing job with its poll count and failure mark, so
    // repeated calls are harmless. Forcing sets the count back to 0 and takes the current failure
    // switch, which is also the only way here to clear a failed job.
    SqliteStatement insert = _db.prepare(
        force ? "INSERT INTO content_generation_jobs (id, owner, roadmap_id, node_index, polls, "
                "failed) VALUES (?1, ?2, ?3, ?4, 0, ?5) ON CONFLICT(id) DO UPDATE SET polls = 0, "
                "failed = excluded.failed"
              : "INSERT INTO content_generation_jobs (id, owner, roadmap_id, node_index, polls, "
                "failed) VALUES (?1, ?2, ?3, ?4, 0, ?5) ON CONFLICT(id) DO NOTHING");
    insert.bind(1, jobId)
        .bind(2, call.identity->sub)
        .bind(3, roadmapId)
        .bind(4, nodeIndex)
        .bind(5, _settings.failJobs);
    insert.run();
    // Reading the job without counting a poll lets a new job be answered at the start of its
    // scripts.
    return OperationResult::ok(u"ensureRoadmapNodeContent"_s, loadJob(jobId, false));
}

OperationResult RoadmapCloud::getContentJob(const GraphQLCall &call) {
    const QString jobId = call.variables.value(u"id").toString();
    // The owner is checked before loadJob counts the poll, so another caller's request cannot move
    // the job forward.
    SqliteStatement statement =
        _db.prepare("SELECT owner FROM content_generation_jobs WHERE id = ?1");
    statement.bind(1, jobId);
    if (!statement.step())
        return OperationResult::ok(u"getContentGenerationJob"_s, QJsonValue::Null);
    if (statement.text(0) != call.identity->sub)
        return notAuthorized(u"getContentGenerationJob"_s, false);
    return OperationResult::ok(u"getContentGenerationJob"_s, loadJob(jobId, true));
}

// The job's state; a poll counts towards readiness and picks up the failure switch.
QJsonObject RoadmapCloud::loadJob(const QString &jobId, bool countPoll) {
    // The count stops at 1000, which is enough for the longest script pollsUntilReady can make:
    // 1000 times GENERATING with READY at index 1000. MAX keeps a failure once it is set, even
    // after the switch is turned off.
    if (countPoll) {
        SqliteStatement poll = _db.prepare(
            "UPDATE content_generation_jobs SET polls = MIN(polls + 1, 1000), "
            "failed = MAX(failed, ?2) WHERE id = ?1");
        poll.bind(1, jobId).bind(2, _settings.failJobs);
        poll.run();
    }
    SqliteStatement statement = _db.prepare(
        "SELECT roadmap_id, node_index, polls, failed FROM content_generation_jobs WHERE id = ?1");
    statement.bind(1, jobId);
    // The row must exist: ensureNodeContent has just inserted or found it, and getContentJob has
    // just read its owner.
    statement.step();
    return jobRecord(jobId, statement.text(0), static_cast<int>(statement.integer(1)),
                     static_cast<int>(statement.integer(2)), statement.integer(3) != 0);
}

// --- node and satellite progress -------------------------------------------------------

QJsonArray RoadmapCloud::nodesOf(const QJsonObject &record) {
    // Nodes may be a list, text holding a list, or text holding such text, so up to two decodings
    // are tried. Text that does not parse, or a result that is not a list, counts as no steps.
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

// Serves both progress mutations; the flag selects whether the step itself or one of its
// satellites receives the new state. The checks run in the order owner, existence, route version,
// then indexes, and nothing is stored unless all pass.
OperationResult RoadmapCloud::writeProgress(const GraphQLCall &call, bool satellite) {
    const QString field =
        satellite ? u"updateRoadmapSatelliteState"_s : u"updateRoadmapNodeState"_s;
    const QJsonObject &v = call.variables;
    const QString roadmapId = v.value(u"roadmapId").toString();
    const auto stored = findRecord(roadmapId);
    if (stored && stored->owner != call.identity->sub) return notAuthorized(field, true);
    if (!stored) return OperationResult::error(u"Roadmap not found: "_s + roadmapId, u"NotFound"_s);

    QJsonObject record = stored->record;
    const qint64 routeVersion = record.value(u"routeVersion").toInteger(1);
    // A write made against an outdated route is answered successfully with the mismatch flag and
    // the current version, and changes nothing, so the client can reload and retry. A missing
    // expected version reads as 0 and therefore does not match a record at version 1.
    if (v.value(u"expectedRouteVersion").toInteger() != routeVersion) {
        return writeAnswer(field, true, routeVersion);
    }
    QJsonArray nodes = nodesOf(record);
    const int nodeIndex = v.value(u"nodeIndex").toInt(-1);
    if (nodeIndex < 0 || nodeIndex >= nodes.size())
        return OperationResult::error(u"Invalid nodeIndex: "_s + QString::number(nodeIndex),
                                      kValidationErrorType.toString());
    // Qt's JSON values are copies, so a change to the step has to be put back into the list, the
    // list into the record, and the record into the store, as the lines below do.
    QJsonObject node = nodes[nodeIndex].toObject();
    auto setIfGiven = [&v](QJsonObject &target, const QString &key, const QString &variable) {
        // Null or missing leaves the stored value alone, so a progress write cannot clear a field.
        if (!isAbsent(v.value(variable))) target.insert(key, v.value(variable));
    };
    if (satellite) {
        QJsonArray satellites = node.value(u"satelliteSteps").toArray();
        // The index counts within the chosen step's satelliteSteps; a step without any refuses
        // every index.
        const int satelliteIndex = v.value(u"satelliteIndex").toInt(-1);
        if (satelliteIndex < 0 || satelliteIndex >= satellites.size()) {
            return OperationResult::error(
                u"Invalid satelliteIndex: "_s + QString::number(satelliteIndex),
                kValidationErrorType.toString());
        }
        QJsonObject changed = satellites[satelliteIndex].toObject();
        setIfGiven(changed, u"status"_s, u"status"_s);
        setIfGiven(changed, u"generatedContentId"_s, u"generatedContentId"_s);
        setIfGiven(changed, u"completedAt"_s, u"completedAt"_s);
        satellites[satelliteIndex] = changed;
        node.insert(u"satelliteSteps"_s, satellites);
        // In a satellite write, status and completedAt belong to the satellite, so the parent
        // step's values come under separate variable names.
        setIfGiven(node, u"status"_s, u"nodeStatus"_s);
        setIfGiven(node, u"completedAt"_s, u"nodeCompletedAt"_s);
    } else {
        for (const QString &key :
             {u"status"_s, u"recallLatencyMs"_s, u"accuracy"_s, u"fluencyReadiness"_s,
              u"generatedContentId"_s, u"completedAt"_s})
            setIfGiven(node, key, key);
    }
    nodes[nodeIndex] = node;
    // Stored as text encoded once, also when the nodes arrived as text encoded twice.
    record.insert(u"nodes"_s,
                  QString::fromUtf8(QJsonDocument(nodes).toJson(QJsonDocument::Compact)));
    setIfGiven(record, u"currentNodeIndex"_s, u"currentNodeIndex"_s);
    setIfGiven(record, u"totalNodesCompleted"_s, u"totalNodesCompleted"_s);
    record.insert(u"updatedAt"_s, _utcNowText());
    storeRecord(call.identity->sub, record);
    // The version is unchanged by the write, so a client can send several progress updates with
    // the same expected version.
    return writeAnswer(field, false, routeVersion);
}

// --- test hooks ------------------------------------------------------------------------

bool RoadmapCloud::setRouteVersion(const QString &roadmapId, qint64 routeVersion) {
    // Stores under the record's own owner, since a hook has no caller. It returns false for an
    // unknown roadmap and then writes nothing.
    auto stored = findRecord(roadmapId);
    if (!stored) return false;
    stored->record.insert(u"routeVersion"_s, routeVersion);
    storeRecord(stored->owner, stored->record);
    return true;
}

}  // namespace

// Reads the small table the triggers maintain, without parsing the record. It returns nothing when
// the tables were not created, the roadmap does not exist, or its record was not valid JSON.
std::optional<RoadmapLanguageAndLevel> roadmapLanguageAndLevel(CloudStore &store,
                                                               const QString &roadmapId) {
    if (!store.hasSchema(kTraitsSchemaName)) return std::nullopt;
    SqliteStatement select =
        store.database().prepare("SELECT language, level FROM roadmap_traits WHERE id = ?1");
    select.bind(1, roadmapId);
    if (!select.step()) return std::nullopt;
    return RoadmapLanguageAndLevel{select.text(0), select.text(1)};
}

void checkRoadmapContentOwner(CloudStore &store, const QString &contentId, const GraphQLCall &call,
                              QStringView field) {
    // The middle group is greedy and only the last number is split off, so listening-roadmap-3-0
    // yields roadmap-3 even though the roadmap id itself contains a dash and digits.
    static const QRegularExpression kJobContentId(
        QStringLiteral(R"(^(?:scenario|listening|reading)-(.+)-\d+$)"));
    const QRegularExpressionMatch match = kJobContentId.match(contentId);
    // This check refuses only what it can tie to another owner. Ids of a different form and ids of
    // roadmaps that do not exist pass, so callers must not take a return as proof that the roadmap
    // exists.
    if (!match.hasMatch() || !store.hasSchema(kSchemaName)) return;
    SqliteStatement statement =
        store.database().prepare("SELECT owner FROM roadmap_records WHERE id = ?1");
    statement.bind(1, match.captured(1));
    if (!statement.step()) return;
    // A call without an identity is refused as soon as the id names an existing roadmap.
    if (!call.identity || statement.text(0) != call.identity->sub)
        throw OperationFailure::unauthorized(field, u"Query");
}

// --- registration ----------------------------------------------------------------------

void registerRoadmapOperations(LocalCloud &cloud) {
    cloud.store().ensureSchema(kSchemaName, kRoadmapOperationsSchema);
    // Has to follow the records schema, because it copies traits out of roadmap_records and
    // attaches its triggers to that table.
    cloud.store().ensureSchema(kTraitsSchemaName, kRoadmapTraitsSchema);
    // One object is shared by the handlers and hooks, so a setting changed by a hook applies to
    // the next call and all see the same cache. Shared ownership keeps it alive after this
    // function returns.
    auto roadmaps = std::make_shared<RoadmapCloud>(
        cloud.store().database(), [&cloud] { return cloud.clock().now().toUtcSecondsText(); });
    using Handler = OperationResult (RoadmapCloud::*)(const GraphQLCall &);
    // The three list operations need no handlers of their own, because listRoadmaps takes its
    // filters and limit from the document that was sent.
    const std::pair<QString, Handler> operations[] = {
        {u"CreateRoadmap"_s, &RoadmapCloud::createRoadmap},
        {u"UpdateRoadmap"_s, &RoadmapCloud::updateRoadmap},
        {u"DeleteRoadmap"_s, &RoadmapCloud::deleteRoadmap},
        {u"GetRoadmap"_s, &RoadmapCloud::getRoadmap},
        {u"ListRoadmaps"_s, &RoadmapCloud::listRoadmaps},
        {u"ListUserRoadmaps"_s, &RoadmapCloud::listRoadmaps},
        {u"ListRoadmapsByLevel"_s, &RoadmapCloud::listRoadmaps},
        {u"EnsureRoadmapNodeContent"_s, &RoadmapCloud::ensureNodeContent},
        {u"GetContentGenerationJob"_s, &RoadmapCloud::getContentJob},
    };
    for (const auto &[name, handler] : operations) {
        cloud.dispatcher().registerOperation(
            name, {},
            [roadmaps, handler](const GraphQLCall &call) { return ((*roadmaps).*handler)(call); });
    }
    cloud.dispatcher().registerOperation(
        u"UpdateNodeState"_s, {},
        [roadmaps](const GraphQLCall &call) { return roadmaps->writeProgress(call, false); });
    cloud.dispatcher().registerOperation(
        u"UpdateSatelliteState"_s, {},
        [roadmaps](const GraphQLCall &call) { return roadmaps->writeProgress(call, true); });

    cloud.registerTestHook(kRoadmapJobsHook.toString(), [roadmaps](const QJsonObject &body) {
        auto &settings = roadmaps->settings();
        // Gives all kinds the same script: a value of 2 makes GENERATING, GENERATING, READY, so
        // the second poll is the first to see READY, and 0 makes content ready at once. Being
        // applied before "scripts", it can be refined there for a single kind.
        if (body.contains(u"pollsUntilReady")) {
            const qint64 polls =
                std::clamp<qint64>(JsonRead::integer(body, u"pollsUntilReady", 0), 0, 1000);
            QStringList script(polls, u"GENERATING"_s);
            script.append(u"READY"_s);
            for (const QString &kind : kContentKinds) settings.scripts.insert(kind, script);
        }
        const QJsonValue scriptsValue = body.value(u"scripts");
        if (!scriptsValue.isUndefined() && !scriptsValue.isNull() && !scriptsValue.isObject())
            throw FormatException(u"Expected a map for \"scripts\""_s);
        const QJsonObject scripts = scriptsValue.toObject();
        for (auto it = scripts.begin(); it != scripts.end(); ++it) {
            if (!kContentKinds.contains(it.key()))
                throw FormatException(u"Unknown kind of content: "_s + it.key());
            QStringList script;
            for (const QJsonValue &status : it.value().toArray()) script.append(status.toString());
            // A status that is not text turns into an empty string, which compares equal to
            // QString(), so lists with such entries are refused along with empty ones.
            if (script.isEmpty() || script.contains(QString()))
                throw FormatException(u"Expected a list of statuses for "_s + it.key());
            settings.scripts.insert(it.key(), script);
        }
        // The key's presence decides: an explicit null removes the message, so scripted failures
        // answer null, while leaving the key out keeps the current one.
        if (body.contains(u"failureMessage"))
            settings.failureMessage = JsonRead::optionalString(body, u"failureMessage");
        settings.failJobs = JsonRead::boolean(body, u"fail", settings.failJobs);
        QJsonObject answer{{u"fail"_s, settings.failJobs}};
        for (const QString &kind : kContentKinds)
            answer.insert(kind, QJsonArray::fromStringList(settings.scripts.value(kind)));
        return answer;
    });
    cloud.registerTestHook(kRoadmapNodesEncodedTwiceHook.toString(),
                           [roadmaps](const QJsonObject &body) {
                               auto &settings = roadmaps->settings();
                               // An empty body switches it on; turning it off takes an explicit
                               // false.
                               settings.nodesEncodedTwice = JsonRead::boolean(body, u"on", true);
                               return QJsonObject{{u"on"_s, settings.nodesEncodedTwice}};
                           });
    cloud.registerTestHook(
        kRoadmapRouteVersionHook.toString(), [roadmaps](const QJsonObject &body) {
            // Moving the version away from what a client expects makes its next progress write
            // report a mismatch. Without a number the version goes back to 1.
            const bool found =
                roadmaps->setRouteVersion(JsonRead::requiredString(body, u"roadmapId"),
                                          JsonRead::integer(body, u"routeVersion", 1));
            return QJsonObject{{u"found"_s, found}};
        });
}

}  // namespace localcloud
