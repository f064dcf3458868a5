/*
 * Stores roadmaps in the cloud, asks for content jobs and writes step progress, over GraphQL in
 * user pool mode. Builders pair a document with its variables, the guard checks the answer and
 * mapRoadmapData turns a record into a Roadmap. Reads and content jobs log failures and answer
 * nothing or an empty list; roadmap and progress writes raise. An update refused as unauthorized
 * moves to a record the user owns. A progress write applies its change locally, sends it with the
 * route version it started from and retries once on a mismatch.
 */
#include "data/roadmap/amplify_roadmap_repository.h"

#include <QJsonArray>
#include <QStringList>
#include <variant>

#include "core/clock.h"
#include "core/current_user.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/graphql/graphql_client.h"
#include "data/graphql/graphql_response_guard.h"

using namespace Qt::StringLiterals;

namespace {

// The record fields every roadmap read and write asks for.
#define ROADMAP_FIELDS_HEAD                                                        \
    "id userId targetLanguage cefrLevel title description userContext challenges " \
    "journeyMeaning nodes "
// Head and tail are apart so that LEVEL_SELECTION can put its two fields between them. The head
// ends in a space; without it, "nodes" would run into the next field name.
#define ROADMAP_FIELDS_TAIL \
    "currentNodeIndex routeVersion fluencyScore totalNodesCompleted createdAt updatedAt"
#define ROADMAP_SELECTION ROADMAP_FIELDS_HEAD ROADMAP_FIELDS_TAIL
// Records fetched with ROADMAP_SELECTION, the answers of a create or update among them, lack
// nextLevel and totalStepsInLevel, so mapRoadmapData leaves both unset.
#define LEVEL_SELECTION ROADMAP_FIELDS_HEAD "nextLevel totalStepsInLevel " ROADMAP_FIELDS_TAIL
#define JOB_SELECTION                                                                \
    "id status scenarioStatus scenarioContentId listeningStatus listeningContentId " \
    "readingStatus readingContentId failureCode failureMessage"

const QString kCreateRoadmap = QStringLiteral(
    "mutation CreateRoadmap($input: CreateUserRoadmapInput!) { "
    "createUserRoadmap(input: $input) { " ROADMAP_SELECTION " } }");

const QString kUpdateRoadmap = QStringLiteral(
    "mutation UpdateRoadmap($input: UpdateUserRoadmapInput!) { "
    "updateUserRoadmap(input: $input) { " ROADMAP_SELECTION " } }");

// No order is asked for, so when several roadmaps match, the backend decides which one is
// answered.
const QString kListRoadmaps = QStringLiteral(
    "query ListRoadmaps($userId: String!, $targetLanguage: String!) { "
    "listUserRoadmaps(filter: { userId: { eq: $userId }, targetLanguage: { eq: $targetLanguage } }"
    ", limit: 1) { items { " ROADMAP_SELECTION " } } }");

// One page of up to 50 records. listByUser asks for no further page, and the fallback search of
// resolveRoadmap sees just these.
const QString kListUserRoadmaps = QStringLiteral(
    "query ListUserRoadmaps($userId: String!) { "
    "listUserRoadmaps(filter: { userId: { eq: $userId } }, limit: 50) { "
    "items { " ROADMAP_SELECTION " } } }");

// Filters by language as well: a level filter alone with limit 1 can answer another
// language's roadmap and hide the one asked for.
const QString kListRoadmapsByLevel = QStringLiteral(
    "query ListRoadmapsByLevel($userId: String!, $cefrLevel: String!, "
    "$targetLanguage: String!) { "
    "listUserRoadmaps(filter: { userId: { eq: $userId }, cefrLevel: { eq: $cefrLevel }, "
    "targetLanguage: { eq: $targetLanguage } }, limit: 1) { items { " LEVEL_SELECTION " } } }");

// Asks for the level fields so the lesson flow can prefetch the next level.
const QString kGetRoadmap = QStringLiteral(
    "query GetRoadmap($id: ID!) { getUserRoadmap(id: $id) { " LEVEL_SELECTION " } }");

const QString kDeleteRoadmap = QStringLiteral(
    "mutation DeleteRoadmap($input: DeleteUserRoadmapInput!) { "
    "deleteUserRoadmap(input: $input) { id } }");

// Shares its job fields with kGetContentJob, because both answers are read by
// ContentGenerationJob::fromJson; a field that it needs must be added to JOB_SELECTION.
const QString kEnsureNodeContent = QStringLiteral(
    "mutation EnsureRoadmapNodeContent($roadmapId: String!, $nodeIndex: Int!, "
    "$sourceLanguage: String, $personalization: AWSJSON, $forceRegenerate: Boolean) { "
    "ensureRoadmapNodeContent(roadmapId: $roadmapId, nodeIndex: $nodeIndex, "
    "sourceLanguage: $sourceLanguage, personalization: $personalization, "
    "forceRegenerate: $forceRegenerate) { " JOB_SELECTION " } }");

const QString kGetContentJob = QStringLiteral(
    "query GetContentGenerationJob($id: ID!) { getContentGenerationJob(id: $id) { " JOB_SELECTION
    " } }");

// The field answers a JSON scalar, hence no selection set, and routeVersionMismatch looks inside
// that value. The first three variables are required: they name the node and the version the
// change was based on. The nullable ones let a write leave out what it has no value for.
const QString kUpdateNodeState = QStringLiteral(
    "mutation UpdateNodeState($roadmapId: String!, $nodeIndex: Int!, "
    "$expectedRouteVersion: Int!, $status: String, $recallLatencyMs: Int, $accuracy: Int, "
    "$fluencyReadiness: Float, $generatedContentId: String, $completedAt: String, "
    "$currentNodeIndex: Int, $totalNodesCompleted: Int) { "
    "updateRoadmapNodeState(roadmapId: $roadmapId, nodeIndex: $nodeIndex, "
    "expectedRouteVersion: $expectedRouteVersion, status: $status, "
    "recallLatencyMs: $recallLatencyMs, accuracy: $accuracy, "
    "fluencyReadiness: $fluencyReadiness, generatedContentId: $generatedContentId, "
    "completedAt: $completedAt, currentNodeIndex: $currentNodeIndex, "
    "totalNodesCompleted: $totalNodesCompleted) }");

// Works like the node mutation, but the end of the enclosing node travels in the same write as
// nodeStatus and nodeCompletedAt. No second call is needed that could fail and leave a finished
// satellite set beside an unfinished node.
const QString kUpdateSatelliteState = QStringLiteral(
    "mutation UpdateSatelliteState($roadmapId: String!, $nodeIndex: Int!, "
    "$satelliteIndex: Int!, $expectedRouteVersion: Int!, $status: String, "
    "$generatedContentId: String, $completedAt: String, $nodeStatus: String, "
    "$nodeCompletedAt: String, $currentNodeIndex: Int, $totalNodesCompleted: Int) { "
    "updateRoadmapSatelliteState(roadmapId: $roadmapId, nodeIndex: $nodeIndex, "
    "satelliteIndex: $satelliteIndex, expectedRouteVersion: $expectedRouteVersion, "
    "status: $status, generatedContentId: $generatedContentId, completedAt: $completedAt, "
    "nodeStatus: $nodeStatus, nodeCompletedAt: $nodeCompletedAt, "
    "currentNodeIndex: $currentNodeIndex, totalNodesCompleted: $totalNodesCompleted) }");

#undef ROADMAP_FIELDS_HEAD
#undef ROADMAP_FIELDS_TAIL
#undef ROADMAP_SELECTION
#undef LEVEL_SELECTION
#undef JOB_SELECTION

// These names locate the result and also word the refusal in writeProgress, so they must match the
// root fields of the two mutations above.
const QString kNodeRootField = QStringLiteral("updateRoadmapNodeState");
const QString kSatelliteRootField = QStringLiteral("updateRoadmapSatelliteState");

// Every builder below goes through here, so all requests run under the signed-in user's identity.
// The ownership repair relies on that: a record of another user can be refused with Unauthorized.
GraphQLRequest userPoolRequest(const QString &document, OrderedJson variables) {
    return GraphQLRequest(document, std::move(variables), AuthorizationMode::UserPool);
}

// A root field's value: an object, or nothing when it is null.
std::optional<QJsonObject> rootObjectAmplifyRoadmapRepository(const QJsonValue &value,
                                                              const QString &rootField) {
    // Null is an answer here, not an error. Each caller decides what it means: no such record for
    // a read, a failed write for a save or an update.
    if (value.isNull() || value.isUndefined()) return std::nullopt;
    if (!value.isObject()) throw FormatException(u"Expected a map for \"" + rootField + u'"');
    return value.toObject();
}

const QString kListRootField = QStringLiteral("listUserRoadmaps");

// The "items" of a guarded list answer; nothing when the root or its items are null.
QJsonArray listItems(const GraphQLResponse &response, const QString &label) {
    const auto root = rootObjectAmplifyRoadmapRepository(
        GraphQLResponseGuard::rootFieldOrThrow(response, label, kListRootField), kListRootField);
    // A null root is treated as an empty list, so the list readers need just one test for having
    // found nothing.
    if (!root) return {};
    const auto items = JsonRead::optionalObjectArray(*root, u"items");
    return items.value_or(QJsonArray{});
}

// The text form the backend library gives a decoded map, for failure messages.
QString valueTextAmplifyRoadmapRepository(const QJsonValue &value) {
    // Recursive, and not JSON: keys and strings carry no quotes. {"id":"a","n":[1,null]} reads as
    // {id: a, n: [1, null]}, so the text is fit for a message but cannot be parsed back.
    switch (value.type()) {
        case QJsonValue::Object: {
            QStringList members;
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                members.append(it.key() + u": " + valueTextAmplifyRoadmapRepository(it.value()));
            return u'{' + members.join(u", ") + u'}';
        }
        case QJsonValue::Array: {
            QStringList items;
            for (const QJsonValue &item : value.toArray())
                items.append(valueTextAmplifyRoadmapRepository(item));
            return u'[' + items.join(u", ") + u']';
        }
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Bool:
            return value.toBool() ? u"true"_s : u"false"_s;
        case QJsonValue::Double:
            // Whole numbers skip the double form, which QString::number cuts to six significant
            // digits: 1234567 would read as 1.23457e+06.
            return isJsonInteger(value) ? QString::number(value.toInteger())
                                        : QString::number(value.toDouble());
        default:
            return u"null"_s;
    }
}

// Null and missing give none, but a value that is present and not an integer, such as 1.5, raises
// instead of being rounded or dropped.
std::optional<qint64> strictOptionalInteger(const QJsonObject &record, QStringView key) {
    const QJsonValue value = record.value(key);
    if (value.isNull() || value.isUndefined()) return std::nullopt;
    if (!isJsonInteger(value)) throw FormatException(u"Expected an integer for \"" + key + u'"');
    return value.toInteger();
}

// For the debug diagnostics only.
[[maybe_unused]] QString jsonKind(const QJsonValue &value) {
    if (value.isString()) return u"String"_s;
    if (value.isArray()) return u"List"_s;
    if (value.isObject()) return u"Map"_s;
    if (value.isNull() || value.isUndefined()) return u"Null"_s;
    return u"other"_s;
}

// Takes the list as it is or as text encoded once or twice; null nodes give no steps. One bad
// entry fails the whole list, since skipping it would shift the positions that progress writes
// send as nodeIndex.
QList<RoadmapStep> readNodes(const QJsonValue &nodes) {
    VAMU_DEBUG(u"RoadmapRepo: Raw nodes data type = "_s + jsonKind(nodes));
    if (nodes.isNull() || nodes.isUndefined()) return {};
    QJsonValue decoded = nodes;
    // nodes is written as text, and the answer may wrap that text once more. Two layers around []
    // leave one layer after the first pass and the list after the second. A third layer would
    // still be a string here and raises below.
    for (int pass = 0; pass < 2 && decoded.isString(); ++pass)
        decoded = JsonRead::parseValue(decoded.toString().toUtf8());
    if (!decoded.isArray()) throw FormatException(u"Expected a list for \"nodes\""_s);
    QList<RoadmapStep> steps;
    for (const QJsonValue &item : decoded.toArray()) {
        if (!item.isObject()) throw FormatException(u"Expected a map in \"nodes\""_s);
        steps.append(RoadmapStep::fromJson(item.toObject()));
    }
    VAMU_DEBUG(u"RoadmapRepo: Parsed "_s + QString::number(steps.size()) + u" nodes");
    if (!steps.isEmpty()) {
        VAMU_DEBUG(u"RoadmapRepo: First step generatedContentId = "_s +
                   steps.first().generatedContentId.value_or(u"null"_s));
        VAMU_DEBUG(u"RoadmapRepo: First step status = "_s + steps.first().status);
    }
    return steps;
}

// Whether a write's answer says the route version moved on; an unreadable answer does not.
bool routeVersionMismatch(const GraphQLResponse &response, QStringView rootField) {
    try {
        QJsonValue value = response.rootField(rootField);
        if (value.isString()) value = JsonRead::parseValue(value.toString().toUtf8());
        // toBool gives false for a missing or non-boolean member, so a mismatch is reported just
        // for an explicit true.
        return value.isObject() && value.toObject().value(u"routeVersionMismatch").toBool();
    } catch (const std::exception &) {
        return false;
    }
}

// The nodes input takes the step list as encoded text, one of the forms that readNodes decodes.
QString nodesText(const QList<RoadmapStep> &steps) {
    return QString::fromUtf8(roadmapStepsToJsonText(steps));
}

// The roadmap's id is not sent, so the new record's id has to be taken from the answer. Both
// timestamps get the same instant, whatever times the roadmap itself holds.
GraphQLRequest createRequest(const Roadmap &roadmap, const QString &now) {
    OrderedJson input = OrderedJson::object({
        {u"userId"_s, roadmap.userId},
        {u"targetLanguage"_s, roadmap.targetLanguage},
        {u"cefrLevel"_s, roadmap.cefrLevel},
        {u"title"_s, roadmap.title},
        {u"description"_s, roadmap.description},
        {u"userContext"_s, roadmap.userContext},
        {u"challenges"_s, roadmap.challenges},
        {u"journeyMeaning"_s, roadmap.journeyMeaning},
        {u"nodes"_s, nodesText(roadmap.steps)},
        // Sent so a roadmap read back by id can name the level that follows.
        {u"nextLevel"_s, roadmap.nextLevel},
        {u"totalStepsInLevel"_s, roadmap.totalStepsInLevel},
        {u"currentNodeIndex"_s, roadmap.currentNodeIndex},
        {u"routeVersion"_s, roadmap.routeVersion},
        {u"fluencyScore"_s, roadmap.fluencyScore},
        {u"totalNodesCompleted"_s, roadmap.totalNodesCompleted},
        {u"createdAt"_s, now},
        {u"updatedAt"_s, now},
    });
    return userPoolRequest(kCreateRoadmap, OrderedJson::object({{u"input"_s, std::move(input)}}));
}

// Sends the steps, position, counters and version. Title, description, language and level are not
// in the input, so changes to them in the Roadmap are not saved by an update. The owner comes
// separately because a roadmap may name no user.
GraphQLRequest updateRequest(const Roadmap &roadmap, const QString &owner, const QString &now) {
    OrderedJson input = OrderedJson::object({
        {u"id"_s, roadmap.id},
        {u"userId"_s, owner},
        {u"currentNodeIndex"_s, roadmap.currentNodeIndex},
        {u"routeVersion"_s, roadmap.routeVersion},
        {u"fluencyScore"_s, roadmap.fluencyScore},
        {u"totalNodesCompleted"_s, roadmap.totalNodesCompleted},
        {u"nodes"_s, nodesText(roadmap.steps)},
        {u"updatedAt"_s, now},
    });
    return userPoolRequest(kUpdateRoadmap, OrderedJson::object({{u"input"_s, std::move(input)}}));
}

GraphQLRequest listByLanguageRequest(const QString &userId, const QString &targetLanguage) {
    return userPoolRequest(kListRoadmaps, OrderedJson::object({
                                              {u"userId"_s, userId},
                                              {u"targetLanguage"_s, targetLanguage},
                                          }));
}

GraphQLRequest listByUserRequest(const QString &userId) {
    return userPoolRequest(kListUserRoadmaps, OrderedJson::object({{u"userId"_s, userId}}));
}

GraphQLRequest byLevelRequest(const QString &userId, const QString &cefrLevel,
                              const QString &targetLanguage) {
    // The level is upper-cased for the exact filter, so b1 and B1 ask for the same records.
    return userPoolRequest(kListRoadmapsByLevel, OrderedJson::object({
                                                     {u"userId"_s, userId},
                                                     {u"cefrLevel"_s, cefrLevel.toUpper()},
                                                     {u"targetLanguage"_s, targetLanguage},
                                                 }));
}

GraphQLRequest byIdRequest(const QString &document, const QString &id) {
    return userPoolRequest(document, OrderedJson::object({{u"id"_s, id}}));
}

// The delete mutation takes its id inside an input object, unlike the reads by id, which pass it
// as a plain variable.
GraphQLRequest deleteRequest(const QString &id) {
    return userPoolRequest(
        kDeleteRoadmap, OrderedJson::object({{u"input"_s, OrderedJson::object({{u"id"_s, id}})}}));
}

// The mutation can take personalization and a forced regeneration, but this request sends null for
// one and false for the other, and ensureNodeContent offers no way to set them.
GraphQLRequest ensureContentRequest(const QString &roadmapId, int stepIndex,
                                    const std::optional<QString> &sourceLanguage) {
    return userPoolRequest(kEnsureNodeContent, OrderedJson::object({
                                                   {u"roadmapId"_s, roadmapId},
                                                   {u"nodeIndex"_s, stepIndex},
                                                   {u"sourceLanguage"_s, sourceLanguage},
                                                   {u"personalization"_s, nullptr},
                                                   {u"forceRegenerate"_s, false},
                                               }));
}

// A false condition gives a default OrderedJson and not an empty text, so an unfinished step does
// not claim a completion time.
OrderedJson textIf(bool condition, const QString &text) {
    return condition ? OrderedJson(text) : OrderedJson();
}

// Needs two states. The expected version comes from basis, the state the change was computed from,
// because that is what the backend compares with its own. The position and the completed count
// come from changed, the state after it. Swapping the two would send old counters or a version
// that was not read from the cloud.
GraphQLRequest nodeWriteRequest(const QString &roadmapId, const Roadmap &basis,
                                const RoadmapProgress::NodeChange &change, const Roadmap &changed,
                                const QString &now) {
    return userPoolRequest(kUpdateNodeState,
                           OrderedJson::object({
                               {u"roadmapId"_s, roadmapId},
                               {u"nodeIndex"_s, change.stepIndex},
                               {u"expectedRouteVersion"_s, basis.routeVersion},
                               {u"status"_s, change.status},
                               {u"recallLatencyMs"_s, nullptr},
                               {u"accuracy"_s, change.accuracy},
                               {u"fluencyReadiness"_s, nullptr},
                               {u"generatedContentId"_s, change.generatedContentId},
                               {u"completedAt"_s, textIf(change.status == u"completed", now)},
                               {u"currentNodeIndex"_s, changed.currentNodeIndex},
                               {u"totalNodesCompleted"_s, changed.totalNodesCompleted},
                           }));
}

// Two finishes can travel together. completedAt follows the status of the satellite alone, while
// nodeStatus and nodeCompletedAt follow applied.nodeFinished. With status "completed" and
// nodeFinished true, both times hold the same now; with nodeFinished false, the node's two values
// stay unset and just the satellite is reported as done.
GraphQLRequest satelliteWriteRequest(const QString &roadmapId, const Roadmap &basis,
                                     const RoadmapProgress::SatelliteChange &change,
                                     const RoadmapProgress::Applied &applied, const QString &now) {
    return userPoolRequest(kUpdateSatelliteState,
                           OrderedJson::object({
                               {u"roadmapId"_s, roadmapId},
                               {u"nodeIndex"_s, change.stepIndex},
                               {u"satelliteIndex"_s, change.satelliteIndex},
                               {u"expectedRouteVersion"_s, basis.routeVersion},
                               {u"status"_s, change.status},
                               {u"generatedContentId"_s, change.generatedContentId},
                               {u"completedAt"_s, textIf(change.status == u"completed", now)},
                               {u"nodeStatus"_s, textIf(applied.nodeFinished, u"completed"_s)},
                               {u"nodeCompletedAt"_s, textIf(applied.nodeFinished, now)},
                               {u"currentNodeIndex"_s, applied.roadmap.currentNodeIndex},
                               {u"totalNodesCompleted"_s, applied.roadmap.totalNodesCompleted},
                           }));
}

}  // namespace

// Holds one of the two kinds of change, which lets writeProgress share the lookup, the version
// check and the retry between node and satellite writes.
struct AmplifyRoadmapRepository::ProgressWrite {
    std::variant<RoadmapProgress::NodeChange, RoadmapProgress::SatelliteChange> change;
};

// Uses the system clock; the other constructor takes the clock whose time is stamped on writes.
AmplifyRoadmapRepository::AmplifyRoadmapRepository(GraphQLClient &client, CurrentUser &currentUser)
    : AmplifyRoadmapRepository(client, currentUser, SystemClock::instance()) {}

AmplifyRoadmapRepository::AmplifyRoadmapRepository(GraphQLClient &client, CurrentUser &currentUser,
                                                   const Clock &clock)
    : _client(client), _currentUser(currentUser), _clock(clock) {}

// Raises on a missing title or description, unreadable nodes or a count that is not an integer.
// There is no partial result, so one bad record fails the read or write that is mapping it.
Roadmap AmplifyRoadmapRepository::mapRoadmapData(const QJsonObject &record) {
    Roadmap roadmap;
    roadmap.id = JsonRead::optionalString(record, u"id");
    roadmap.title = JsonRead::requiredString(record, u"title");
    roadmap.description = JsonRead::requiredString(record, u"description");
    roadmap.steps = readNodes(record.value(u"nodes"));
    roadmap.userContext = JsonRead::optionalString(record, u"userContext");
    roadmap.challenges = JsonRead::optionalString(record, u"challenges");
    roadmap.journeyMeaning = JsonRead::optionalString(record, u"journeyMeaning");
    roadmap.userId = JsonRead::optionalString(record, u"userId");
    roadmap.targetLanguage = JsonRead::optionalString(record, u"targetLanguage");
    roadmap.cefrLevel = JsonRead::optionalString(record, u"cefrLevel");
    roadmap.nextLevel = JsonRead::optionalString(record, u"nextLevel");
    roadmap.totalStepsInLevel = strictOptionalInteger(record, u"totalStepsInLevel");
    // The record has no current level of its own; it is copied from cefrLevel, which must be read
    // first.
    roadmap.currentLevel = roadmap.cefrLevel;
    roadmap.currentNodeIndex = strictOptionalInteger(record, u"currentNodeIndex").value_or(0);
    // A record without a version counts as version 1, and that 1 is what the next progress write
    // sends as expectedRouteVersion.
    roadmap.routeVersion = strictOptionalInteger(record, u"routeVersion").value_or(1);
    roadmap.fluencyScore = strictOptionalInteger(record, u"fluencyScore");
    roadmap.totalNodesCompleted = strictOptionalInteger(record, u"totalNodesCompleted").value_or(0);
    roadmap.createdAt = JsonRead::optionalDateTime(record, u"createdAt");
    roadmap.updatedAt = JsonRead::optionalDateTime(record, u"updatedAt");
    return roadmap;
}

// --- whole roadmaps --------------------------------------------------------------------

QCoro::Task<Roadmap> AmplifyRoadmapRepository::saveRoadmap(Roadmap roadmap) {
    try {
        GraphQLRequest request = createRequest(roadmap, _clock.now().toUtcSecondsText());
        const GraphQLResponse response = co_await _client.mutate(std::move(request));
        VAMU_DEBUG(u"RoadmapRepo: Mutation response data = "_s +
                   response.dataText().value_or(u"null"_s));
        VAMU_DEBUG(u"RoadmapRepo: Mutation errors = "_s + errorsText(response.errors));
        // The guard stops an answer with errors here. The data it returns is kept just for the
        // message about a null record.
        const QJsonValue data = GraphQLResponseGuard::unwrapDataOrThrow(response, u"saveRoadmap"_s);
        const auto record = rootObjectAmplifyRoadmapRepository(
            response.rootField(u"createUserRoadmap"), u"createUserRoadmap"_s);
        if (!record)
            throw Exception(u"createUserRoadmap returned null. Full response: "_s +
                            valueTextAmplifyRoadmapRepository(data));
        // The result is built from the backend's record and so carries its id; a caller should go
        // on with it and not with the roadmap passed in.
        co_return mapRoadmapData(*record);
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error saving roadmap: "_s + describeException(error));
        throw;
    }
}

// The flag allows one redirect to another record. It keeps the update and the ownership repair,
// which call each other, from doing so without end.
QCoro::Task<Roadmap> AmplifyRoadmapRepository::updateRoadmap(Roadmap roadmap) {
    return updateRoadmapOnce(std::move(roadmap), true);
}

// Updates under the roadmap's own user, or under the signed-in user when it names none. An
// Unauthorized failure leads to the ownership repair; other failures are logged and rethrown
// unchanged.
QCoro::Task<Roadmap> AmplifyRoadmapRepository::updateRoadmapOnce(Roadmap roadmap,
                                                                 bool mayRedirect) {
    // Taken before the first co_await. Each check stands between a suspension and the next use of
    // a member, because the repository may be released while a call waits.
    const Lifetime::Watch alive = _lifetime.watch();
    // Carries the failure out of the handler: C++ does not allow co_await inside a catch block,
    // and the repair below has to await.
    std::exception_ptr failure;
    try {
        QString owner;
        if (roadmap.userId)
            owner = *roadmap.userId;
        else
            owner = co_await _currentUser.sub();
        alive.check();
        GraphQLRequest request = updateRequest(roadmap, owner, _clock.now().toUtcSecondsText());
        const GraphQLResponse response = co_await _client.mutate(std::move(request));
        const auto record = rootObjectAmplifyRoadmapRepository(
            GraphQLResponseGuard::rootFieldOrThrow(response, u"updateRoadmap"_s,
                                                   u"updateUserRoadmap"),
            u"updateUserRoadmap"_s);
        // A null record gives no proof that anything was stored, so it raises instead of passing
        // the input off as saved.
        if (!record) {
            throw Exception(u"updateUserRoadmap returned null for id="_s +
                            roadmap.id.value_or(u"null"_s) + u". Errors: " +
                            errorsText(response.errors));
        }
        co_return mapRoadmapData(*record);
    } catch (...) {
        failure = std::current_exception();
    }
    // Repair is kept to Unauthorized. After a network failure, for instance, it could create a
    // second record beside one that is intact.
    if (graphQLFailureKind(failure) != GraphQLFailureKind::Unauthorized) {
        VAMU_DEBUG(u"Error updating roadmap: "_s + describeException(failure));
        std::rethrow_exception(failure);
    }
    alive.check();
    co_return co_await repairOwnershipAndUpdate(std::move(roadmap), mayRedirect);
}

// Gives the signed-in user a record of their own in one of two ways. If they already have another
// roadmap for this language, the steps and progress are written to that one; otherwise the whole
// roadmap is saved as new. The refused record itself is not touched.
QCoro::Task<Roadmap> AmplifyRoadmapRepository::repairOwnershipAndUpdate(Roadmap roadmap,
                                                                        bool mayRedirect) {
    VAMU_DEBUG(u"[RoadmapRepo] Repairing roadmap ownership for id="_s +
               roadmap.id.value_or(u"null"_s));
    const Lifetime::Watch alive = _lifetime.watch();
    const QString sub = co_await _currentUser.sub();
    alive.check();
    // Without a language there is nothing to search by, and after one redirect no further search
    // is made; both cases go straight to the fresh save.
    if (mayRedirect && roadmap.targetLanguage && !roadmap.targetLanguage->isEmpty()) {
        // getRoadmap answers none for a failed query too, so a failed search leads to the fresh
        // save just as a missing roadmap does.
        const std::optional<Roadmap> existing = co_await getRoadmap(*roadmap.targetLanguage, sub);
        alive.check();
        // The same id would mean that the search found the record just refused, and sending the
        // update there again would gain nothing.
        if (existing && existing->id && existing->id != roadmap.id) {
            // Keeps the content but takes the id and creation time of the record found. If r1 was
            // refused and r2 was found, the update now runs on r2. Should r2 be refused as well,
            // the false flag skips the search and the roadmap is saved as a new record.
            Roadmap redirected = roadmap.copyWith({.createdAt = set(existing->createdAt),
                                                   .id = set(*existing->id),
                                                   .userId = set(sub)});
            co_return co_await updateRoadmapOnce(std::move(redirected), false);
        }
    }
    // The old id is cleared because create makes a separate record. The caller has to continue
    // with the id in the returned Roadmap, since the one it passed still names the refused record.
    Roadmap fresh = roadmap.copyWith({.id = clear, .userId = set(sub)});
    co_return co_await saveRoadmap(std::move(fresh));
}

QCoro::Task<std::optional<Roadmap>> AmplifyRoadmapRepository::getRoadmap(QString targetLanguage,
                                                                         QString userId) {
    try {
        GraphQLRequest request = listByLanguageRequest(userId, targetLanguage);
        const GraphQLResponse response = co_await _client.query(std::move(request));
        const QJsonArray items = listItems(response, u"getRoadmap"_s);
        // No match ends here without a log entry, while a failed query passes through the handler.
        // The caller gets none in both cases.
        if (items.isEmpty()) co_return std::nullopt;
        co_return mapRoadmapData(items.first().toObject());
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error fetching roadmap: "_s + describeException(error));
    }
    co_return std::nullopt;
}

QCoro::Task<QList<Roadmap>> AmplifyRoadmapRepository::listByUser(QString userId) {
    try {
        GraphQLRequest request = listByUserRequest(userId);
        const GraphQLResponse response = co_await _client.query(std::move(request));
        const QJsonArray items = listItems(response, u"listByUser"_s);
        QList<Roadmap> roadmaps;
        roadmaps.reserve(items.size());
        // A record that cannot be mapped raises here, and the handler then answers an empty list,
        // not the records mapped before it.
        for (const QJsonValue &item : items) roadmaps.append(mapRoadmapData(item.toObject()));
        co_return roadmaps;
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error listing roadmaps by user: "_s + describeException(error));
    }
    co_return QList<Roadmap>{};
}

QCoro::Task<std::optional<Roadmap>> AmplifyRoadmapRepository::getRoadmapByLevel(
    QString cefrLevel, QString targetLanguage, QString userId) {
    try {
        GraphQLRequest request = byLevelRequest(userId, cefrLevel, targetLanguage);
        const GraphQLResponse response = co_await _client.query(std::move(request));
        const QJsonArray items = listItems(response, u"getRoadmapByLevel"_s);
        for (const QJsonValue &item : items) {
            const QJsonObject record = item.toObject();
            // Compares the language again although the query filters by it, so a record in another
            // language is not returned under this one. The comparison is exact, including case.
            if (record.value(u"targetLanguage") == QJsonValue(targetLanguage))
                co_return mapRoadmapData(record);
        }
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error fetching roadmap by level: "_s + describeException(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Roadmap>> AmplifyRoadmapRepository::getRoadmapById(QString id) {
    try {
        GraphQLRequest request = byIdRequest(kGetRoadmap, id);
        const GraphQLResponse response = co_await _client.query(std::move(request));
        const auto record = rootObjectAmplifyRoadmapRepository(
            GraphQLResponseGuard::rootFieldOrThrow(response, u"getRoadmapById"_s,
                                                   u"getUserRoadmap"),
            u"getUserRoadmap"_s);
        // An unknown id comes back as null and is not logged. A refusal raises in the guard and
        // becomes none through the handler, which is why resolveRoadmap tries a second way after
        // none.
        if (!record) co_return std::nullopt;
        co_return mapRoadmapData(*record);
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error fetching roadmap by id: "_s + describeException(error));
    }
    co_return std::nullopt;
}

// Unlike the reads, this raises to the caller. The id in the answer is not looked at; passing the
// guard is what counts as deleted.
QCoro::Task<> AmplifyRoadmapRepository::deleteRoadmap(QString id) {
    try {
        GraphQLRequest request = deleteRequest(id);
        const GraphQLResponse response = co_await _client.mutate(std::move(request));
        // A refused delete must not look done to the caller.
        (void)GraphQLResponseGuard::unwrapDataOrThrow(response, u"deleteRoadmap"_s);
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error deleting roadmap: "_s + describeException(error));
        throw;
    }
}

// --- content jobs ----------------------------------------------------------------------

QCoro::Task<std::optional<ContentGenerationJob>> AmplifyRoadmapRepository::ensureNodeContent(
    QString roadmapId, int stepIndex, std::optional<QString> sourceLanguage) {
    try {
        GraphQLRequest request = ensureContentRequest(roadmapId, stepIndex, sourceLanguage);
        const GraphQLResponse response = co_await _client.mutate(std::move(request));
        const auto job = rootObjectAmplifyRoadmapRepository(
            GraphQLResponseGuard::rootFieldOrThrow(response, u"ensureRoadmapNodeContent"_s,
                                                   u"ensureRoadmapNodeContent"),
            u"ensureRoadmapNodeContent"_s);
        // None stands for a null answer as well as for a failure, so a caller cannot conclude from
        // it that no job was started.
        if (!job) co_return std::nullopt;
        // The job is a snapshot of one moment. Its id can be passed to getContentJob to read a
        // later state.
        co_return ContentGenerationJob::fromJson(*job);
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"[RoadmapRepo] ensureNodeContent failed: "_s + describeException(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ContentGenerationJob>> AmplifyRoadmapRepository::getContentJob(
    QString jobId) {
    try {
        GraphQLRequest request = byIdRequest(kGetContentJob, jobId);
        const GraphQLResponse response = co_await _client.query(std::move(request));
        const auto job = rootObjectAmplifyRoadmapRepository(
            GraphQLResponseGuard::rootFieldOrThrow(response, u"getContentGenerationJob"_s,
                                                   u"getContentGenerationJob"),
            u"getContentGenerationJob"_s);
        // None means that the state could not be learned this time, not that the job has failed; a
        // failed job has its own status and failure fields.
        if (!job) co_return std::nullopt;
        co_return ContentGenerationJob::fromJson(*job);
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"[RoadmapRepo] getContentJob failed: "_s + describeException(error));
    }
    co_return std::nullopt;
}

// --- node and satellite progress -------------------------------------------------------

QCoro::Task<Roadmap> AmplifyRoadmapRepository::updateNodeProgress(QString roadmapId, int stepIndex,
                                                                  QString status,
                                                                  NodeProgressOptions options) {
    // options is taken apart by moves: the content id goes into the change here and the snapshot
    // into the call below, so neither may be read from options afterwards.
    ProgressWrite write{RoadmapProgress::NodeChange{stepIndex, std::move(status), options.accuracy,
                                                    std::move(options.generatedContentId)}};
    co_return co_await writeProgress(std::move(roadmapId), std::move(options.roadmapSnapshot),
                                     std::move(write));
}

QCoro::Task<Roadmap> AmplifyRoadmapRepository::updateSatelliteProgress(
    QString roadmapId, int stepIndex, int satelliteIndex, QString status,
    SatelliteProgressOptions options) {
    // stepIndex names the node and satelliteIndex the satellite within it. Both are ints, so
    // swapping them would compile and address another satellite.
    ProgressWrite write{RoadmapProgress::SatelliteChange{
        stepIndex, satelliteIndex, std::move(status), std::move(options.generatedContentId)}};
    co_return co_await writeProgress(std::move(roadmapId), std::move(options.roadmapSnapshot),
                                     std::move(write));
}

// Looks for a roadmap in two ways: a direct read by id, then a search through the signed-in user's
// own list. The second also covers a direct read that failed, because getRoadmapById reports that
// as none.
QCoro::Task<std::optional<Roadmap>> AmplifyRoadmapRepository::resolveRoadmap(QString roadmapId) {
    const Lifetime::Watch alive = _lifetime.watch();
    std::optional<Roadmap> found = co_await getRoadmapById(roadmapId);
    if (found) co_return found;
    alive.check();
    QString sub;
    try {
        // A failure to get the user id is turned into none, so writeProgress reports the roadmap
        // as not found and not the cause, which stays in the log.
        sub = co_await _currentUser.sub();
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"[RoadmapRepo] _resolveRoadmap fallback failed: "_s + describeException(error));
        co_return std::nullopt;
    }
    alive.check();
    // The list query asks for the plain fields, so a roadmap found this way has no nextLevel or
    // totalStepsInLevel.
    const QList<Roadmap> roadmaps = co_await listByUser(sub);
    for (const Roadmap &roadmap : roadmaps)
        if (roadmap.id == roadmapId) co_return roadmap;
    co_return std::nullopt;
}

// Carries one change through: choose a base state, apply the change to it locally, send it with
// the base's version, and look for a mismatch in the answer. A mismatch leads to one more round on
// a freshly read base. The result is the locally changed roadmap, not a record sent back by the
// backend.
QCoro::Task<Roadmap> AmplifyRoadmapRepository::writeProgress(QString roadmapId,
                                                             std::optional<Roadmap> snapshot,
                                                             ProgressWrite write) {
    // One of the two pointers is set and the other null, since the variant holds one kind, so the
    // code below tests node alone. They point into write, which stays in place in the coroutine
    // frame across each co_await.
    const auto *node = std::get_if<RoadmapProgress::NodeChange>(&write.change);
    const auto *satellite = std::get_if<RoadmapProgress::SatelliteChange>(&write.change);
    const QString rootField = node ? kNodeRootField : kSatelliteRootField;
    const QString label = node ? u"updateNodeProgress"_s : u"updateSatelliteProgress"_s;

    const Lifetime::Watch alive = _lifetime.watch();
    // A snapshot of another roadmap would send its steps' state under this id.
    std::optional<Roadmap> roadmap;
    // A matching snapshot saves a read. If it is out of date, the version check refuses the write
    // and the retry replaces it with the stored roadmap.
    if (snapshot && snapshot->id == roadmapId)
        roadmap = std::move(snapshot);
    else
        roadmap = co_await resolveRoadmap(roadmapId);

    // The header has no end condition. The loop ends by returning after an accepted write or by
    // raising, at the latest on the second mismatch, so it sends at most two writes.
    for (int attempt = 0;; ++attempt) {
        alive.check();
        // Covers the first lookup and the one made for the retry, where the roadmap may have gone
        // in the meantime.
        if (!roadmap) throw Exception(u"Roadmap not found: "_s + roadmapId);
        // One instant serves both the local change and the request, so the returned roadmap and
        // the cloud agree on the completion time. A retry takes a new one.
        const DateTime now = _clock.now().toLocal();
        // The base stays unchanged and the result goes into applied, because the request still
        // needs the base's route version.
        const RoadmapProgress::Applied applied =
            node ? RoadmapProgress::applyNode(*roadmap, *node, now)
                 : RoadmapProgress::applySatellite(*roadmap, *satellite, now);
        GraphQLRequest request =
            node ? nodeWriteRequest(roadmapId, *roadmap, *node, applied.roadmap, now.toIso8601())
                 : satelliteWriteRequest(roadmapId, *roadmap, *satellite, applied, now.toIso8601());
        const GraphQLResponse response = co_await _client.mutate(std::move(request));
        // A write the backend refused or left unanswered did not happen.
        (void)GraphQLResponseGuard::unwrapDataOrThrow(response, label);
        // The guard has already ruled out a refusal, so an answer without a readable mismatch flag
        // counts as an accepted write.
        if (!routeVersionMismatch(response, rootField)) co_return applied.roadmap;

        const QString refusal = rootField + u" rejected (routeVersion mismatch) for " + roadmapId;
        // A second mismatch means that the version sent was again not the current one. Raising
        // here keeps a roadmap that is being changed elsewhere from holding the caller in a loop.
        if (attempt > 0) {
            VAMU_DEBUG(u"[RoadmapRepo] "_s + refusal + u"; giving up.");
            throw Exception(refusal);
        }
        VAMU_DEBUG(u"[RoadmapRepo] "_s + refusal + u"; retrying on the current version.");
        alive.check();
        // The change is applied anew to the stored state, so it builds on what was written in
        // between. With a base at version 3 and the cloud at 4, the first round sends 3 and is
        // refused; this read brings 4, and the second round sends 4.
        roadmap = co_await resolveRoadmap(roadmapId);
    }
}
