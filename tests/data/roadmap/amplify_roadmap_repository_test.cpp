/*
 * Pins down the roadmap repository's contract with its GraphQL backend: the documents and
 * variables it sends, how records are mapped, and how failures surface. Tests queue answers on a
 * fake client in the order the requests will be made, run a repository call, then inspect the
 * requests, the result and the captured debug lines. Reads log a failure and give an empty value,
 * while writes raise it. Progress writes start from a snapshot or a fresh read, recount progress
 * locally, and retry once when the route version is refused.
 */
#include "data/roadmap/amplify_roadmap_repository.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/json_read.h"
#include "data/graphql/backend_exception.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_current_user.h"
#include "support/fixed_time.h"
#include "support/roadmap_test_support.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

// The milliseconds matter because two time formats are checked against this one instant. Progress
// writes send local time with milliseconds, as in the text below, while whole-roadmap writes send
// UTC cut to seconds.
const DateTime kLocalNow = DateTime::local(2026, 3, 4, 10, 20, 30, 123);
const QString kLocalNowText = u"2026-03-04T10:20:30.123"_s;

// The type is fixed because the tests vary only the mandatory flag and the status, which decide
// whether a finished satellite also finishes its node.
RoadmapSatelliteStep satelliteAmplifyRoadmapRepository(bool mandatory, const QString &status) {
    RoadmapSatelliteStep s;
    s.type = u"listening"_s;
    s.isMandatory = mandatory;
    s.status = status;
    return s;
}

// The shared starting point for the progress tests: step 0 is completed, step 1 is in progress
// with a mandatory satellite at index 0 and an optional one at index 1, and step 2 is a default
// step. The expected indexes and counts further down depend on this layout and on route version 4,
// so a change here shifts many of them.
Roadmap sampleRoadmap(const QString &id = u"r1"_s) {
    Roadmap roadmap;
    roadmap.id = id;
    roadmap.title = u"Path"_s;
    roadmap.description = u"Desc"_s;
    roadmap.userId = u"user-1"_s;
    roadmap.targetLanguage = u"de"_s;
    roadmap.cefrLevel = u"A2"_s;
    roadmap.routeVersion = 4;
    roadmap.currentNodeIndex = 1;
    RoadmapStep first;
    first.title = u"One"_s;
    first.status = u"completed"_s;
    RoadmapStep second;
    second.title = u"Two"_s;
    second.status = u"in_progress"_s;
    second.satelliteSteps = QList{satelliteAmplifyRoadmapRepository(true, u"pending"_s),
                                  satelliteAmplifyRoadmapRepository(false, u"pending"_s)};
    roadmap.steps = {first, second, RoadmapStep{}};
    return roadmap;
}

// Turns a roadmap into the record the backend would answer with. Only the id, language, steps and
// route version are taken from it; other fields come from cloudRecord. The id and language are
// dereferenced, so both must be set.
OrderedJson recordOf(const Roadmap &roadmap) {
    OrderedJson record =
        cloudRecord(*roadmap.id, *roadmap.targetLanguage,
                    QString::fromUtf8(roadmapStepsToJsonText(roadmap.steps)), roadmap.routeVersion);
    return record;
}

// The read finished and found nothing.
template <typename T>
bool foundNothing(const TaskOutcome<std::optional<T>> &outcome) {
    return outcome.ok() && !outcome.value->has_value();
}

// The repository is built from the client, user and clock, so it has to be declared after them.
// Tests that need a clean request log per table row build their own client and repository and
// reuse only the user and clock.
class RepositoryTest : public ::testing::Test {
protected:
    FakeGraphQLClient client;
    FixedCurrentUser user{u"user-1"_s};
    FixedClock clock{kLocalNow};
    AmplifyRoadmapRepository repository{client, user, clock};

    // Needs at least one request to have been sent, since it takes the last element of the log
    // without checking.
    [[nodiscard]] const FakeGraphQLClient::Sent &last() const { return client.sent().last(); }
};

}  // namespace

// --- what is sent ------------------------------------------------------------------------

TEST_F(RepositoryTest, EveryOperationSendsItsDocumentAndVariables) {
    // The selections are compared as ordered lists, so a field that is moved in a document fails
    // the test just as a missing one does.
    const QStringList roadmapSelection = {u"id"_s,
                                          u"userId"_s,
                                          u"targetLanguage"_s,
                                          u"cefrLevel"_s,
                                          u"title"_s,
                                          u"description"_s,
                                          u"userContext"_s,
                                          u"challenges"_s,
                                          u"journeyMeaning"_s,
                                          u"nodes"_s,
                                          u"currentNodeIndex"_s,
                                          u"routeVersion"_s,
                                          u"fluencyScore"_s,
                                          u"totalNodesCompleted"_s,
                                          u"createdAt"_s,
                                          u"updatedAt"_s};
    QStringList levelSelection = roadmapSelection;
    // Index 10 is the place right after nodes. Once nextLevel is there, totalStepsInLevel goes to
    // 11, which puts both in front of currentNodeIndex. Swapping the two inserts would swap the
    // fields.
    levelSelection.insert(10, u"nextLevel"_s);
    levelSelection.insert(11, u"totalStepsInLevel"_s);
    const QStringList jobSelection = {u"id"_s,
                                      u"status"_s,
                                      u"scenarioStatus"_s,
                                      u"scenarioContentId"_s,
                                      u"listeningStatus"_s,
                                      u"listeningContentId"_s,
                                      u"readingStatus"_s,
                                      u"readingContentId"_s,
                                      u"failureCode"_s,
                                      u"failureMessage"_s};

    // One roadmap serves both save and update. Save must leave the id out, while update must send
    // it.
    Roadmap toSave = sampleRoadmap(u"ignored-id"_s);
    // A single default step keeps the expected nodes text short; it is written out with its
    // default title, description and pending status.
    toSave.steps = {RoadmapStep{}};
    toSave.nextLevel = u"B1"_s;
    toSave.totalStepsInLevel = 12;
    toSave.fluencyScore = 40;
    // A date far from the fixed clock, so that sending the roadmap's own createdAt instead of the
    // current time would show up in the save row.
    toSave.createdAt = DateTime::utc(2020, 1, 1);
    // The nodes travel as JSON text inside a JSON string. In a raw literal the backslashes stand
    // for themselves, so this is the escaped form exactly as it appears in the variables.
    const QString stepText =
        uR"([{\"title\":\"New Step\",\"description\":\"Step description\",\"scenario_context\":\"General context\",\"contentType\":null,\"icon\":null,\"status\":\"pending\",\"recallLatencyMs\":null,\"accuracy\":null,\"fluencyReadiness\":null,\"generatedContentId\":null,\"completedAt\":null,\"satelliteSteps\":null}])"_s;
    // Computed rather than written out, because the UTC form of a local time depends on the time
    // zone of the machine running the test.
    const QString utcStamp = kLocalNow.toUtcSecondsText();

    // Each row holds a call, the answer it consumes and the request it should produce. Results are
    // thrown away, so an answer has only to satisfy the call enough to keep it from sending
    // anything further; an empty list or a null record is enough for the reads.
    const struct {
        const char *name;
        std::function<void()> call;
        QString answer;
        QString operation;
        bool mutation;
        QString rootField;
        QString arguments;
        QStringList selection;
        QString variables;
    } cases[] = {
        {"save sends the record fields but not its id or time stamps",
         [&] { (void)runTask(repository.saveRoadmap(toSave)); },
         dataOf(u"createUserRoadmap"_s, cloudRecord(u"new"_s)), u"CreateRoadmap"_s, true,
         u"createUserRoadmap"_s, u"input: $input"_s, roadmapSelection,
         uR"({"input":{"userId":"user-1","targetLanguage":"de","cefrLevel":"A2","title":"Path","description":"Desc","userContext":null,"challenges":null,"journeyMeaning":null,"nodes":")"_s +
             stepText +
             uR"(","nextLevel":"B1","totalStepsInLevel":12,"currentNodeIndex":1,"routeVersion":4,"fluencyScore":40,"totalNodesCompleted":0,"createdAt":")"_s +
             utcStamp + uR"(","updatedAt":")"_s + utcStamp + u"\"}}"_s},
        {"update sends progress fields and the unchanged route version",
         [&] { (void)runTask(repository.updateRoadmap(toSave)); },
         dataOf(u"updateUserRoadmap"_s, cloudRecord(u"ignored-id"_s)), u"UpdateRoadmap"_s, true,
         u"updateUserRoadmap"_s, u"input: $input"_s, roadmapSelection,
         uR"({"input":{"id":"ignored-id","userId":"user-1","currentNodeIndex":1,"routeVersion":4,"fluencyScore":40,"totalNodesCompleted":0,"nodes":")"_s +
             stepText + uR"(","updatedAt":")"_s + utcStamp + u"\"}}"_s},
        {"first roadmap of a language",
         [&] { (void)runTask(repository.getRoadmap(u"de"_s, u"user-1"_s)); }, listDataOf({}),
         u"ListRoadmaps"_s, false, u"listUserRoadmaps"_s,
         u"filter: { userId: { eq: $userId }, targetLanguage: { eq: $targetLanguage } }, limit: 1"_s,
         roadmapSelection, uR"({"userId":"user-1","targetLanguage":"de"})"_s},
        {"list of a user", [&] { (void)runTask(repository.listByUser(u"user-1"_s)); },
         listDataOf({}), u"ListUserRoadmaps"_s, false, u"listUserRoadmaps"_s,
         u"filter: { userId: { eq: $userId } }, limit: 50"_s, roadmapSelection,
         uR"({"userId":"user-1"})"_s},
        {"by level sends the level upper-cased and filters by language too",
         [&] { (void)runTask(repository.getRoadmapByLevel(u"b1"_s, u"de"_s, u"user-1"_s)); },
         listDataOf({}), u"ListRoadmapsByLevel"_s, false, u"listUserRoadmaps"_s,
         u"filter: { userId: { eq: $userId }, cefrLevel: { eq: $cefrLevel }, targetLanguage: { eq: $targetLanguage } }, limit: 1"_s,
         levelSelection, uR"({"userId":"user-1","cefrLevel":"B1","targetLanguage":"de"})"_s},
        {"by id asks for the level fields",
         [&] { (void)runTask(repository.getRoadmapById(u"r1"_s)); },
         dataOf(u"getUserRoadmap"_s, nullptr), u"GetRoadmap"_s, false, u"getUserRoadmap"_s,
         u"id: $id"_s, levelSelection, uR"({"id":"r1"})"_s},
        {"delete sends only the id",
         [&] { (void)runTask(repository.deleteRoadmap(u"r1"_s)); },
         dataOf(u"deleteUserRoadmap"_s, OrderedJson::object({{u"id"_s, u"r1"_s}})),
         u"DeleteRoadmap"_s,
         true,
         u"deleteUserRoadmap"_s,
         u"input: $input"_s,
         {u"id"_s},
         uR"({"input":{"id":"r1"}})"_s},
        {"ensure content never personalises or forces",
         [&] { (void)runTask(repository.ensureNodeContent(u"r1"_s, 2, u"en"_s)); },
         dataOf(u"ensureRoadmapNodeContent"_s, nullptr), u"EnsureRoadmapNodeContent"_s, true,
         u"ensureRoadmapNodeContent"_s,
         u"roadmapId: $roadmapId, nodeIndex: $nodeIndex, sourceLanguage: $sourceLanguage, personalization: $personalization, forceRegenerate: $forceRegenerate"_s,
         jobSelection,
         uR"({"roadmapId":"r1","nodeIndex":2,"sourceLanguage":"en","personalization":null,"forceRegenerate":false})"_s},
        {"content job by id", [&] { (void)runTask(repository.getContentJob(u"job-1"_s)); },
         dataOf(u"getContentGenerationJob"_s, nullptr), u"GetContentGenerationJob"_s, false,
         u"getContentGenerationJob"_s, u"id: $id"_s, jobSelection, uR"({"id":"job-1"})"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The answer has to be queued before the call, which runs to its end inside runTask.
        client.enqueueData(c.answer);
        c.call();
        const auto &sent = last();
        const DocumentShape shape = shapeOf(sent.request.document());
        EXPECT_EQ(sent.operationName(), c.operation);
        EXPECT_EQ(shape.name, c.operation);
        // Two separate facts must agree: whether the client was called for a mutation, and which
        // keyword the document text itself uses, checked next.
        EXPECT_EQ(sent.asMutation, c.mutation);
        EXPECT_EQ(shape.type, c.mutation ? u"mutation" : u"query");
        EXPECT_EQ(shape.rootField, c.rootField);
        EXPECT_EQ(shape.arguments, c.arguments);
        EXPECT_EQ(shape.selection, c.selection);
        EXPECT_EQ(sent.variablesText(), c.variables);
        EXPECT_EQ(sent.mode(), AuthorizationMode::UserPool);
    }
    // A call that failed before reaching the client would leave its answer in the queue.
    EXPECT_TRUE(client.allQueuedAnswersUsed());
}

TEST_F(RepositoryTest, ProgressWritesDeclareAndPassTheirVariablesInOrder) {
    // With a matching snapshot neither write has to read the roadmap first, so two answers serve
    // exactly two requests.
    const Roadmap snapshot = sampleRoadmap();
    client.enqueueData(dataOf(u"updateRoadmapNodeState"_s, nullptr));
    client.enqueueData(dataOf(u"updateRoadmapSatelliteState"_s, nullptr));
    ASSERT_TRUE(runTask(repository.updateNodeProgress(u"r1"_s, 0, u"completed"_s,
                                                      {.roadmapSnapshot = snapshot}))
                    .ok());
    ASSERT_TRUE(runTask(repository.updateSatelliteProgress(u"r1"_s, 1, 0, u"completed"_s,
                                                           {.roadmapSnapshot = snapshot}))
                    .ok());
    // Holds the declarations in the order they must appear. A trailing exclamation mark means the
    // backend needs the value; the others may be sent as null.
    const struct {
        QString root;
        QStringList definitions;
    } expected[] = {
        {u"updateRoadmapNodeState"_s,
         {u"$roadmapId: String!"_s, u"$nodeIndex: Int!"_s, u"$expectedRouteVersion: Int!"_s,
          u"$status: String"_s, u"$recallLatencyMs: Int"_s, u"$accuracy: Int"_s,
          u"$fluencyReadiness: Float"_s, u"$generatedContentId: String"_s,
          u"$completedAt: String"_s, u"$currentNodeIndex: Int"_s, u"$totalNodesCompleted: Int"_s}},
        {u"updateRoadmapSatelliteState"_s,
         {u"$roadmapId: String!"_s, u"$nodeIndex: Int!"_s, u"$satelliteIndex: Int!"_s,
          u"$expectedRouteVersion: Int!"_s, u"$status: String"_s, u"$generatedContentId: String"_s,
          u"$completedAt: String"_s, u"$nodeStatus: String"_s, u"$nodeCompletedAt: String"_s,
          u"$currentNodeIndex: Int"_s, u"$totalNodesCompleted: Int"_s}},
    };
    ASSERT_EQ(client.sent().size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].root.toStdString());
        const auto &sent = client.sent()[i];
        const DocumentShape shape = shapeOf(sent.request.document());
        EXPECT_EQ(shape.rootField, expected[i].root);
        EXPECT_EQ(shape.variableDefinitions, expected[i].definitions);
        // Each argument must be handed the variable of its own name, so a crossed pair such as a
        // status passed as a content id is caught here.
        EXPECT_TRUE(shape.passesVariablesThrough()) << shape.arguments.toStdString();
        // The progress mutations select no subfields. Their answer is taken as a plain JSON value,
        // which is why later tests can give it as text, an object or null.
        EXPECT_TRUE(shape.selection.isEmpty());
        // Unset values are sent as explicit nulls rather than left out, so there are as many keys
        // as declared variables. The satellite write here is given no content id, yet its key
        // still counts.
        EXPECT_EQ(JsonRead::parseObject(sent.variablesText().toUtf8()).keys().size(),
                  shape.variableNames().size());
        EXPECT_TRUE(sent.variablesText().startsWith(u"{\"roadmapId\":\"r1\",\"nodeIndex\":"));
        EXPECT_EQ(sent.mode(), AuthorizationMode::UserPool);
    }
    EXPECT_EQ(client.sent()[0].operationName(), u"UpdateNodeState");
    EXPECT_EQ(client.sent()[1].operationName(), u"UpdateSatelliteState");
}

// --- mapping the cloud record -----------------------------------------------------------

TEST_F(RepositoryTest, MapsTheCloudRecord) {
    // A step with a nested satellite, so that the mapping is checked at both levels.
    RoadmapStep step;
    step.title = u"Bakery"_s;
    step.status = u"completed"_s;
    step.satelliteSteps = QList{satelliteAmplifyRoadmapRepository(true, u"completed"_s)};
    const QString nodesText = QString::fromUtf8(roadmapStepsToJsonText({step}));
    // The nodes text is itself encoded as a JSON string, so a reader has to decode twice to reach
    // the list.
    const OrderedJson nodesTwice = OrderedJson(nodesText).toJsonString();

    // The two level fields are added by hand because only the by-id and by-level queries ask for
    // them.
    OrderedJson full = cloudRecord(u"r1"_s, u"de"_s, nodesText, 3);
    full.insert(u"nextLevel"_s, u"B1"_s);
    full.insert(u"totalStepsInLevel"_s, 12);
    Roadmap expected;
    expected.id = u"r1"_s;
    expected.title = u"Path"_s;
    expected.description = u"Desc"_s;
    expected.steps = {step};
    expected.userId = u"user-1"_s;
    expected.targetLanguage = u"de"_s;
    expected.cefrLevel = u"A2"_s;
    expected.nextLevel = u"B1"_s;
    expected.totalStepsInLevel = 12;
    // The queries do not select a currentLevel, and the value expected here is the record's
    // cefrLevel, A2.
    expected.currentLevel = u"A2"_s;
    expected.routeVersion = 3;
    expected.createdAt = DateTime::utc(2026, 1, 2, 3, 4, 5);
    expected.updatedAt = expected.createdAt;

    client.enqueueData(dataOf(u"getUserRoadmap"_s, full));
    EXPECT_EQ(runTask(repository.getRoadmapById(u"r1"_s)).value, std::optional(expected));

    // Three forms of the same list: text, text encoded once more, and a real JSON list. All must
    // give the same single step.
    const struct {
        const char *name;
        OrderedJson nodes;
    } encodings[] = {
        {"nodes as JSON text", nodesText},
        {"nodes encoded twice", nodesTwice},
        {"nodes as a list", OrderedJson::fromQJson(JsonRead::parseValue(nodesText.toUtf8()))},
    };
    for (const auto &e : encodings) {
        SCOPED_TRACE(e.name);
        client.enqueueData(dataOf(u"getUserRoadmap"_s, cloudRecord(u"r1"_s, u"de"_s, e.nodes)));
        const auto read = runTask(repository.getRoadmapById(u"r1"_s)).value;
        // The outer optional says that the task produced a value, the inner one that a roadmap was
        // found. Both are needed before the double dereference below.
        ASSERT_TRUE(read && *read);
        EXPECT_EQ((*read)->steps, QList{step});
    }

    // Only the id, title and description have values. Null nodes become an empty list, and null
    // counters become 0, but a null route version becomes 1.
    OrderedJson nulls = OrderedJson::object({{u"id"_s, u"r2"_s},
                                             {u"title"_s, u"T"_s},
                                             {u"description"_s, u"D"_s},
                                             {u"nodes"_s, nullptr},
                                             {u"currentNodeIndex"_s, nullptr},
                                             {u"routeVersion"_s, nullptr},
                                             {u"totalNodesCompleted"_s, nullptr}});
    client.enqueueData(dataOf(u"getUserRoadmap"_s, nulls));
    const auto defaults = runTask(repository.getRoadmapById(u"r2"_s)).value;
    ASSERT_TRUE(defaults && *defaults);
    EXPECT_TRUE((*defaults)->steps.isEmpty());
    EXPECT_EQ((*defaults)->currentNodeIndex, 0);
    EXPECT_EQ((*defaults)->routeVersion, 1);
    EXPECT_EQ((*defaults)->totalNodesCompleted, 0);
}

// A field of the wrong type or form is not replaced by a default: the record is refused, the debug
// line names the field, and the read comes back empty.
TEST_F(RepositoryTest, AMalformedRecordEmptiesTheRead) {
    // Rebuilds a valid record with one value swapped, keeping the members and their order. A key
    // that cloudRecord does not write would change nothing, and the row would then test a valid
    // record.
    auto withMember = [](const QString &key, OrderedJson value) {
        OrderedJson record = cloudRecord(u"bad"_s);
        OrderedJson::Object members;
        for (const auto &member : record.asObject())
            members.push_back(member.first == key ? OrderedJson::Member{key, value} : member);
        return OrderedJson(std::move(members));
    };
    // The nodes row uses text that is valid JSON but holds an object, so it fails on its shape and
    // not on its syntax. The route version 2.5 shows that a fraction is refused rather than cut to
    // 2.
    const struct {
        const char *name;
        OrderedJson record;
        QString diagnostic;
    } cases[] = {
        {"null title", withMember(u"title"_s, nullptr), u"\"title\""_s},
        {"fractional route version", withMember(u"routeVersion"_s, 2.5), u"\"routeVersion\""_s},
        {"nodes that are not a list", withMember(u"nodes"_s, u"{}"_s), u"\"nodes\""_s},
        {"a time stamp that does not parse", withMember(u"createdAt"_s, u"yesterday"_s),
         u"\"createdAt\""_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so that a line logged for an earlier row cannot satisfy this
        // one.
        diag::ScopedCapture capture;
        client.enqueueData(dataOf(u"getUserRoadmap"_s, c.record));
        EXPECT_TRUE(foundNothing(runTask(repository.getRoadmapById(u"bad"_s))));
        EXPECT_TRUE(hasDebugFragment(capture, u"Error fetching roadmap by id: FormatException: "_s))
            << capture.lines().join(u'\n').toStdString();
        EXPECT_TRUE(hasDebugFragment(capture, c.diagnostic));

        // One bad record costs the whole list: the good roadmap in front of it is not returned
        // either.
        client.enqueueData(listDataOf({cloudRecord(u"good"_s), c.record}));
        EXPECT_EQ(runTask(repository.listByUser(u"user-1"_s)).value, QList<Roadmap>{});
    }
}

// Reads do not raise. Whether the backend answers with errors or the client throws, the caller
// gets nothing found or an empty list, and only the debug line tells that apart from a real empty
// result.
TEST_F(RepositoryTest, ReadsAnswerTheirEmptyValueOnFailure) {
    // The diagnostics are matched as whole lines. For the two content job reads the prefix uses
    // the repository's method name, while the inner message uses the GraphQL field, for example
    // getContentJob and then getContentGenerationJob.
    const struct {
        const char *name;
        std::function<bool()> readIsEmpty;
        QString diagnostic;
    } cases[] = {
        {"getRoadmap",
         [&] { return foundNothing(runTask(repository.getRoadmap(u"de"_s, u"user-1"_s))); },
         u"Error fetching roadmap: Exception: getRoadmap failed: boom"_s},
        {"listByUser", [&] { return runTask(repository.listByUser(u"u"_s)).value->isEmpty(); },
         u"Error listing roadmaps by user: Exception: listByUser failed: boom"_s},
        {"getRoadmapByLevel",
         [&] {
             return foundNothing(runTask(repository.getRoadmapByLevel(u"A1"_s, u"de"_s, u"u"_s)));
         },
         u"Error fetching roadmap by level: Exception: getRoadmapByLevel failed: boom"_s},
        {"getRoadmapById", [&] { return foundNothing(runTask(repository.getRoadmapById(u"r"_s))); },
         u"Error fetching roadmap by id: Exception: getRoadmapById failed: boom"_s},
        {"ensureNodeContent",
         [&] { return foundNothing(runTask(repository.ensureNodeContent(u"r"_s, 0, {}))); },
         u"[RoadmapRepo] ensureNodeContent failed: Exception: ensureRoadmapNodeContent failed: boom"_s},
        {"getContentJob", [&] { return foundNothing(runTask(repository.getContentJob(u"j"_s))); },
         u"[RoadmapRepo] getContentJob failed: Exception: getContentGenerationJob failed: boom"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        diag::ScopedCapture capture;
        client.enqueueErrors({{u"boom"_s, {}}});
        EXPECT_TRUE(c.readIsEmpty());
        EXPECT_TRUE(hasDebugLine(capture, c.diagnostic))
            << capture.lines().join(u'\n').toStdString();

        // The second path: the client throws instead of answering. It must end in the same empty
        // value as the error answer above.
        client.enqueue(std::make_exception_ptr(NetworkException(u"down"_s)));
        EXPECT_TRUE(c.readIsEmpty());
    }
}

TEST_F(RepositoryTest, ReadsPickTheirRecord) {
    // The backend is asked to filter by language, yet the repository checks the answer again. A
    // French roadmap returned for a German request counts as nothing found.
    client.enqueueData(listDataOf({cloudRecord(u"fr-1"_s, u"fr"_s)}));
    EXPECT_TRUE(foundNothing(runTask(repository.getRoadmapByLevel(u"A2"_s, u"de"_s, u"user-1"_s))));

    // The matching record is second, so taking the first item would return fr-1 and fail.
    client.enqueueData(listDataOf({cloudRecord(u"fr-1"_s, u"fr"_s), cloudRecord(u"de-1"_s)}));
    const auto byLevel = runTask(repository.getRoadmapByLevel(u"A2"_s, u"de"_s, u"user-1"_s)).value;
    ASSERT_TRUE(byLevel && *byLevel);
    EXPECT_EQ((*byLevel)->id, u"de-1"_s);

    // A null items member is read as an empty list, not as a malformed answer.
    client.enqueueData(dataOf(u"listUserRoadmaps"_s, OrderedJson::object({{u"items"_s, nullptr}})));
    EXPECT_FALSE(*runTask(repository.getRoadmap(u"de"_s, u"user-1"_s)).value);

    // Listing by user keeps roadmaps of different languages and the order in which they arrived.
    client.enqueueData(listDataOf({cloudRecord(u"a"_s), cloudRecord(u"b"_s, u"fr"_s)}));
    const auto all = runTask(repository.listByUser(u"user-1"_s)).value;
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2);
    EXPECT_EQ((*all)[1].id, u"b"_s);
}

// --- whole-roadmap writes -----------------------------------------------------------------

TEST_F(RepositoryTest, WholeRoadmapWritesRaiseTheirFailures) {
    // Each answer pairs optional data with a list of errors. Several errors are joined with a
    // semicolon, no data at all has its own message, and a null record is a third case whose text
    // adds the response for save, or the id and errors for update.
    const struct {
        const char *name;
        std::function<QString()> failure;
        GraphQLResponse answer;
        QString expected;
    } cases[] = {
        {"save answered with errors",
         [&] { return runTask(repository.saveRoadmap(sampleRoadmap())).errorText(); },
         {std::nullopt, {{u"A"_s, {}}, {u"B"_s, {}}}},
         u"Exception: saveRoadmap failed: A; B"_s},
        {"save without data",
         [&] { return runTask(repository.saveRoadmap(sampleRoadmap())).errorText(); },
         {std::nullopt, {}},
         u"Exception: saveRoadmap returned no data"_s},
        {"save answered with a null record",
         [&] { return runTask(repository.saveRoadmap(sampleRoadmap())).errorText(); },
         GraphQLResponse::withDataText(u"{\"createUserRoadmap\":null}"_s),
         u"Exception: createUserRoadmap returned null. Full response: {createUserRoadmap: null}"_s},
        {"update answered with a null record",
         [&] { return runTask(repository.updateRoadmap(sampleRoadmap())).errorText(); },
         GraphQLResponse::withDataText(u"{\"updateUserRoadmap\":null}"_s),
         u"Exception: updateUserRoadmap returned null for id=r1. Errors: []"_s},
        {"update refused for another reason",
         [&] { return runTask(repository.updateRoadmap(sampleRoadmap())).errorText(); },
         {std::nullopt, {{u"Conditional check failed"_s, u"ConditionalCheckFailed"_s}}},
         u"Exception: updateRoadmap failed: Conditional check failed"_s},
        {"delete refused",
         [&] { return runTask(repository.deleteRoadmap(u"r1"_s)).errorText(); },
         {std::nullopt,
          {{u"Not Authorized to access deleteUserRoadmap on type Mutation"_s, u"Unauthorized"_s}}},
         u"Exception: deleteRoadmap failed: Not Authorized to access deleteUserRoadmap on type Mutation"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One answer per row is enough, even for the refused update: its error type is
        // ConditionalCheckFailed, not Unauthorized, so no ownership repair follows and no further
        // request is made.
        client.enqueue(c.answer);
        diag::ScopedCapture capture;
        EXPECT_EQ(c.failure(), c.expected);
        // The first word of the row name selects the expected log prefix: save, update, or delete
        // for anything else. A new row must therefore start its name with the right verb.
        const QString verb = QString::fromLatin1(c.name).section(u' ', 0, 0);
        const QString diagnostic = verb == u"save"     ? u"Error saving roadmap: "_s
                                   : verb == u"update" ? u"Error updating roadmap: "_s
                                                       : u"Error deleting roadmap: "_s;
        EXPECT_TRUE(hasDebugLine(capture, QString(diagnostic + c.expected)))
            << capture.lines().join(u'\n').toStdString();
    }
    EXPECT_TRUE(client.allQueuedAnswersUsed());

    // An exception from the client keeps its own type instead of being wrapped in a general
    // message, so callers can still tell a network failure from a refusal.
    client.enqueue(std::make_exception_ptr(NetworkException(u"down"_s)));
    EXPECT_TRUE(runTask(repository.deleteRoadmap(u"r1"_s)).failedWith<NetworkException>());
    client.enqueue(std::make_exception_ptr(NetworkException(u"down"_s)));
    EXPECT_TRUE(runTask(repository.saveRoadmap(sampleRoadmap())).failedWith<NetworkException>());
}

TEST_F(RepositoryTest, SaveReturnsTheStoredRecord) {
    // The roadmap goes in with the id old and comes back as fresh: the result is mapped from the
    // answer, not copied from the argument. The creation time is likewise the record's.
    client.enqueueData(dataOf(u"createUserRoadmap"_s, cloudRecord(u"fresh"_s)));
    const auto saved = runTask(repository.saveRoadmap(sampleRoadmap(u"old"_s)));
    ASSERT_TRUE(saved.ok()) << saved.errorText().toStdString();
    EXPECT_EQ(saved.value->id, u"fresh"_s);
    EXPECT_EQ(saved.value->createdAt, DateTime::utc(2026, 1, 2, 3, 4, 5));
}

// The owner stored in a roadmap is used when there is one; otherwise the signed-in user's sub
// takes its place.
TEST_F(RepositoryTest, UpdateWithoutOwnerUsesTheSignedInIdentity) {
    Roadmap unowned = sampleRoadmap();
    unowned.userId.reset();
    client.enqueueData(dataOf(u"updateUserRoadmap"_s, cloudRecord(u"r1"_s)));
    ASSERT_TRUE(runTask(repository.updateRoadmap(unowned)).ok());
    EXPECT_TRUE(last().variablesText().contains(u"\"userId\":\"user-1\""));

    // With no sub to fall back on, the update fails before anything is sent, so the log still
    // holds just the first request.
    user.setSub({});
    const auto signedOut = runTask(repository.updateRoadmap(unowned));
    EXPECT_EQ(signedOut.errorText(), u"Bad state: No user pool tokens");
    EXPECT_EQ(client.sent().size(), 1);
}

// When an update is refused as unauthorized, the repository looks up the signed-in user's roadmap
// of the same language and updates that instead. If there is none, or that update is refused too,
// it creates a new one, so the sequence cannot loop.
TEST_F(RepositoryTest, OwnershipRepairRedirectsOnceThenCreates) {
    const GraphQLResponse refused{
        std::nullopt,
        {{u"Not Authorized to access updateUserRoadmap on type Mutation"_s, u"Unauthorized"_s}}};
    // Both the id and the owner belong to someone else, which makes it visible whether the repair
    // replaces them in the later requests.
    Roadmap stale = sampleRoadmap(u"foreign"_s);
    stale.userId = u"someone-else"_s;

    // The answers are queued in the same order as the listed operations; the two must be kept in
    // step when a row is changed.
    struct Case {
        const char *name;
        std::function<void(FakeGraphQLClient &)> answers;
        QStringList operations;
        QString resultId;
    };
    const Case cases[] = {
        {"redirected to the user's own roadmap of that language",
         [&](FakeGraphQLClient &fake) {
             fake.enqueue(refused);
             fake.enqueueData(listDataOf({cloudRecord(u"mine"_s)}));
             fake.enqueueData(dataOf(u"updateUserRoadmap"_s, cloudRecord(u"mine"_s)));
         },
         {u"UpdateRoadmap"_s, u"ListRoadmaps"_s, u"UpdateRoadmap"_s},
         u"mine"_s},
        {"redirect refused again: a new roadmap is created",
         [&](FakeGraphQLClient &fake) {
             // The second refusal must lead straight to a create. Another lookup would find the
             // same roadmap and be refused again.
             fake.enqueue(refused);
             fake.enqueueData(listDataOf({cloudRecord(u"mine"_s)}));
             fake.enqueue(refused);
             fake.enqueueData(dataOf(u"createUserRoadmap"_s, cloudRecord(u"created"_s)));
         },
         {u"UpdateRoadmap"_s, u"ListRoadmaps"_s, u"UpdateRoadmap"_s, u"CreateRoadmap"_s},
         u"created"_s},
        {"no roadmap of that language: a new roadmap is created",
         [&](FakeGraphQLClient &fake) {
             fake.enqueue(refused);
             fake.enqueueData(listDataOf({}));
             fake.enqueueData(dataOf(u"createUserRoadmap"_s, cloudRecord(u"created"_s)));
         },
         {u"UpdateRoadmap"_s, u"ListRoadmaps"_s, u"CreateRoadmap"_s},
         u"created"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A client of its own for each row, so the request log starts at index 0 and lines up with
        // the row's operations.
        FakeGraphQLClient fresh;
        AmplifyRoadmapRepository repo(fresh, user, clock);
        c.answers(fresh);
        diag::ScopedCapture capture;
        const auto outcome = runTask(repo.updateRoadmap(stale));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        EXPECT_EQ(outcome.value->id, c.resultId);
        EXPECT_EQ(fresh.operationNames(), c.operations);
        // The line names the id the caller passed in, not the id of the roadmap that is finally
        // written.
        EXPECT_TRUE(
            hasDebugLine(capture, u"[RoadmapRepo] Repairing roadmap ownership for id=foreign"_s));
        const QStringList &ops = c.operations;
        // Starts at 1 because the first update goes out with the stale owner; only the requests
        // after the refusal must carry the signed-in user.
        for (int i = 1; i < ops.size(); ++i) {
            const QString vars = fresh.sent()[i].variablesText();
            if (ops[i] == u"ListRoadmaps") {
                // The lookup combines the signed-in user with the language of the stale roadmap,
                // de.
                EXPECT_EQ(vars, uR"({"userId":"user-1","targetLanguage":"de"})"_s);
                continue;
            }
            EXPECT_TRUE(vars.contains(u"\"userId\":\"user-1\"")) << vars.toStdString();
            if (ops[i] == u"UpdateRoadmap") {
                // The retried update has to aim at the roadmap found by the lookup, not at the
                // refused id foreign.
                EXPECT_TRUE(vars.startsWith(u"{\"input\":{\"id\":\"mine\""));
            }
        }
    }
}

// --- content jobs ----------------------------------------------------------------------

TEST_F(RepositoryTest, ContentJobsAreReadFromTheirRoot) {
    // The scenario status is lower case on purpose: it must still count as ready. The job's own
    // status is kept as sent.
    const OrderedJson job = OrderedJson::object({{u"id"_s, u"job-1"_s},
                                                 {u"status"_s, u"PENDING"_s},
                                                 {u"scenarioStatus"_s, u"ready"_s},
                                                 {u"scenarioContentId"_s, u"scn-1"_s}});
    client.enqueueData(dataOf(u"ensureRoadmapNodeContent"_s, job));
    const auto ensured = runTask(repository.ensureNodeContent(u"r1"_s, 0, {})).value;
    ASSERT_TRUE(ensured && *ensured);
    EXPECT_EQ((*ensured)->id, u"job-1");
    EXPECT_TRUE((*ensured)->isScenarioReady());
    EXPECT_EQ((*ensured)->scenarioContentId, u"scn-1"_s);
    // A source language that is not given goes out as null rather than as a missing key.
    EXPECT_TRUE(last().variablesText().contains(u"\"sourceLanguage\":null"));

    client.enqueueData(dataOf(u"getContentGenerationJob"_s, job));
    const auto polled = runTask(repository.getContentJob(u"job-1"_s)).value;
    ASSERT_TRUE(polled && *polled);
    EXPECT_EQ((*polled)->status, u"PENDING");

    // A job without an id is treated as no job, even though its status says READY.
    client.enqueueData(
        dataOf(u"getContentGenerationJob"_s, OrderedJson::object({{u"status"_s, u"READY"_s}})));
    EXPECT_FALSE(*runTask(repository.getContentJob(u"job-1"_s)).value);
}

// --- node and satellite progress -------------------------------------------------------

TEST_F(RepositoryTest, NodeWriteSendsTheChangeAndReturnsTheRecountedRoadmap) {
    // The mandatory satellite is taken out, leaving step 1 with one pending optional satellite,
    // which must not stop the node from being completed.
    Roadmap snapshot = sampleRoadmap();
    snapshot.steps[1].satelliteSteps =
        QList{satelliteAmplifyRoadmapRepository(false, u"pending"_s)};
    snapshot.steps[1].accuracy = 50;
    // An empty object carries no routeVersionMismatch flag, so the write counts as accepted.
    client.enqueueData(dataOf(u"updateRoadmapNodeState"_s, OrderedJson::object({})));
    const auto outcome = runTask(repository.updateNodeProgress(
        u"r1"_s, 1, u"completed"_s, {.accuracy = 92, .roadmapSnapshot = snapshot}));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(client.operationNames(), QStringList{u"UpdateNodeState"_s});
    // Completing node 1 moves the current index from 1 to 2. The completed total is recounted from
    // the step statuses, steps 0 and 1 giving 2, and not added to the roadmap's own counter, which
    // the sample leaves at 0. The accuracy goes out as given, and values not given go out as null.
    EXPECT_EQ(
        last().variablesText(),
        uR"({"roadmapId":"r1","nodeIndex":1,"expectedRouteVersion":4,"status":"completed","recallLatencyMs":null,"accuracy":92,"fluencyReadiness":null,"generatedContentId":null,"completedAt":")"_s +
            kLocalNowText + uR"(","currentNodeIndex":2,"totalNodesCompleted":2})"_s);

    // Built from the snapshot, so the comparison also proves that nothing else changes, including
    // the route version, which stays at 4. The answer held no roadmap, so the returned one is
    // worked out locally.
    Roadmap expected = snapshot;
    expected.steps[1].status = u"completed"_s;
    expected.steps[1].accuracy = 92;
    expected.steps[1].completedAt = kLocalNow;
    expected.currentNodeIndex = 2;
    expected.totalNodesCompleted = 2;
    EXPECT_EQ(*outcome.value, expected);
}

TEST_F(RepositoryTest, RecordingContentKeepsTheStatusAndSendsNoAccuracy) {
    Roadmap snapshot = sampleRoadmap();
    // Values from an earlier attempt, set so the test can show that they are kept in the returned
    // step but not sent again.
    snapshot.steps[1].accuracy = 50;
    snapshot.steps[1].completedAt = DateTime::local(2026, 1, 1);
    client.enqueueData(dataOf(u"updateRoadmapNodeState"_s, nullptr));
    const auto outcome = runTask(repository.updateNodeProgress(
        u"r1"_s, 1, u"in_progress"_s,
        {.generatedContentId = u"scn-7"_s, .roadmapSnapshot = snapshot}));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    // A null here stands for no change, not for clearing the field. Since the status is not
    // completed, no completion time is sent, and the recount stays at index 1 with only step 0
    // complete.
    EXPECT_EQ(
        last().variablesText(),
        uR"({"roadmapId":"r1","nodeIndex":1,"expectedRouteVersion":4,"status":"in_progress","recallLatencyMs":null,"accuracy":null,"fluencyReadiness":null,"generatedContentId":"scn-7","completedAt":null,"currentNodeIndex":1,"totalNodesCompleted":1})"_s);
    EXPECT_EQ(outcome.value->steps[1].accuracy, 50);
    EXPECT_EQ(outcome.value->steps[1].completedAt, DateTime::local(2026, 1, 1));
    EXPECT_EQ(outcome.value->steps[1].generatedContentId, u"scn-7"_s);
}

// Satellite 0 is the only mandatory one on step 1, so finishing it finishes the node as well,
// although the optional satellite is still pending. Both changes travel in a single request, so
// the node needs no second write.
TEST_F(RepositoryTest, SatelliteWriteCarriesTheFinishedNode) {
    Roadmap snapshot = sampleRoadmap();
    client.enqueueData(dataOf(u"updateRoadmapSatelliteState"_s, nullptr));
    const auto outcome = runTask(repository.updateSatelliteProgress(
        u"r1"_s, 1, 0, u"completed"_s,
        {.generatedContentId = u"lst-1"_s, .roadmapSnapshot = snapshot}));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    // The node and the satellite share one completion time. The index moves from 1 to 2 and the
    // total becomes 2, just as if the node itself had been completed.
    EXPECT_EQ(
        last().variablesText(),
        uR"({"roadmapId":"r1","nodeIndex":1,"satelliteIndex":0,"expectedRouteVersion":4,"status":"completed","generatedContentId":"lst-1","completedAt":")"_s +
            kLocalNowText + uR"(","nodeStatus":"completed","nodeCompletedAt":")"_s + kLocalNowText +
            uR"(","currentNodeIndex":2,"totalNodesCompleted":2})"_s);
    EXPECT_EQ(outcome.value->steps[1].status, u"completed");

    // The same satellite on a node that is still pending does not finish it. The node fields go
    // out as null, the index stays at 1, and the total of 1 is step 0 alone.
    snapshot.steps[1].status = u"pending"_s;
    client.enqueueData(dataOf(u"updateRoadmapSatelliteState"_s, nullptr));
    const auto pending = runTask(repository.updateSatelliteProgress(u"r1"_s, 1, 0, u"completed"_s,
                                                                    {.roadmapSnapshot = snapshot}));
    ASSERT_TRUE(pending.ok());
    EXPECT_TRUE(last().variablesText().contains(
        uR"("nodeStatus":null,"nodeCompletedAt":null,"currentNodeIndex":1,"totalNodesCompleted":1})"));
    EXPECT_EQ(pending.value->steps[1].status, u"pending");
}

// A snapshot is used only when its id is that of the roadmap being written. Otherwise the roadmap
// is read by id and, if that finds nothing, searched for in the signed-in user's list.
TEST_F(RepositoryTest, TheRoadmapIsReadWhenNoUsableSnapshotIsGiven) {
    const Roadmap stored = sampleRoadmap();
    const struct {
        const char *name;
        std::optional<Roadmap> snapshot;
        std::function<void(FakeGraphQLClient &)> answers;
        QStringList operations;
    } cases[] = {
        {"no snapshot: read by id",
         std::nullopt,
         [&](FakeGraphQLClient &fake) {
             fake.enqueueData(dataOf(u"getUserRoadmap"_s, recordOf(stored)));
         },
         {u"GetRoadmap"_s, u"UpdateNodeState"_s}},
        {"a snapshot of another roadmap is not used",
         sampleRoadmap(u"other"_s),
         [&](FakeGraphQLClient &fake) {
             fake.enqueueData(dataOf(u"getUserRoadmap"_s, recordOf(stored)));
         },
         {u"GetRoadmap"_s, u"UpdateNodeState"_s}},
        {"not found by id: found in the user's list",
         std::nullopt,
         [&](FakeGraphQLClient &fake) {
             // The list holds another roadmap first, so the search has to go by id and not take
             // the first entry.
             fake.enqueueData(dataOf(u"getUserRoadmap"_s, nullptr));
             fake.enqueueData(listDataOf({cloudRecord(u"x"_s), recordOf(stored)}));
         },
         {u"GetRoadmap"_s, u"ListUserRoadmaps"_s, u"UpdateNodeState"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeGraphQLClient fake;
        AmplifyRoadmapRepository repo(fake, user, clock);
        c.answers(fake);
        // Queued last because the write comes after whatever reads the row needs.
        fake.enqueueData(dataOf(u"updateRoadmapNodeState"_s, nullptr));
        const auto outcome = runTask(
            repo.updateNodeProgress(u"r1"_s, 2, u"in_progress"_s, {.roadmapSnapshot = c.snapshot}));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        EXPECT_EQ(fake.operationNames(), c.operations);
        EXPECT_EQ(outcome.value->id, u"r1"_s);
        // Three steps show that the stored roadmap was the base of the write. Node index 2 is
        // valid only because of the third, default step.
        EXPECT_EQ(outcome.value->steps.size(), 3);
        EXPECT_TRUE(fake.sent().last().variablesText().startsWith(
            uR"({"roadmapId":"r1","nodeIndex":2,"expectedRouteVersion":4,)"));
    }
}

// The backend refuses a write whose expected route version is out of date. The repository then
// reads the roadmap again, applies the same change to it and sends the write a second time.
TEST_F(RepositoryTest, ARefusedRouteVersionIsRetriedOnceOnTheCurrentVersion) {
    const Roadmap snapshot = sampleRoadmap();
    Roadmap moved = sampleRoadmap();
    // The re-read roadmap differs in its version and in step 0, so leftovers of the old snapshot
    // would show. After step 2 is completed it is the only complete step, giving a total of 1. The
    // current index becomes 2 + 1 = 3, one past the last of the three steps.
    moved.routeVersion = 9;
    moved.steps[0].status = u"in_progress"_s;
    // The refusal comes as JSON text and the later answer as an object, so both forms of the flag
    // are read. A flag that is present but false means the write was accepted.
    const QString mismatchText = uR"({"routeVersionMismatch":true})"_s;

    client.enqueueData(dataOf(u"updateRoadmapNodeState"_s, mismatchText));
    client.enqueueData(dataOf(u"getUserRoadmap"_s, recordOf(moved)));
    client.enqueueData(dataOf(u"updateRoadmapNodeState"_s,
                              OrderedJson::object({{u"routeVersionMismatch"_s, false}})));
    diag::ScopedCapture capture;
    const auto outcome = runTask(
        repository.updateNodeProgress(u"r1"_s, 2, u"completed"_s, {.roadmapSnapshot = snapshot}));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(client.operationNames(),
              (QStringList{u"UpdateNodeState"_s, u"GetRoadmap"_s, u"UpdateNodeState"_s}));
    EXPECT_TRUE(client.sent()[0].variablesText().contains(u"\"expectedRouteVersion\":4"));
    EXPECT_TRUE(client.sent()[2].variablesText().contains(u"\"expectedRouteVersion\":9"));
    // Recounted on the re-read roadmap, whose first step is no longer complete.
    EXPECT_TRUE(client.sent()[2].variablesText().endsWith(
        uR"("currentNodeIndex":3,"totalNodesCompleted":1})"));
    // The result is built on the re-read roadmap: it has version 9 and the reopened step 0,
    // together with the requested change to step 2.
    EXPECT_EQ(outcome.value->routeVersion, 9);
    EXPECT_EQ(outcome.value->steps[0].status, u"in_progress");
    EXPECT_EQ(outcome.value->steps[2].status, u"completed");
    EXPECT_TRUE(hasDebugFragment(
        capture, u"[RoadmapRepo] updateRoadmapNodeState rejected (routeVersion mismatch) for r1"));
}

TEST_F(RepositoryTest, ProgressWritesRaiseTheirFailures) {
    const Roadmap snapshot = sampleRoadmap();
    // Used for both refusals in one row and for the first answer in another, so it is built once.
    const QString mismatch = dataOf(u"updateRoadmapSatelliteState"_s,
                                    OrderedJson::object({{u"routeVersionMismatch"_s, true}}));
    // The sent count shows how far each call got: 0 when an index is rejected before any request,
    // 1 when the write itself fails, 2 when both lookups find nothing, and 3 when the write was
    // refused once and more requests followed.
    const struct {
        const char *name;
        std::function<void(FakeGraphQLClient &)> answers;
        std::function<QCoro::Task<Roadmap>(AmplifyRoadmapRepository &)> call;
        QString expected;
        int sent;
    } cases[] = {
        {"roadmap found nowhere",
         [](FakeGraphQLClient &fake) {
             fake.enqueueData(dataOf(u"getUserRoadmap"_s, nullptr));
             fake.enqueueData(listDataOf({}));
         },
         [](AmplifyRoadmapRepository &repo) {
             // No snapshot is passed, so the call has to go through the read by id and then the
             // list.
             return repo.updateNodeProgress(u"gone"_s, 0, u"completed"_s);
         },
         u"Exception: Roadmap not found: gone"_s, 2},
        {"node index out of range", [](FakeGraphQLClient &) {},
         [&](AmplifyRoadmapRepository &repo) {
             // The snapshot has three steps, so 2 is the last valid index and 3 is the first one
             // past the end.
             return repo.updateNodeProgress(u"r1"_s, 3, u"completed"_s,
                                            {.roadmapSnapshot = snapshot});
         },
         u"Exception: Invalid node index: 3"_s, 0},
        {"satellite index equal to the count", [](FakeGraphQLClient &) {},
         [&](AmplifyRoadmapRepository &repo) {
             // Step 1 has two satellites, at indexes 0 and 1. The index 2 checks that the bound
             // itself is excluded.
             return repo.updateSatelliteProgress(u"r1"_s, 1, 2, u"completed"_s,
                                                 {.roadmapSnapshot = snapshot});
         },
         u"Exception: Invalid satellite index: 2"_s, 0},
        {"node write answered with errors",
         [](FakeGraphQLClient &fake) {
             // This answer has both data and errors. The errors decide: a null result alone would
             // pass as a successful write, as other tests here rely on.
             fake.enqueue(GraphQLResponse::withDataText(
                 u"{\"updateRoadmapNodeState\":null}"_s,
                 {{u"Not Authorized to access updateRoadmapNodeState on type Mutation"_s,
                   u"Unauthorized"_s}}));
         },
         [&](AmplifyRoadmapRepository &repo) {
             return repo.updateNodeProgress(u"r1"_s, 1, u"completed"_s,
                                            {.roadmapSnapshot = snapshot});
         },
         u"Exception: updateNodeProgress failed: Not Authorized to access updateRoadmapNodeState on type Mutation"_s,
         1},
        {"satellite write without data",
         [](FakeGraphQLClient &fake) { fake.enqueue(GraphQLResponse()); },
         [&](AmplifyRoadmapRepository &repo) {
             return repo.updateSatelliteProgress(u"r1"_s, 1, 0, u"completed"_s,
                                                 {.roadmapSnapshot = snapshot});
         },
         u"Exception: updateSatelliteProgress returned no data"_s, 1},
        {"refused twice for its route version",
         [&](FakeGraphQLClient &fake) {
             // Write, read, write: after the second refusal the call gives up with an error, so a
             // version that keeps moving cannot cause endless retries.
             fake.enqueueData(mismatch);
             fake.enqueueData(dataOf(u"getUserRoadmap"_s, recordOf(snapshot)));
             fake.enqueueData(mismatch);
         },
         [&](AmplifyRoadmapRepository &repo) {
             return repo.updateSatelliteProgress(u"r1"_s, 1, 0, u"completed"_s,
                                                 {.roadmapSnapshot = snapshot});
         },
         u"Exception: updateRoadmapSatelliteState rejected (routeVersion mismatch) for r1"_s, 3},
        {"refused, then the roadmap is gone",
         [&](FakeGraphQLClient &fake) {
             // The lookup after a refusal has the same fallback to the user's list as the first
             // one, and the same error when both come back empty.
             fake.enqueueData(mismatch);
             fake.enqueueData(dataOf(u"getUserRoadmap"_s, nullptr));
             fake.enqueueData(listDataOf({}));
         },
         [&](AmplifyRoadmapRepository &repo) {
             return repo.updateSatelliteProgress(u"r1"_s, 1, 0, u"completed"_s,
                                                 {.roadmapSnapshot = snapshot});
         },
         u"Exception: Roadmap not found: r1"_s, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeGraphQLClient fake;
        AmplifyRoadmapRepository repo(fake, user, clock);
        // Each row gets its own queue, so answers left over from a failing row cannot reach the
        // next one.
        c.answers(fake);
        EXPECT_EQ(runTask(c.call(repo)).errorText(), c.expected);
        EXPECT_EQ(fake.sent().size(), c.sent);
        EXPECT_TRUE(fake.allQueuedAnswersUsed());
    }

    // As with whole-roadmap writes, an exception from the client reaches the caller with its own
    // type and is not retried as a version refusal.
    client.enqueue(std::make_exception_ptr(NetworkException(u"down"_s)));
    EXPECT_TRUE(runTask(repository.updateNodeProgress(u"r1"_s, 0, u"completed"_s,
                                                      {.roadmapSnapshot = snapshot}))
                    .failedWith<NetworkException>());
}

// Only a readable answer that says routeVersionMismatch is true counts as a refusal. Anything else
// without errors is taken as accepted, so an odd answer does not cause a second write.
TEST_F(RepositoryTest, AnUnreadableWriteAnswerIsNotARefusal) {
    const Roadmap snapshot = sampleRoadmap();
    // In turn: text that is not JSON, a list where an object is expected, and response data that
    // is itself a list.
    for (const QString &data : {u"{\"updateRoadmapNodeState\":\"not json\"}"_s,
                                u"{\"updateRoadmapNodeState\":[1]}"_s, u"[]"_s}) {
        SCOPED_TRACE(data.toStdString());
        client.enqueueData(data);
        EXPECT_TRUE(runTask(repository.updateNodeProgress(u"r1"_s, 0, u"completed"_s,
                                                          {.roadmapSnapshot = snapshot}))
                        .ok());
    }
}

TEST_F(RepositoryTest, ARoadmapThatCannotBeFoundIsNotWritten) {
    // With nobody signed in there is no user whose list could be searched, so the fallback after
    // the empty read by id fails as well.
    user.setSub({});
    client.enqueueData(dataOf(u"getUserRoadmap"_s, nullptr));
    diag::ScopedCapture capture;
    // The caller gets the plain not-found error. The sign-in problem behind the failed fallback is
    // only logged, as the next check shows.
    EXPECT_EQ(runTask(repository.updateNodeProgress(u"r9"_s, 0, u"completed"_s)).errorText(),
              u"Exception: Roadmap not found: r9"_s);
    EXPECT_TRUE(hasDebugLine(
        capture,
        u"[RoadmapRepo] _resolveRoadmap fallback failed: Bad state: No user pool tokens"_s));
    // The read by id is the one request made: the list is not asked for without a user, and no
    // write goes out for a roadmap that was not found.
    EXPECT_EQ(client.operationNames(), QStringList{u"GetRoadmap"_s});
}
