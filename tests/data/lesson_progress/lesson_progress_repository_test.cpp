/*
 * Runs the lesson-progress stack end to end, with a test database on one side and an in-memory
 * backend on the other. The fixture wires a local and a cloud repository into one facade; the
 * cloud side goes through a fake GraphQL client whose handler is the backend, so tests can fail,
 * hold or inspect single requests. Facade writes may return before their cloud part is done, so
 * tests let cloudWritesSettled() finish before they look at the backend. The tests at the end need
 * no fixture: they check decoding, merging and step names directly.
 */
#include "data/lesson_progress/lesson_progress_repository.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

#include "core/clock.h"
#include "core/documents_directory.h"
#include "data/database/app_database.h"
#include "data/lesson_progress/amplify_lesson_progress_api.h"
#include "data/lesson_progress/amplify_lesson_progress_repository.h"
#include "data/lesson_progress/local_lesson_progress_repository.h"
#include "domain/lesson_step.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_time.h"
#include "support/run_task.h"
#include "support/test_database.h"
#include "support/wait_until.h"

using namespace Qt::StringLiterals;

namespace {

// The backend's lesson-progress records in memory; list fields are kept as JSON text, as
// the backend answers its JSON scalar.
class LessonProgressBackend final {
public:
    // The operation name is noted before anything can throw, so failed attempts show up in calls
    // too. An unknown id is answered as a JSON null field, not as an error, which is how the
    // repository learns that it has to create the record.
    GraphQLResponse answer(const GraphQLRequest &request) {
        calls.append(request.operationName());
        if (request.isMutation()) return mutate(request);
        // Reads fail here; mutations left one line earlier and check the same flag themselves,
        // after keeping their input.
        if (failTransport) throw Exception(u"connection refused"_s);
        const QString id = request.variables()[u"id"].asString();
        QJsonObject data;
        data.insert(u"getUserLessonProgress"_s,
                    records.count(id) ? QJsonValue(records[id]) : QJsonValue(QJsonValue::Null));
        return GraphQLResponse(QJsonValue(data));
    }

    // The input is kept first, so a test can see what was sent even when the write then fails or
    // loses its race.
    GraphQLResponse mutate(const GraphQLRequest &request) {
        inputs.append(request.variables()[u"input"]);
        if (failTransport) throw Exception(u"connection refused"_s);
        const QJsonObject input = request.variables()[u"input"].toQJson().toObject();
        const QString id = input.value(u"id").toString();
        if (request.operationName() == u"CreateUserLessonProgress") {
            // One shot: the flag is cleared at once, so a later create succeeds. With a winner
            // set, its record appears as if another writer had been faster; without one, the read
            // that follows still finds nothing.
            if (loseNextCreate) {
                loseNextCreate = false;
                if (winner) records[id] = *winner;
                return FakeGraphQLClient::errorResponse(
                    {u"The conditional request failed (ConditionalCheckFailedException)"_s});
            }
            // A create stores the input whole, replacing whatever was there.
            records[id] = input;
        } else {
            // An update overlays field by field, so a stored field that the input leaves out keeps
            // its value. An unknown id starts from an empty object instead of failing.
            QJsonObject record = records[id];
            for (auto it = input.begin(); it != input.end(); ++it)
                record.insert(it.key(), it.value());
            records[id] = record;
        }
        // The answer carries no record, so tests learn the effect of a write from records, not
        // from the reply.
        return GraphQLResponse(QJsonValue(QJsonObject()));
    }

    // The count() check matters: operator[] alone would insert an empty object for an unknown id,
    // and later reads would then find a record.
    QJsonObject record(const QString &id) {
        return records.count(id) ? records[id] : QJsonObject();
    }

    // Operation names in order of arrival. Requests taken by another handler are missing here.
    QStringList calls;
    // Kept as OrderedJson because QJsonObject sorts its keys, which would spoil the exact text
    // comparison of an input.
    QList<OrderedJson> inputs;
    // Keyed by user and lesson joined with '#', such as "u1#s1".
    std::map<QString, QJsonObject> records;
    // While set, each read and each mutation throws; tests clear it to bring the backend back.
    bool failTransport = false;
    bool loseNextCreate = false;
    std::optional<QJsonObject> winner;  // what the other writer of a lost create left
};

// Both lists are passed as JSON text. The result has no id field, since records are found by their
// map key alone.
QJsonObject cloudRecordLessonProgressRepository(const QString &steps, const QString &progress,
                                                bool completed) {
    return {{u"completedSteps"_s, steps},
            {u"stepProgress"_s, progress},
            {u"isFullyCompleted"_s, completed}};
}

// Members are built in declaration order and each layer takes the ones above it, so database and
// clock must come before the repositories, and both repositories before the facade.
class LessonProgressRepositoryTest : public ::testing::Test {
protected:
    // Flattens two levels: a failed read is reported as a test failure and then looks like a
    // missing row. Callers that dereference the result directly rely on an earlier write having
    // made the row.
    std::optional<LocalLessonProgressTableData> localRow(const QString &scenarioId) {
        auto outcome = runTask(_local.getProgress(scenarioId));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        return outcome.value ? *outcome.value : std::nullopt;
    }

    TestDatabase _device{u"u1"_s};
    // The 123 milliseconds let a test see that cloud timestamps keep them:
    // "2024-05-01T10:20:30.123Z".
    FixedClock _clock{DateTime::utc(2024, 5, 1, 10, 20, 30, 123)};
    LocalLessonProgressRepository _local{_device.database, _clock};
    LessonProgressBackend _backend;
    FakeGraphQLClient _client{
        [this](const GraphQLRequest &request) { return _backend.answer(request); }};
    AmplifyLessonProgressApi _api{_client};
    // The user id comes through defaultUserId() instead of a fixed text. The test without a user
    // clears the sub after this construction and depends on the change being noticed.
    AmplifyLessonProgressRepository _cloud{
        _api, AmplifyLessonProgressRepository::defaultUserId(_device.user), _clock};
    LessonProgressRepository _facade{_local, _cloud};
};

}  // namespace

// For a new lesson the cloud write is a read that finds nothing, then a create. Both stores start
// with empty lists, "[]" and "{}", next to the raised flag.
TEST_F(LessonProgressRepositoryTest, MarkCompletedOnANewLessonCreatesBothCopies) {
    ASSERT_TRUE(runTask(_facade.markCompleted(u"s1"_s)).ok());
    ASSERT_TRUE(runTask(_facade.cloudWritesSettled()).ok());
    const auto row = localRow(u"s1"_s);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->completedStepsJson, u"[]");
    EXPECT_EQ(row->stepProgressJson, u"{}");
    EXPECT_TRUE(row->isFullyCompleted);
    EXPECT_EQ(_backend.calls,
              (QStringList{u"GetUserLessonProgress"_s, u"CreateUserLessonProgress"_s}));
    // Comparing the whole text pins the key order, the lists being sent as text instead of nested
    // JSON, and all three timestamps coming from the same clock reading.
    EXPECT_EQ(
        _backend.inputs.value(0).toJsonString(),
        uR"({"id":"u1#s1","userId":"u1","scenarioId":"s1","completedSteps":"[]",)"
        uR"("stepProgress":"{}","isFullyCompleted":true,)"
        uR"("lastAccessedAt":"2024-05-01T10:20:30.123Z","updatedAt":"2024-05-01T10:20:30.123Z",)"
        uR"("createdAt":"2024-05-01T10:20:30.123Z"})"_s);
}

// Completion comes first on purpose: the later save carries no flag, so this shows that saving
// lists does not reset a flag already raised.
TEST_F(LessonProgressRepositoryTest, SaveAfterCompletionKeepsTheFlagInBothStores) {
    ASSERT_TRUE(runTask(_facade.markCompleted(u"s1"_s)).ok());
    const StepProgress progress{{u"reading"_s, QVariantMap{{u"score"_s, 2}}}};
    ASSERT_TRUE(runTask(_facade.saveProgress({u"reading"_s}, u"s1"_s, progress)).ok());
    ASSERT_TRUE(runTask(_facade.cloudWritesSettled()).ok());
    EXPECT_TRUE(localRow(u"s1"_s)->isFullyCompleted);
    const QJsonObject record = _backend.record(u"u1#s1"_s);
    EXPECT_EQ(record.value(u"isFullyCompleted"), QJsonValue(true));
    EXPECT_EQ(record.value(u"completedSteps"), QJsonValue(u"[\"reading\"]"_s));
    EXPECT_EQ(record.value(u"stepProgress"), QJsonValue(u"{\"reading\":{\"score\":2}}"_s));
    // The second write finds the record made by the first, so it has to end in an update and not
    // in another create.
    EXPECT_EQ(_backend.calls.last(), u"UpdateUserLessonProgress");
    EXPECT_TRUE(*runTask(_facade.isCompleted(u"s1"_s)).value);
}

TEST_F(LessonProgressRepositoryTest, ReadJoinsBothCopiesAndWritesTheJoinBackToBoth) {
    // The local save reached the disk; its cloud write was lost to a failing network.
    _backend.failTransport = true;
    const StepProgress local{{u"exercises"_s, QVariantMap{{u"answered"_s, 4}}},
                             {u"reading"_s, QVariantMap{{u"local"_s, true}}}};
    ASSERT_TRUE(runTask(_facade.saveProgress({u"exercises"_s, u"reading"_s}, u"s1"_s, local)).ok());
    // Marked through the local repository directly, so no cloud write is queued for it and the
    // joined flag can only come from the local row.
    ASSERT_TRUE(runTask(_local.markCompleted(u"s1"_s)).ok());
    // Drains the queued save while the network still fails. Left pending, it could run after the
    // flag is cleared and change the cloud record set up below.
    ASSERT_TRUE(runTask(_facade.cloudWritesSettled()).ok());
    _backend.failTransport = false;
    _backend.records[u"u1#s1"_s] = cloudRecordLessonProgressRepository(
        u"[\"reading\",\"deepDive\"]"_s, u"{\"reading\":{\"cloud\":1}}"_s, false);

    const auto outcome = runTask(_facade.getProgress(u"s1"_s));
    ASSERT_TRUE(outcome.ok() && outcome.value->has_value());
    const LessonProgressSnapshot &snapshot = **outcome.value;
    // The union of {exercises, reading} and {reading, deepDive}, each step once and in lesson
    // order, not in the order of either copy.
    const QStringList joined{u"reading"_s, u"deepDive"_s, u"exercises"_s};
    // Progress is joined per step, not per key. "reading" exists in both copies and the cloud's
    // map wins whole, so the "local" key is gone; "exercises" exists only locally and is kept.
    const StepProgress joinedProgress{{u"exercises"_s, QVariantMap{{u"answered"_s, 4.0}}},
                                      {u"reading"_s, QVariantMap{{u"cloud"_s, 1.0}}}};
    EXPECT_EQ(snapshot.completedSteps, joined);
    EXPECT_EQ(snapshot.stepProgress, joinedProgress);
    // The flag is raised if either copy has it: local true and cloud false give true.
    EXPECT_TRUE(snapshot.isFullyCompleted);

    const auto row = localRow(u"s1"_s);
    EXPECT_EQ(LocalLessonProgressRepository::parseCompletedSteps(*row), joined);
    EXPECT_EQ(LocalLessonProgressRepository::parseStepProgress(*row), joinedProgress);
    EXPECT_TRUE(row->isFullyCompleted);
    // The write back to the cloud is queued like any other, so it must settle before the cloud
    // copy is read.
    ASSERT_TRUE(runTask(_facade.cloudWritesSettled()).ok());
    // Reading through the cloud repository shows the backend's own copy; the facade would join it
    // with the local row again and hide a missing write.
    const auto cloud = runTask(_cloud.getProgress(u"s1"_s));
    EXPECT_EQ(**cloud.value, (CloudLessonProgress{joined, joinedProgress, true}));
}

// With no local row the join equals the cloud copy, so only the local side needs a write and the
// single read remains the only request.
TEST_F(LessonProgressRepositoryTest, CloudOnlyRecordIsMirroredToTheLocalRow) {
    _backend.records[u"u1#s1"_s] =
        cloudRecordLessonProgressRepository(u"[\"reading\"]"_s, u"{}"_s, true);
    const auto outcome = runTask(_facade.getProgress(u"s1"_s));
    ASSERT_TRUE(outcome.ok() && outcome.value->has_value());
    EXPECT_EQ((*outcome.value)->completedSteps, QStringList{u"reading"_s});
    const auto row = localRow(u"s1"_s);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->completedStepsJson, u"[\"reading\"]");
    EXPECT_TRUE(row->isFullyCompleted);
    EXPECT_EQ(_backend.calls, QStringList{u"GetUserLessonProgress"_s});  // nothing pushed back
}

TEST_F(LessonProgressRepositoryTest, WithoutAUserTheLocalStoreAloneAnswersAndNothingIsSent) {
    _device.user.setSub(QString());
    // The outer optional is the task's result, the inner one the progress: the read succeeded and
    // found nothing.
    EXPECT_FALSE(runTask(_facade.getProgress(u"s1"_s)).value->has_value());
    EXPECT_FALSE(*runTask(_facade.isCompleted(u"s1"_s)).value);
    ASSERT_TRUE(runTask(_facade.saveProgress({u"reading"_s}, u"s1"_s, {})).ok());
    ASSERT_TRUE(runTask(_facade.markCompleted(u"s1"_s)).ok());
    const auto snapshot = runTask(_facade.getProgress(u"s1"_s));
    ASSERT_TRUE(snapshot.value->has_value());
    EXPECT_EQ((*snapshot.value)->completedSteps, QStringList{u"reading"_s});
    EXPECT_TRUE(*runTask(_facade.isCompleted(u"s1"_s)).value);
    EXPECT_TRUE(_backend.calls.isEmpty());
}

// Calls the cloud repository directly, past the facade's queue, so the full request sequence is
// finished when the task ends.
TEST_F(LessonProgressRepositoryTest, LostCreateLeadsToOneReadAndAtMostOneUpdate) {
    struct Case {
        const char *why;
        // Also selects the case: present, the second read finds a record and one update follows;
        // absent, that read finds nothing and the save ends there.
        std::optional<QJsonObject> winner;
        QStringList calls;
    };
    const Case cases[] = {
        {"the other writer's record is found",
         cloudRecordLessonProgressRepository(u"[\"summary\"]"_s, u"{}"_s, true),
         {u"GetUserLessonProgress"_s, u"CreateUserLessonProgress"_s, u"GetUserLessonProgress"_s,
          u"UpdateUserLessonProgress"_s}},
        {"no record found: given up",
         std::nullopt,
         {u"GetUserLessonProgress"_s, u"CreateUserLessonProgress"_s, u"GetUserLessonProgress"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The cases share one backend, so calls and records left by the previous case have to go
        // before the next one starts.
        _backend.calls.clear();
        _backend.records.clear();
        _backend.loseNextCreate = true;
        _backend.winner = c.winner;
        // Expected to succeed in both cases: giving up after the second read is not raised as an
        // error.
        ASSERT_TRUE(runTask(_cloud.saveProgress({u"reading"_s}, u"s1"_s, {})).ok());
        EXPECT_EQ(_backend.calls, c.calls);
        if (c.winner) {
            const QJsonObject record = _backend.record(u"u1#s1"_s);
            // The update replaces the winner's ["summary"] with this save's ["reading"], while the
            // flag raised by the winner stays true.
            EXPECT_EQ(record.value(u"completedSteps"), QJsonValue(u"[\"reading\"]"_s));
            EXPECT_EQ(record.value(u"isFullyCompleted"), QJsonValue(true));
        }
    }
}

TEST_F(LessonProgressRepositoryTest, CloudFailuresNeverReachTheCaller) {
    _backend.failTransport = true;
    EXPECT_TRUE(runTask(_facade.saveProgress({u"reading"_s}, u"s1"_s, {})).ok());
    EXPECT_TRUE(runTask(_facade.markCompleted(u"s1"_s)).ok());
    ASSERT_TRUE(runTask(_facade.cloudWritesSettled()).ok());
    EXPECT_TRUE(localRow(u"s1"_s)->isFullyCompleted);
    // With the cloud read failing, the local row alone supplies the snapshot.
    const auto snapshot = runTask(_facade.getProgress(u"s1"_s));
    ASSERT_TRUE(snapshot.ok() && snapshot.value->has_value());
    EXPECT_TRUE((*snapshot.value)->isFullyCompleted);
    // A step progress JSON cannot encode: stored locally as a list, the cloud save dropped.
    _backend.failTransport = false;
    const StepProgress withSet{
        {u"flashcards"_s, QVariantMap{{u"seen"_s, QVariant::fromValue(QSet<QString>{u"w"_s})}}}};
    EXPECT_TRUE(runTask(_facade.saveProgress({}, u"s2"_s, withSet)).ok());
    ASSERT_TRUE(runTask(_facade.cloudWritesSettled()).ok());
    EXPECT_EQ(localRow(u"s2"_s)->stepProgressJson, u"{\"flashcards\":{\"seen\":[\"w\"]}}");
    // An empty object is what record() gives for an unknown id, so this means that no record was
    // created for the second lesson.
    EXPECT_TRUE(_backend.record(u"u1#s2"_s).isEmpty());
}

// A backend that accepts connections and never answers: the learner's save must not wait.
TEST_F(LessonProgressRepositoryTest, WritesReturnAtLocalSpeedWhileTheBackendDoesNotAnswer) {
    // A handler that gives no answer leaves the request held in the client until releaseHeld().
    _client.setHandler([](const GraphQLRequest &) { return std::optional<GraphQLResponse>(); });
    // Started and then polled, so a save that waited for the held request would show up as a
    // failed waitUntil().
    auto save = startTask(_facade.saveProgress({u"reading"_s}, u"s1"_s, {}));
    ASSERT_TRUE(waitUntil([&] { return save.finished(); }));
    EXPECT_EQ(save.outcome->value, true);
    auto mark = startTask(_facade.markCompleted(u"s1"_s));
    ASSERT_TRUE(waitUntil([&] { return mark.finished(); }));
    EXPECT_EQ(mark.outcome->value, true);
    const auto row = localRow(u"s1"_s);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->completedStepsJson, u"[\"reading\"]");
    EXPECT_TRUE(row->isFullyCompleted);
    // The cloud writes wait one behind the other, not beside each other.
    EXPECT_EQ(_client.inFlight(), 1);

    // The handler is swapped before the release: the second write sends its requests once the
    // first has ended, and the old handler would hold those too.
    _client.setHandler([this](const GraphQLRequest &request) { return _backend.answer(request); });
    _client.releaseHeld();
    ASSERT_TRUE(runTask(_facade.cloudWritesSettled()).ok());
    // The flag was raised by the second write, so finding it shows that the queue moved on after
    // the first one.
    EXPECT_EQ(_backend.record(u"u1#s1"_s).value(u"isFullyCompleted"), QJsonValue(true));
}

// Saves of one lesson that queue up behind an unanswered write reach the cloud as one write with
// the newest lists and every flag raised meanwhile; another lesson's write keeps its turn.
TEST_F(LessonProgressRepositoryTest, QueuedSavesOfALessonReachTheCloudAsOneWrite) {
    _client.setHandler([](const GraphQLRequest &) { return std::optional<GraphQLResponse>(); });
    const StepProgress last{{u"focusDrill"_s, QVariantMap{{u"completedSentences"_s, 4}}}};
    // This save takes the only slot in flight. The next three writes for the same lesson find it
    // busy and fold into a single waiting write.
    ASSERT_EQ(runTask(_facade.saveProgress({u"reading"_s}, u"s1"_s, {})).value, true);
    ASSERT_EQ(runTask(_facade.saveProgress({u"reading"_s, u"deepDive"_s}, u"s1"_s, {})).value,
              true);
    // Placed between two saves, so the merged write must carry a flag that the last save does not
    // mention.
    ASSERT_EQ(runTask(_facade.markCompleted(u"s1"_s)).value, true);
    ASSERT_EQ(
        runTask(_facade.saveProgress({u"reading"_s, u"deepDive"_s, u"focusDrill"_s}, u"s1"_s, last))
            .value,
        true);
    ASSERT_EQ(runTask(_facade.saveProgress({u"reading"_s}, u"s2"_s, {})).value, true);
    EXPECT_EQ(_client.inFlight(), 1);

    _client.setHandler([this](const GraphQLRequest &request) { return _backend.answer(request); });
    _client.releaseHeld();  // the first write's read fails; it creates the record
    ASSERT_TRUE(runTask(_facade.cloudWritesSettled()).ok());
    // The first read went to the holding handler and is not listed. What remains is the create of
    // the first write, a read and an update for the three merged writes, and a read and a create
    // for the other lesson.
    EXPECT_EQ(_backend.calls,
              (QStringList{u"CreateUserLessonProgress"_s, u"GetUserLessonProgress"_s,
                           u"UpdateUserLessonProgress"_s, u"GetUserLessonProgress"_s,
                           u"CreateUserLessonProgress"_s}));
    const QJsonObject record = _backend.record(u"u1#s1"_s);
    // The newest list replaces the earlier ones; nothing is joined across the queued saves.
    EXPECT_EQ(record.value(u"completedSteps"),
              QJsonValue(u"[\"reading\",\"deepDive\",\"focusDrill\"]"_s));
    EXPECT_EQ(record.value(u"stepProgress"),
              QJsonValue(u"{\"focusDrill\":{\"completedSentences\":4}}"_s));
    EXPECT_EQ(record.value(u"isFullyCompleted"), QJsonValue(true));
    EXPECT_EQ(_backend.record(u"u1#s2"_s).value(u"completedSteps"), QJsonValue(u"[\"reading\"]"_s));
}

// The local store normally decides the result. Once it fails, the save has to report what the
// cloud did, so the same call gives true or false depending on the backend.
TEST_F(LessonProgressRepositoryTest, ASaveNoStoreKeptIsNeverReportedAsSaved) {
    runTask(_device.database.close());  // every local statement fails from here on
    const struct {
        const char *why;
        bool cloudDown;
        // The value expected from both saveProgress() and markCompleted() in this row.
        bool saved;
    } rows[] = {{"the cloud takes it", false, true}, {"the cloud is down too", true, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        _backend.failTransport = row.cloudDown;
        EXPECT_EQ(runTask(_facade.saveProgress({u"reading"_s}, u"s1"_s, {})).value, row.saved);
        EXPECT_EQ(runTask(_facade.markCompleted(u"s1"_s)).value, row.saved);
    }
}

// Decoding works part by part, so one bad field does not spoil the others. In ["reading",3] the
// number is dropped and "reading" stays; a step whose progress is 5 is kept with an empty map. The
// flag counts only as a JSON boolean, so the text "true" reads as false.
TEST(DecodeCloudLessonProgress, KeepsOnlyWellShapedParts) {
    struct Case {
        const char *why;
        QJsonObject record;
        CloudLessonProgress expected;
    };
    const Case cases[] = {
        {"JSON text fields",
         cloudRecordLessonProgressRepository(u"[\"reading\",3]"_s,
                                             u"{\"exercises\":5,\"reading\":{\"a\":1}}"_s, true),
         {{u"reading"_s},
          {{u"exercises"_s, {}}, {u"reading"_s, QVariantMap{{u"a"_s, 1.0}}}},
          true}},
        {"already decoded fields",
         {{u"completedSteps"_s, QJsonArray{u"summary"_s}},
          {u"stepProgress"_s, QJsonObject{}},
          {u"isFullyCompleted"_s, u"true"_s}},
         {{u"summary"_s}, {}, false}},
        {"missing and malformed", {{u"completedSteps"_s, u"[oops"_s}}, {{}, {}, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(decodeCloudLessonProgress(c.record), c.expected);
    }
}

// Known steps come first in lesson order, then unknown names, the cloud's before the local ones.
// Here reading, practice and summary are sorted into place, "reading" appears once although both
// sides have it, and "custom" precedes "extra".
TEST(MergeLessonProgress, KeepsEveryStepInLessonOrder) {
    const CloudLessonProgress cloud{{u"summary"_s, u"custom"_s, u"reading"_s}, {}, false};
    const CloudLessonProgress local{{u"practice"_s, u"reading"_s, u"extra"_s}, {}, false};
    EXPECT_EQ(mergeLessonProgress(cloud, local).completedSteps,
              (QStringList{u"reading"_s, u"practice"_s, u"summary"_s, u"custom"_s, u"extra"_s}));
}

TEST(LessonStep, NamesRoundTripInLessonOrderAndUnknownNamesAreNone) {
    QStringList names;
    for (const LessonStep step : kAllLessonSteps) {
        names.append(lessonStepName(step));
        EXPECT_EQ(lessonStepFromName(lessonStepName(step)), step);
    }
    // These names are stored in both copies and their order drives the merge, so a renamed or
    // moved step changes how existing progress is read.
    EXPECT_EQ(names, (QStringList{u"reading"_s, u"deepDive"_s, u"focusDrill"_s, u"exercises"_s,
                                  u"flashcards"_s, u"practice"_s, u"summary"_s}));
    EXPECT_EQ(lessonStepText(LessonStep::DeepDive), u"LessonStep.deepDive");
    // Lookup is case-sensitive: "Reading" is not "reading".
    EXPECT_FALSE(lessonStepFromName(u"Reading").has_value());
    EXPECT_EQ(
        lessonProgressMutationResultText(LessonProgressMutationResult::ConditionalCheckFailed),
        u"LessonProgressMutationResult.conditionalCheckFailed");
}
