/*
 * Runs the Amplify roadmap repository against a local cloud, so what is checked is the round trip
 * through client, cloud and store. The tests build a three-step roadmap, save it for the signed-in
 * user, then act on the returned copy, whose id the later calls need. Identity is shared state:
 * cloud fixture, repository user and owner written on save must switch together. Test hooks change
 * how the cloud behaves mid-test, so they have to be set before the call they are meant to affect.
 * Polling a content job moves it forward, which makes the number and order of polls part of what
 * is tested.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <memory>

#include "data/database/sqlite.h"
#include "data/roadmap/amplify_roadmap_repository.h"
#include "localcloud/cloud_store.h"
#include "localcloud/local_cloud.h"
#include "localcloud/operations/roadmap_operations.h"
#include "support/fixed_current_user.h"
#include "support/local_cloud_fixture.h"
#include "support/roadmap_test_support.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

// The repository against the local cloud over HTTP, as whoever is signed in.
class RoadmapCloudTest : public ::testing::Test {
protected:
    // Declaration order matters: the client is made from the fixture, and the repository is built
    // from the client and the user. Members are destroyed in reverse, so the repository goes first
    // and the fixture outlives everything built on it.
    LocalCloudFixture lc;
    std::unique_ptr<HttpGraphQLClient> client = lc.makeClient(u"alice"_s);
    FixedCurrentUser user{u"alice"_s};
    AmplifyRoadmapRepository repository{*client, user};

    // Switches identity in all three places at once. If only one changed, the cloud, the
    // repository's current user and the owner that saved() writes would disagree about who is
    // calling.
    void signIn(const QString &sub) {
        lc.setSub(sub);
        user.setSub(sub);
        signedIn = sub;
    }

    // Gives steps 0 to 2, and the tests lean on this shape: step 0 is in progress with two
    // satellites, while steps 1 and 2 have none. The owner is left unset because saved() fills it
    // in.
    static Roadmap draft(const QString &language, const QString &level) {
        Roadmap roadmap;
        roadmap.title = language + u' ' + level;
        roadmap.targetLanguage = language;
        roadmap.cefrLevel = level;
        roadmap.nextLevel = u"B1"_s;
        roadmap.totalStepsInLevel = 3;
        RoadmapStep first;
        first.title = u"Greetings"_s;
        first.status = u"in_progress"_s;
        // isMandatory keeps its default here. The progress test relies on that default being true:
        // step 0 does not count as completed while this satellite is pending.
        RoadmapSatelliteStep mandatory;
        mandatory.type = u"listening"_s;
        RoadmapSatelliteStep optional;
        optional.type = u"tutor_bot"_s;
        optional.isMandatory = false;
        first.satelliteSteps = QList{mandatory, optional};
        RoadmapStep second;
        second.title = u"Bakery"_s;
        roadmap.steps = {first, second, RoadmapStep{}};
        return roadmap;
    }

    // Stored for whoever is signed in.
    Roadmap saved(Roadmap roadmap) {
        // Overwrites whatever owner the argument carried, so a roadmap cannot be saved for someone
        // else through this helper.
        roadmap.userId = signedIn;
        // EXPECT is used because gtest's ASSERT macros return without a value and so do not fit a
        // function that returns one. After a failed save the test therefore goes on with a default
        // Roadmap.
        const auto outcome = runTask(repository.saveRoadmap(roadmap));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        return outcome.value.value_or(Roadmap{});
    }

    // Runs `call` signed in as `sub`, then signs Alice in again.
    template <typename Call>
    auto as(const QString &sub, Call call) {
        // The call has to finish its work before it returns, as runTask does, because identity
        // switches back right after it. It ends as Alice whoever was signed in before, so a test
        // in the middle of Bob's session would lose it here.
        signIn(sub);
        auto result = call();
        signIn(u"alice"_s);
        return result;
    }

    // Must start as the same user that the client and the repository's user are created with,
    // since the tests save without calling signIn first.
    QString signedIn = u"alice"_s;
};

TEST_F(RoadmapCloudTest, EachKindOfContentTakesItsOwnTimeAndEndsInContentOfTheRoadmap) {
    const Roadmap spanish = saved(draft(u"es"_s, u"A2"_s));
    const QString id = *spanish.id;
    // Two dereferences: the outer optional is the outcome of the call, the inner one tells whether
    // there is a job at all.
    const QString jobId = (**runTask(repository.ensureNodeContent(id, 1, u"en"_s)).value).id;
    struct Poll {
        QString scenario, listening, reading, overall;
    };
    // One row per poll, in order. The kinds finish at different times: scenario and reading at the
    // second poll, listening at the third, and the overall status stays GENERATING until the last
    // is ready.
    const Poll polls[] = {
        {u"GENERATING"_s, u"GENERATING"_s, u"GENERATING"_s, u"GENERATING"_s},
        {u"READY"_s, u"GENERATING"_s, u"READY"_s, u"GENERATING"_s},
        {u"READY"_s, u"READY"_s, u"READY"_s, u"READY"_s},
    };
    for (const Poll &expected : polls) {
        const auto job = *runTask(repository.getContentJob(jobId)).value;
        ASSERT_TRUE(job);
        EXPECT_EQ(job->scenarioStatus, expected.scenario);
        EXPECT_EQ(job->listeningStatus, expected.listening);
        EXPECT_EQ(job->readingStatus, expected.reading);
        EXPECT_EQ(job->status, expected.overall);
        // A content id appears together with its own kind's READY, not with the overall one: at
        // the second poll reading already has an id while the job is still GENERATING.
        EXPECT_EQ(job->readingContentId.has_value(), expected.reading == u"READY");
    }
    // A fourth poll, past the end of the table: a finished job stays finished. The ids end in the
    // node index the job was ensured for, here 1.
    const auto ready = *runTask(repository.getContentJob(jobId)).value;
    EXPECT_EQ(ready->scenarioContentId, u"scenario-"_s + id + u"-1");
    EXPECT_EQ(ready->listeningContentId, u"listening-"_s + id + u"-1");
    EXPECT_EQ(ready->readingContentId, u"reading-"_s + id + u"-1");
    EXPECT_EQ(ready->failureMessage, std::nullopt);

    // A language without sessions of its own gets its lesson, and says why the rest fails.
    const Roadmap korean = saved(draft(u"ko"_s, u"A1"_s));
    const QString koreanJob =
        (**runTask(repository.ensureNodeContent(*korean.id, 0, u"en"_s)).value).id;
    (void)runTask(repository.getContentJob(koreanJob));
    // The second poll is the one examined, since the table above has the scenario turning READY
    // there. One ready kind beside two failed ones makes the overall status PARTIAL instead of
    // FAILED.
    const auto partial = *runTask(repository.getContentJob(koreanJob)).value;
    EXPECT_TRUE(partial->isScenarioReady());
    EXPECT_TRUE(partial->isListeningFailed() && partial->isReadingFailed());
    EXPECT_EQ(partial->status, u"PARTIAL"_s);
    EXPECT_EQ(partial->failureMessage,
              u"Listening and reading sessions are not available in ko yet."_s);

    // A scripted failure, with or without a message.
    lc.hook(localcloud::kRoadmapJobsHook.toString(),
            {{u"scripts"_s, QJsonObject{{u"reading"_s, QJsonArray{u"FAILED"_s}}}},
             {u"failureMessage"_s, QJsonValue::Null}});
    // Node 2 has no job yet, so this starts one under the script just set. The answer to
    // ensureNodeContent already shows the failure without a poll, and the explicit null message
    // arrives as no message.
    const auto failed = *runTask(repository.ensureNodeContent(id, 2, {})).value;
    EXPECT_TRUE(failed->isReadingFailed());
    EXPECT_EQ(failed->failureMessage, std::nullopt);
    // The hook refuses a script for a kind it does not know, so a misspelt kind in a test shows up
    // as status 400 instead of being ignored.
    EXPECT_EQ(
        lc.post(u"/__test/"_s + localcloud::kRoadmapJobsHook, R"({"scripts":{"video":["READY"]}})")
            .status,
        400);
}

}  // namespace

TEST_F(RoadmapCloudTest, ARoadmapIsStoredReadListedAndDeleted) {
    const Roadmap french = saved(draft(u"fr"_s, u"A2"_s));
    const Roadmap german = saved(draft(u"de"_s, u"A2"_s));
    ASSERT_TRUE(german.id);
    EXPECT_NE(german.id, french.id);
    EXPECT_EQ(german.userId, u"alice"_s);
    // Compared with a fresh draft, so fields left at their defaults must survive the round trip as
    // well.
    EXPECT_EQ(german.steps, draft(u"de"_s, u"A2"_s).steps);
    ASSERT_TRUE(german.createdAt);
    EXPECT_EQ(german.createdAt, german.updatedAt);
    EXPECT_TRUE(german.createdAt->isUtc());

    const auto byId = runTask(repository.getRoadmapById(*german.id)).value;
    ASSERT_TRUE(byId && *byId);
    EXPECT_EQ((*byId)->steps, german.steps);
    EXPECT_EQ((*byId)->nextLevel, u"B1"_s);
    EXPECT_EQ((*byId)->totalStepsInLevel, 3);
    // draft() sets cefrLevel and leaves currentLevel alone, yet it reads back as the same level.
    EXPECT_EQ((*byId)->currentLevel, u"A2"_s);

    const auto byLanguage = runTask(repository.getRoadmap(u"de"_s, u"alice"_s)).value;
    ASSERT_TRUE(byLanguage && *byLanguage);
    EXPECT_EQ((*byLanguage)->id, german.id);

    // The French roadmap of the same level comes first in the store.
    const auto byLevel = runTask(repository.getRoadmapByLevel(u"a2"_s, u"de"_s, u"alice"_s)).value;
    // The lookup asked for "a2" while "A2" was stored, so the level matches regardless of case.
    // Getting the French id here would mean the language was not taken into account.
    ASSERT_TRUE(byLevel && *byLevel);
    EXPECT_EQ((*byLevel)->id, german.id);

    const auto listed = runTask(repository.listByUser(u"alice"_s)).value;
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2);
    EXPECT_EQ((*listed)[0].id, french.id);
    // Asking for another user's list succeeds with an empty list; it is not an error.
    EXPECT_TRUE(
        as(u"bob"_s, [&] { return runTask(repository.listByUser(u"alice"_s)); }).value->isEmpty());

    ASSERT_TRUE(runTask(repository.deleteRoadmap(*german.id)).ok());
    // Reading a deleted id is a success holding nothing, whereas deleting it a second time is an
    // error.
    EXPECT_FALSE(*runTask(repository.getRoadmapById(*german.id)).value);
    EXPECT_EQ(runTask(repository.deleteRoadmap(*german.id)).errorText(),
              u"Exception: deleteRoadmap failed: The conditional request failed"_s);
    EXPECT_NE(saved(draft(u"de"_s, u"A2"_s)).id, german.id);
}

// The stand-in keeps records it parsed; an answer still follows what is stored, whoever wrote
// it: the steps a job may be ensured for after an update, and a change made to the row itself.
TEST_F(RoadmapCloudTest, AnswersFollowTheStoredRecordWhoeverWroteIt) {
    Roadmap roadmap = saved(draft(u"de"_s, u"A2"_s));
    ASSERT_TRUE(roadmap.id);
    EXPECT_TRUE(*runTask(repository.ensureNodeContent(*roadmap.id, 2, {})).value);

    // Leaves two steps, so index 2 is now out of range and ensureNodeContent answers with no job.
    // Appending two more makes four, and index 3 becomes valid.
    roadmap.steps.removeLast();
    ASSERT_TRUE(runTask(repository.updateRoadmap(roadmap)).ok());
    EXPECT_FALSE(*runTask(repository.ensureNodeContent(*roadmap.id, 2, {})).value);
    roadmap.steps.append(RoadmapStep{});
    roadmap.steps.append(RoadmapStep{});
    ASSERT_TRUE(runTask(repository.updateRoadmap(roadmap)).ok());
    EXPECT_TRUE(*runTask(repository.ensureNodeContent(*roadmap.id, 3, {})).value);

    // Writes to the row directly, past the cloud's own update path. A parsed record kept without
    // checking the stored one would still show the old title in the reads below.
    SqliteStatement rename = lc.cloud().store().database().prepare(
        "UPDATE roadmap_records SET record = json_set(record, '$.title', 'Renamed') WHERE id = ?1");
    rename.bind(1, *roadmap.id);
    rename.run();
    const auto read = runTask(repository.getRoadmapById(*roadmap.id)).value;
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->title, u"Renamed"_s);
    EXPECT_EQ((*read)->steps.size(), 4);
    const auto listed = runTask(repository.listByUser(u"alice"_s)).value;
    ASSERT_TRUE(listed && listed->size() == 1);
    EXPECT_EQ(listed->first().title, u"Renamed"_s);
}

TEST_F(RoadmapCloudTest, ListsStopAtTheirLimit) {
    // One more than the limit of 50. The drafts are identical, which also shows that one user may
    // hold many roadmaps of the same language and level.
    for (int i = 0; i < 51; ++i) (void)saved(draft(u"de"_s, u"A1"_s));
    EXPECT_EQ(runTask(repository.listByUser(u"alice"_s)).value->size(), 50);
}

TEST_F(RoadmapCloudTest, AnotherUsersRecordIsRefused) {
    signIn(u"bob"_s);
    const Roadmap bobs = saved(draft(u"de"_s, u"A2"_s));
    signIn(u"alice"_s);
    // The calls are stored as lambdas and run in the loop below, when Alice is signed in and Bob's
    // roadmap is already stored.
    const struct {
        const char *name;
        std::function<QString()> failure;
        QString expected;
    } cases[] = {
        {"delete", [&] { return runTask(repository.deleteRoadmap(*bobs.id)).errorText(); },
         u"Exception: deleteRoadmap failed: Not Authorized to access deleteUserRoadmap on type Mutation"_s},
        {"node write",
         [&] {
             // Passing the snapshot spares the repository its own read, which would find nothing
             // for Alice. That way the write itself reaches the cloud and is refused there; the
             // last case leaves the snapshot out and fails earlier, with a different message.
             return runTask(repository.updateNodeProgress(*bobs.id, 0, u"completed"_s,
                                                          {.roadmapSnapshot = bobs}))
                 .errorText();
         },
         u"Exception: updateNodeProgress failed: Not Authorized to access updateRoadmapNodeState on type Mutation"_s},
        {"satellite write",
         [&] {
             return runTask(repository.updateSatelliteProgress(*bobs.id, 0, 0, u"completed"_s,
                                                               {.roadmapSnapshot = bobs}))
                 .errorText();
         },
         u"Exception: updateSatelliteProgress failed: Not Authorized to access updateRoadmapSatelliteState on type Mutation"_s},
        {"read is empty, so a write without snapshot finds nothing",
         [&] {
             return runTask(repository.updateNodeProgress(*bobs.id, 0, u"completed"_s)).errorText();
         },
         u"Exception: Roadmap not found: "_s + *bobs.id},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.failure(), c.expected);
    }
    // Read as Bob, because Alice would get nothing. Equal steps show that none of the refused
    // writes left a partial change.
    const auto untouched =
        as(u"bob"_s, [&] { return runTask(repository.getRoadmapById(*bobs.id)); }).value;
    ASSERT_TRUE(untouched && *untouched);
    EXPECT_EQ((*untouched)->steps, bobs.steps);
}

TEST_F(RoadmapCloudTest, UpdateRepairsOwnershipWithoutTouchingAnotherUsersRecord) {
    signIn(u"bob"_s);
    const Roadmap bobs = saved(draft(u"de"_s, u"A2"_s));
    signIn(u"alice"_s);
    // Still carries Bob's id and owner while Alice is signed in, which is the mismatch the update
    // has to repair.
    Roadmap stale = bobs;
    stale.steps[1].status = u"completed"_s;

    // Alice has no German roadmap: the repair creates one for her.
    const auto created = runTask(repository.updateRoadmap(stale));
    ASSERT_TRUE(created.ok()) << created.errorText().toStdString();
    EXPECT_NE(created.value->id, bobs.id);
    EXPECT_EQ(created.value->userId, u"alice"_s);
    EXPECT_EQ(created.value->steps[1].status, u"completed");

    // Now she has one: the repair updates it.
    stale.steps[2].status = u"in_progress"_s;
    // The copy still has Bob's id, so the repository has to find Alice's own German roadmap by
    // itself. The same id as before and a list of one show that no second roadmap was created.
    const auto redirected = runTask(repository.updateRoadmap(stale));
    ASSERT_TRUE(redirected.ok()) << redirected.errorText().toStdString();
    EXPECT_EQ(redirected.value->id, created.value->id);
    EXPECT_EQ(redirected.value->steps[2].status, u"in_progress");
    EXPECT_EQ(runTask(repository.listByUser(u"alice"_s)).value->size(), 1);

    const auto bobsNow =
        as(u"bob"_s, [&] { return runTask(repository.getRoadmapById(*bobs.id)); }).value;
    ASSERT_TRUE(bobsNow && *bobsNow);
    EXPECT_EQ((*bobsNow)->steps, bobs.steps);
    EXPECT_EQ((*bobsNow)->userId, u"bob"_s);

    // An update of one's own roadmap goes straight through and keeps the route version.
    Roadmap own = *redirected.value;
    own.currentNodeIndex = 2;
    const auto updated = runTask(repository.updateRoadmap(own));
    ASSERT_TRUE(updated.ok()) << updated.errorText().toStdString();
    EXPECT_EQ(updated.value->currentNodeIndex, 2);
    EXPECT_EQ(updated.value->routeVersion, own.routeVersion);
}

TEST_F(RoadmapCloudTest, StepsAndSatellitesAreCompletedWithRecountedTotals) {
    const Roadmap roadmap = saved(draft(u"de"_s, u"A2"_s));
    const QString id = *roadmap.id;

    // Completing the step itself is not enough: the total stays 0 and the current node does not
    // move while a mandatory satellite is open.
    const auto main =
        runTask(repository.updateNodeProgress(id, 0, u"completed"_s, {.accuracy = 90}));
    ASSERT_TRUE(main.ok()) << main.errorText().toStdString();
    EXPECT_EQ(main.value->totalNodesCompleted, 0);  // its mandatory satellite is pending
    EXPECT_EQ(main.value->currentNodeIndex, 0);

    // Back to in progress so the satellite finishes the step.
    ASSERT_TRUE(runTask(repository.updateNodeProgress(id, 0, u"in_progress"_s)).ok());
    const auto sat = runTask(repository.updateSatelliteProgress(
        id, 0, 0, u"completed"_s, {.generatedContentId = u"lst-1"_s}));
    ASSERT_TRUE(sat.ok()) << sat.errorText().toStdString();
    // The optional tutor_bot satellite is still open, so only mandatory ones hold a step back.
    // Finishing the last of them completes the step, raises the total to 1 and moves the current
    // node from 0 to 1.
    EXPECT_EQ(sat.value->steps[0].status, u"completed");
    EXPECT_EQ(sat.value->totalNodesCompleted, 1);
    EXPECT_EQ(sat.value->currentNodeIndex, 1);

    const auto stored = runTask(repository.getRoadmapById(id)).value;
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->steps[0].status, u"completed");
    // The accuracy came with the first write. Neither the return to in_progress nor the satellite
    // write passed one, and neither erased it.
    EXPECT_EQ((*stored)->steps[0].accuracy, 90);
    EXPECT_EQ((*stored)->steps[0].completedAt, sat.value->steps[0].completedAt);
    EXPECT_EQ((*(*stored)->steps[0].satelliteSteps)[0].generatedContentId, u"lst-1"_s);
    EXPECT_EQ((*stored)->totalNodesCompleted, 1);
    EXPECT_EQ((*stored)->currentNodeIndex, 1);
    EXPECT_EQ((*stored)->routeVersion, roadmap.routeVersion);

    // With three steps, 3 is the first index out of range. Step 1 has no satellites, so even
    // satellite index 0 is invalid there.
    EXPECT_EQ(runTask(repository.updateNodeProgress(id, 3, u"completed"_s)).errorText(),
              u"Exception: Invalid node index: 3"_s);
    EXPECT_EQ(runTask(repository.updateSatelliteProgress(id, 1, 0, u"completed"_s)).errorText(),
              u"Exception: Invalid satellite index: 0"_s);
}

TEST_F(RoadmapCloudTest, AWriteOnAnOldRouteVersionIsReappliedOnTheCurrentOne) {
    const Roadmap snapshot = saved(draft(u"de"_s, u"A2"_s));
    // Moves the stored route version to 5 behind the snapshot's back, so the snapshot is now out
    // of date. The found flag confirms that the hook hit an existing roadmap; otherwise the test
    // would prove nothing.
    EXPECT_TRUE(lc.hook(localcloud::kRoadmapRouteVersionHook.toString(),
                        {{u"roadmapId"_s, *snapshot.id}, {u"routeVersion"_s, 5}})
                    .value(u"found")
                    .toBool());

    const auto outcome = runTask(repository.updateNodeProgress(*snapshot.id, 1, u"completed"_s,
                                                               {.roadmapSnapshot = snapshot}));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    // Version 5 in the result shows that the write was applied to the current record and did not
    // bring back the snapshot's version.
    EXPECT_EQ(outcome.value->routeVersion, 5);
    const auto stored = runTask(repository.getRoadmapById(*snapshot.id)).value;
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->steps[1].status, u"completed");
    // Completing node 1 moves the current node to 2, although step 0 is still in progress.
    EXPECT_EQ((*stored)->currentNodeIndex, 2);
}

TEST_F(RoadmapCloudTest, NodesEncodedTwiceReadTheSame) {
    const Roadmap roadmap = saved(draft(u"de"_s, u"A2"_s));
    // Switched on after the save, so the steps compared against were returned under the normal
    // encoding.
    lc.hook(localcloud::kRoadmapNodesEncodedTwiceHook.toString(), {{u"on"_s, true}});
    const auto read = runTask(repository.getRoadmapById(*roadmap.id)).value;
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->steps, roadmap.steps);
}

TEST_F(RoadmapCloudTest, ContentJobsGetReadyAfterPollsOrFail) {
    const Roadmap roadmap = saved(draft(u"de"_s, u"A2"_s));
    // With a value of 2, the job is PENDING when ensured, still not ready at the first poll and
    // ready at the second. An extra getContentJob call in between would shift that count.
    lc.hook(localcloud::kRoadmapJobsHook.toString(), {{u"pollsUntilReady"_s, 2}});
    const auto ensured = runTask(repository.ensureNodeContent(*roadmap.id, 1, u"en"_s)).value;
    ASSERT_TRUE(ensured && *ensured);
    EXPECT_EQ((*ensured)->status, u"PENDING");
    EXPECT_FALSE((*ensured)->isScenarioReady());

    const QString jobId = (*ensured)->id;
    EXPECT_FALSE((*runTask(repository.getContentJob(jobId)).value)->isScenarioReady());
    const auto ready = *runTask(repository.getContentJob(jobId)).value;
    ASSERT_TRUE(ready);
    EXPECT_TRUE(ready->isScenarioReady() && ready->isListeningReady() && ready->isReadingReady());
    EXPECT_TRUE(ready->scenarioContentId && !ready->scenarioContentId->isEmpty());
    // Ensuring again answers the same job.
    EXPECT_EQ((*runTask(repository.ensureNodeContent(*roadmap.id, 1, {})).value)->id, jobId);
    // Another user's job, and a job for another user's roadmap, both come back as a success
    // holding nothing, not as an authorization error.
    EXPECT_FALSE(*as(u"bob"_s, [&] { return runTask(repository.getContentJob(jobId)); }).value);
    EXPECT_FALSE(*as(u"bob"_s, [&] {
                      return runTask(repository.ensureNodeContent(*roadmap.id, 1, {}));
                  }).value);

    // Node 1 already has its job, so the failure is tried on node 2. No message is given to the
    // hook, and the job then carries the cloud's default one.
    lc.hook(localcloud::kRoadmapJobsHook.toString(), {{u"fail"_s, true}});
    const auto failing = *runTask(repository.ensureNodeContent(*roadmap.id, 2, {})).value;
    ASSERT_TRUE(failing);
    EXPECT_TRUE(failing->isScenarioFailed());
    EXPECT_EQ(failing->status, u"FAILED");
    EXPECT_EQ(failing->failureMessage, u"Content generation failed"_s);
}
