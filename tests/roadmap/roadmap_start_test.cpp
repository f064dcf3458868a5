/*
 * Drives the roadmap cubit through starting steps and satellites, then checks the published
 * states, the calls that reached the memory store, and the lesson id or route that opens. A test
 * shows a roadmap, sets the content job of each node, and starts. When the job is still
 * generating, the test keeps the start as a task, moves the clock in steps of the three-second
 * polling interval, and then runs the task to its end. Ready content gives a scenario id or a
 * navigation path; failed content gives an error and, for listening, an offer to regenerate. A
 * start that is cancelled, closed or superseded while waiting publishes nothing more.
 */
#include <QCoreApplication>

#include "frame/router/routes.h"
#include "roadmap/roadmap_cubit_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// These two texts are expected when a job brings no failure message or an empty one; which of them
// depends on whether a step or a satellite was started.
const QString kStepFailed = u"Content generation failed. Please try again."_s;
const QString kSatelliteFailed = u"Activity failed to generate. Please try again."_s;

// A node's content job with every kind of content at `status`, named after the node when
// ready: "scn-<node>", "lst-<node>" and "rdg-<node>".
ContentGenerationJob job(int node, const QString &status) {
    ContentGenerationJob job;
    job.id = u"job-"_s + QString::number(node);
    // Anything but READY leaves the job as a whole generating, so a test that needs the whole job
    // to fail sets this field itself.
    job.status = status == u"READY" ? u"READY"_s : u"GENERATING"_s;
    const bool ready = status == u"READY";
    const QString n = QString::number(node);
    // The three kinds share one status here; a test that wants a single kind to fail changes that
    // field afterwards.
    job.scenarioStatus = job.listeningStatus = job.readingStatus = status;
    if (ready) {
        job.scenarioContentId = u"scn-"_s + n;
        job.listeningContentId = u"lst-"_s + n;
        job.readingContentId = u"rdg-"_s + n;
    }
    return job;
}

// Optional and without context unless told otherwise; the status is left at its default.
RoadmapSatelliteStep satelliteOfRoadmapStart(const QString &type, const QString &context = {},
                                             bool mandatory = false) {
    RoadmapSatelliteStep satellite;
    satellite.type = type;
    satellite.context = context;
    satellite.isMandatory = mandatory;
    return satellite;
}

// An omitted satellite list stays unset, which is not the same as an empty list.
RoadmapStep stepOf(std::optional<QString> contentType,
                   std::optional<QList<RoadmapSatelliteStep>> satellites = {}) {
    RoadmapStep step;
    step.contentType = std::move(contentType);
    step.satelliteSteps = std::move(satellites);
    return step;
}

class RoadmapStartTest : public RoadmapCubitFixture {
protected:
    // Requests of the start itself, without those of the look-ahead for the next step.
    [[nodiscard]] QList<int> contentRequestsFor(int stepIndex) const {
        // Only the length of the result matters, as it repeats the same index: two requests for
        // step 0 give {0, 0}.
        QList<int> requests;
        for (const auto &request : store.nodeRequests)
            if (request.stepIndex == stepIndex) requests.append(request.stepIndex);
        return requests;
    }

    // Follows the cubit as it changes, so a test that compares before and after has to take a copy
    // first.
    const RoadmapState &state() const { return cubit->state(); }
};

TEST_F(RoadmapStartTest, EveryKindOfActivityOpensItsLessonOrRoute) {
    await(profile.setInterests({u"travel"_s}));
    // The position here is the satellite index used in the rows below. The third context asks for
    // INTEREST_2 although the learner has just one interest, and its row expects "travel" in that
    // place.
    const QList<RoadmapSatelliteStep> satellites = {
        satelliteOfRoadmapStart(u"listening"_s),
        satelliteOfRoadmapStart(u"reading"_s),
        satelliteOfRoadmapStart(u"tutor_bot"_s, u"Talk about ${INTEREST_2}"_s),
        satelliteOfRoadmapStart(u"tutor_bot"_s),
        satelliteOfRoadmapStart(u"scenario"_s),
    };
    // Step 0 carries all five satellites; the other steps cover the remaining kinds of main
    // activity, the last having no kind.
    show(cloudRoadmap({stepOf(u"scenario"_s, satellites), stepOf(u"listening"_s),
                       stepOf(u"reading"_s), stepOf(u"tutor_bot"_s), stepOf(std::nullopt)}));
    // With every node ready from the first answer, no start has to poll. Node 2, for instance,
    // offers "rdg-2" for reading.
    for (int node = 0; node < 5; ++node) store.jobsByNode.insert(node, job(node, u"READY"_s));

    struct Case {
        const char *why;
        int stepIndex;
        std::optional<int> satelliteIndex;
        // Each row expects either a scenario id or a path, and the other one has to stay empty.
        std::optional<QString> scenarioId;
        std::optional<QString> path;
    };
    const Case rows[] = {
        {"a scenario step opens its lesson", 0, {}, u"scn-0"_s, {}},
        {"a listening step opens its session",
         1,
         {},
         {},
         u"/listening?sessionId=lst-1&roadmapId=rm-1&stepIndex=1"_s},
        {"a reading step opens its session",
         2,
         {},
         {},
         u"/reading?sessionId=rdg-2&roadmapId=rm-1&stepIndex=2"_s},
        {"a tutor step is prepared as a scenario lesson", 3, {}, u"scn-3"_s, {}},
        {"a step of no kind is a scenario lesson", 4, {}, u"scn-4"_s, {}},
        {"a listening satellite",
         0,
         0,
         {},
         u"/listening?sessionId=lst-0&roadmapId=rm-1&stepIndex=0&satelliteIndex=0"_s},
        {"a reading satellite",
         0,
         1,
         {},
         u"/reading?sessionId=rdg-0&roadmapId=rm-1&stepIndex=0&satelliteIndex=1"_s},
        {"a tutor satellite talks about the learner's interest",
         0,
         2,
         {},
         u"/tutor?topic=Talk%20about%20travel&roadmapId=rm-1&stepIndex=0&satelliteIndex=2"_s},
        {"a tutor satellite without context practises conversation",
         0,
         3,
         {},
         u"/tutor?topic=Conversation%20Practice&roadmapId=rm-1&stepIndex=0&satelliteIndex=3"_s},
        {"any other satellite is a lesson",
         0,
         4,
         {},
         u"/conversation/scn-0?roadmapId=rm-1&stepIndex=0&satelliteIndex=4"_s},
    };
    for (const Case &row : rows) {
        SCOPED_TRACE(row.why);
        // A copy taken anew for each row, because a start can record a content id and so replace
        // the roadmap in the state.
        const Roadmap shown = *state().roadmap;
        if (row.satelliteIndex) {
            const RoadmapSatelliteStep satellite =
                (*shown.steps[row.stepIndex].satelliteSteps)[*row.satelliteIndex];
            run(cubit->startSatelliteStep(row.stepIndex, satellite, *row.satelliteIndex));
        } else {
            run(cubit->startStep(shown.steps[row.stepIndex], row.stepIndex));
        }

        EXPECT_FALSE(state().isLoading);
        EXPECT_EQ(state().error, std::nullopt);
        // The index stays after loading has ended; isLoading alone tells whether the start is
        // still running.
        EXPECT_EQ(state().loadingStepIndex, row.stepIndex);
        EXPECT_EQ(state().generatedScenarioId, row.scenarioId);
        EXPECT_EQ(state().navigationPath, row.path);
        if (row.satelliteIndex) {
            EXPECT_EQ(state().activeSatelliteIndex, row.satelliteIndex);
        }
        // Both results are cleared, or a row that expects no scenario id or no path would see the
        // one left by an earlier row.
        cubit->resetGeneration();
        cubit->resetNavigationPath();
    }
    // Content that was ready at the first answer opens without a wait.
    EXPECT_TRUE(store.jobFetches.isEmpty());
    EXPECT_TRUE(sleeper.waits().empty());
}

TEST_F(RoadmapStartTest, IdsFromTheBackendCannotChangeTheRouteTheyGoInto) {
    Roadmap roadmap = cloudRoadmap(
        {stepOf(u"listening"_s, QList{satelliteOfRoadmapStart(u"quiz"_s)})}, u"rm/1?x=1&y#z"_s);
    show(roadmap);
    ContentGenerationJob ready = job(0, u"READY"_s);
    // The space, slash and ampersand have to be percent-encoded, giving "lst%201%2F2%263"; a raw
    // ampersand would end the value after the 2.
    ready.listeningContentId = u"lst 1/2&3"_s;
    // This id goes into the path itself, where a raw "../" would climb a level and a raw "?" would
    // begin the query too early.
    ready.scenarioContentId = u"../scn?roadmapId=evil"_s;
    store.jobsByNode.insert(0, ready);

    run(cubit->startStep(roadmap.steps[0], 0));
    const QString sessionPath = state().navigationPath.value_or(QString());
    EXPECT_EQ(
        sessionPath,
        u"/listening?sessionId=lst%201%2F2%263&roadmapId=rm%2F1%3Fx%3D1%26y%23z&stepIndex=0"_s);
    // Parsed by the app's own router, so the test shows that encoding and decoding agree, and not
    // just that the text looks right.
    const auto session = matchRoute(AppLocation::fromText(sessionPath));
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->pattern, RoutePaths::kListening);
    const SessionArgs args = SessionArgs::from(*session);
    EXPECT_EQ(args.sessionId, u"lst 1/2&3"_s);
    EXPECT_EQ(args.roadmapId, *roadmap.id);
    EXPECT_EQ(args.stepIndex, 0);

    // Without this, the lesson check below could read the listening route that the first start
    // left behind.
    cubit->resetNavigationPath();
    // "quiz" is no kind with a route of its own, so the satellite opens as a lesson and uses the
    // scenario content id.
    run(cubit->startSatelliteStep(0, satelliteOfRoadmapStart(u"quiz"_s), 0));
    // A missing path becomes "/", so the failure shows up in the route checks below.
    const auto lesson = matchRoute(AppLocation::fromText(state().navigationPath.value_or(u"/"_s)));
    ASSERT_TRUE(lesson.has_value());
    EXPECT_EQ(lesson->pattern, RoutePaths::kConversation);
    const ConversationArgs conversation = ConversationArgs::from(*lesson);
    EXPECT_EQ(conversation.id, u"../scn?roadmapId=evil"_s);
    EXPECT_EQ(conversation.roadmapId, *roadmap.id);
    EXPECT_EQ(conversation.satelliteIndex, 0);
}

// Follows one start through two polls: the first answer says generating, the fetch after 3 seconds
// brings nothing, and the fetch after 6 seconds brings the ready job.
TEST_F(RoadmapStartTest, ReadyContentIsRecordedThenOpenedAndItsIdIsKept) {
    const Roadmap roadmap = cloudRoadmap({stepOf(u"scenario"_s), stepOf(u"scenario"_s)});
    show(roadmap);
    store.jobsByNode.insert(0, job(0, u"GENERATING"_s));
    store.jobAnswers[u"job-0"_s] = {std::nullopt, job(0, u"READY"_s)};

    auto start = cubit->startStep(roadmap.steps[0], 0);
    // Two polling intervals of 3 seconds, one for each scripted fetch.
    elapse(6s);
    run(std::move(start));

    // What the roadmap should look like once the content id has been written into its step.
    Roadmap recorded = roadmap;
    recorded.steps[0].generatedContentId = u"scn-0"_s;
    const RoadmapState loading = RoadmapState().copyWith(
        {.roadmap = set(roadmap), .isLoading = set(true), .loadingStepIndex = set(0)});
    const RoadmapState withId = loading.copyWith({.roadmap = set(recorded)});
    // The order matters: loading begins, the id is recorded while loading goes on, and only then
    // does loading end together with the scenario id. Whoever opens the lesson on that last state
    // finds the id in the roadmap already.
    EXPECT_EQ(states(), (QList{loading, withId,
                               withId.copyWith({.isLoading = set(false),
                                                .generatedScenarioId = set(u"scn-0"_s)})}));
    EXPECT_EQ(lessonLocationFor(state()),
              ConversationArgs({u"scn-0"_s, u"rm-1"_s, 0, std::nullopt}).toLocation());
    // A fetch that brought nothing counted and kept the job known before.
    EXPECT_EQ(store.jobFetches, (QStringList{u"job-0"_s, u"job-0"_s}));
    // A wait comes before each fetch, the first included, so two fetches mean two waits.
    EXPECT_EQ(sleeper.waits(), (std::vector<std::chrono::milliseconds>{3s, 3s}));
    // The load looked ahead at the next step already; the content id goes to the cloud.
    EXPECT_EQ(store.nodeRequests,
              (QList<MemoryRoadmapStore::NodeRequest>{{u"rm-1"_s, 0, u"en"_s}}));
    // Recording the id sends the step's pending status along, so getting content does not complete
    // the step.
    EXPECT_EQ(store.progressWrites,
              (QList<MemoryRoadmapStore::ProgressWrite>{
                  {u"rm-1"_s, 0, std::nullopt, kPending, u"scn-0"_s, recorded}}));
    // The cache may be written after the start has ended, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return cachedRoadmap() == recorded; }));

    cubit->resetGeneration();
    // Replaces the generating job; otherwise the second start would begin polling again.
    store.jobsByNode.insert(0, job(0, u"READY"_s));
    run(cubit->startStep(recorded.steps[0], 0));
    EXPECT_EQ(state().generatedScenarioId, u"scn-0"_s);
    EXPECT_EQ(store.progressWrites.size(), 1) << "the id was recorded already";
}

TEST_F(RoadmapStartTest, FailedContentShowsItsTextAndListeningOffersToRegenerate) {
    await(profile.setInterests({u"travel"_s}));
    const QList<RoadmapSatelliteStep> satellites = {satelliteOfRoadmapStart(u"listening"_s),
                                                    satelliteOfRoadmapStart(u"reading"_s)};
    const Roadmap roadmap = cloudRoadmap({stepOf(u"listening"_s, satellites)});

    struct Case {
        const char *why;
        std::optional<int> satelliteIndex;
        std::optional<ContentGenerationJob> job;
        QString error;
        bool recoverable;
    };
    ContentGenerationJob listeningFailed = job(0, u"GENERATING"_s);
    // Lower case here and upper case for reading below: both spellings count as failed.
    listeningFailed.listeningStatus = u"failed"_s;
    ContentGenerationJob readingFailed = job(0, u"GENERATING"_s);
    // Only reading fails, with the listening status still generating, so the start must look at
    // the status of its own kind.
    readingFailed.readingStatus = u"FAILED"_s;
    readingFailed.failureMessage = u"The reading text could not be written"_s;
    ContentGenerationJob wholeJobFailed = job(0, u"GENERATING"_s);
    wholeJobFailed.status = u"failed"_s;
    // An empty message is treated like none, so the standard text is expected.
    wholeJobFailed.failureMessage = u""_s;
    ContentGenerationJob readyWithoutId = job(0, u"READY"_s);
    // A ready status alone is not enough: without an id there is nothing to open, so the start
    // fails.
    readyWithoutId.listeningContentId = u""_s;
    // Every listening failure can be recovered, whatever its cause. The reading failure cannot,
    // and it shows the message from the job in place of the standard text.
    const Case rows[] = {
        {"listening content failed without a message", {}, listeningFailed, kStepFailed, true},
        {"the content request answered nothing", {}, std::nullopt, kStepFailed, true},
        {"the whole job failed with an empty message", {}, wholeJobFailed, kStepFailed, true},
        {"ready without a content id", {}, readyWithoutId, kStepFailed, true},
        {"a listening satellite failed", 0, listeningFailed, kSatelliteFailed, true},
        {"a reading satellite failed with a message", 1, readingFailed,
         u"The reading text could not be written"_s, false},
    };
    for (const Case &row : rows) {
        SCOPED_TRACE(row.why);
        show(roadmap);
        // Drops the job of the previous row, so that the row without a job gets an empty answer
        // from the store.
        store.jobsByNode.remove(0);
        if (row.job) store.jobsByNode.insert(0, *row.job);

        if (row.satelliteIndex)
            run(cubit->startSatelliteStep(0, satellites[*row.satelliteIndex], *row.satelliteIndex));
        else
            run(cubit->startStep(roadmap.steps[0], 0));

        // The whole state is compared, so a field left over from an earlier row would fail the
        // test as well. For a main activity the satellite index is expected to be unset.
        RoadmapState expected =
            RoadmapState().copyWith({.roadmap = set(roadmap),
                                     .error = set(row.error),
                                     .loadingStepIndex = set(0),
                                     .activeSatelliteIndex = set(row.satelliteIndex)});
        if (row.recoverable) {
            expected = expected.copyWith({.recoverableStepIndex = set(0),
                                          .recoverableSatelliteIndex = set(row.satelliteIndex),
                                          .recoverableError = set(row.error)});
        }
        EXPECT_EQ(state(), expected);
        // The recoverable failure is shown before the error, while loading.
        ASSERT_GE(states().size(), 2);
        // The state before the last one is still loading and already carries the recoverable
        // failure, if there is one; the last state ends loading and adds the error.
        EXPECT_TRUE(states()[states().size() - 2].isLoading);
        EXPECT_EQ(states()[states().size() - 2].recoverableStepIndex,
                  row.recoverable ? std::optional(0) : std::nullopt);

        // Takes back what this row left in the state, so that the next comparison starts from a
        // plain one.
        cubit->clearRecoverableContentFailure();
        cubit->clearError();
        cubit->resetGeneration();
        // A satellite start leaves its index for the next one to replace.
        if (state().activeSatelliteIndex) {
            // A fresh cubit has no active satellite index, which the resets above do not clear.
            cubit = makeCubit();
            // The recorder listens to a single cubit, so it has to be rebuilt after the new cubit
            // is in place.
            recorder =
                std::make_unique<StateRecorder<RoadmapState>>(*cubit, &RoadmapCubit::stateChanged);
        }
    }
}

TEST_F(RoadmapStartTest, AStartThatCannotBeginSaysWhy) {
    run(cubit->startStep(stepOf(u"scenario"_s), 0));
    EXPECT_TRUE(states().isEmpty()) << "no roadmap: nothing happens";

    Roadmap draft = cloudRoadmap({stepOf(u"listening"_s)});
    // Without an id there is no roadmap to request content for, so the start ends with an error
    // before loading.
    draft.id.reset();
    // The draft goes through the cache, from where the load picks it up.
    cache(draft);
    run(cubit->loadRoadmap(u"es"_s));
    run(cubit->startStep(draft.steps[0], 0));
    EXPECT_EQ(state(), RoadmapState().copyWith(
                           {.roadmap = set(draft),
                            .error = set(u"Roadmap is not ready yet. Please try again."_s),
                            .loadingStepIndex = set(0)}));

    // Ready content on a roadmap that cannot be cached: the start says so and opens nothing.
    Roadmap broken = cloudRoadmap({stepOf(u"scenario"_s)}, u"rm-broken"_s);
    broken.targetLanguage.reset();
    cache(broken);
    // The load is forced because a roadmap for the same language is already shown.
    run(cubit->loadRoadmap(u"es"_s, {.force = true}));
    store.jobsByNode.insert(0, job(0, u"READY"_s));
    run(cubit->startStep(broken.steps[0], 0));
    EXPECT_EQ(state().error,
              u"Roadmap is missing required targetLanguage. Data may be corrupted."_s);
    EXPECT_FALSE(state().isLoading);
    EXPECT_EQ(state().generatedScenarioId, std::nullopt);
    store.jobsByNode.clear();

    const Roadmap roadmap = cloudRoadmap({stepOf(u"listening"_s)});
    show(roadmap);
    // Cleared only after the roadmap is shown, so it is the start that meets the missing profile.
    await(profile.clearProfile());
    run(cubit->startStep(roadmap.steps[0], 0));
    const QString profileError = state().error.value_or(QString());
    // Only the beginning is compared, which leaves the rest of the exception text free to change.
    EXPECT_TRUE(profileError.startsWith(u"LearningProfileNotConfiguredException: "))
        << profileError.toStdString();
    EXPECT_EQ(state().recoverableStepIndex, 0) << "listening content may be asked for again";
    EXPECT_FALSE(state().isLoading);
    // The missing profile stops the start before it asks the store for content.
    EXPECT_TRUE(store.nodeRequests.isEmpty());
}

TEST_F(RoadmapStartTest, CancellingAWaitingStartOpensNothingAndALaterStartAsksAgain) {
    const Roadmap roadmap = cloudRoadmap({stepOf(u"scenario"_s)});
    show(roadmap);
    store.jobsByNode.insert(0, job(0, u"GENERATING"_s));
    store.jobAnswers[u"job-0"_s] = {job(0, u"READY"_s)};

    // The coroutine runs at once up to its first wait, so the state is loading before the test
    // moves the clock.
    auto start = cubit->startStep(roadmap.steps[0], 0);
    ASSERT_TRUE(state().isLoading);
    cubit->cancelStartStep();
    // A copy, since the checks below compare it with the live state after more time has passed.
    const RoadmapState cancelled = state();
    EXPECT_FALSE(cancelled.isLoading);
    // Long enough for the poll that the start was waiting for; the empty list of fetches shows
    // that it woke up and stopped.
    elapse(3s);
    run(std::move(start));

    EXPECT_EQ(state(), cancelled) << "nothing more from the cancelled start";
    EXPECT_TRUE(store.jobFetches.isEmpty());
    EXPECT_EQ(state().generatedScenarioId, std::nullopt);
    cubit->cancelStartStep();
    EXPECT_EQ(state(), cancelled) << "cancelling with nothing loading publishes nothing";

    // The cancelled start never fetched the job, so the scripted ready answer is still there for
    // this one.
    auto again = cubit->startStep(roadmap.steps[0], 0);
    elapse(3s);
    run(std::move(again));
    // One request from the cancelled start and one from this one: the earlier job is not reused.
    EXPECT_EQ(contentRequestsFor(0).size(), 2);
    EXPECT_EQ(state().generatedScenarioId, u"scn-0"_s);
}

// No fetch is scripted, so each one brings nothing and the generating job from the first answer
// stays the last one known.
TEST_F(RoadmapStartTest, AJobThatNeverFinishesIsGivenUpAfterAHundredFetches) {
    const Roadmap roadmap = cloudRoadmap({stepOf(u"reading"_s)});
    show(roadmap);
    store.jobsByNode.insert(0, job(0, u"GENERATING"_s));

    auto start = cubit->startStep(roadmap.steps[0], 0);
    // 99 intervals of 3 seconds, which stops just short of the limit; the next interval brings
    // fetch 100 and the end.
    elapse(297s);
    EXPECT_EQ(store.jobFetches.size(), 99);
    EXPECT_TRUE(state().isLoading);
    elapse(3s);
    run(std::move(start));

    EXPECT_EQ(store.jobFetches.size(), 100);
    EXPECT_EQ(sleeper.waits(), std::vector<std::chrono::milliseconds>(100, 3s));
    EXPECT_FALSE(state().isLoading);
    EXPECT_EQ(state().error, kStepFailed);
    EXPECT_EQ(state().recoverableStepIndex, std::nullopt) << "only listening is recoverable";
    // Ten more intervals pass without another fetch, so the polling has really stopped.
    elapse(30s);
    EXPECT_EQ(store.jobFetches.size(), 100);
}

TEST_F(RoadmapStartTest, AClosedHolderStopsWaitingAndPublishesNothing) {
    const Roadmap roadmap = cloudRoadmap({stepOf(u"scenario"_s)});
    show(roadmap);
    store.jobsByNode.insert(0, job(0, u"GENERATING"_s));
    store.jobAnswers[u"job-0"_s] = {job(0, u"READY"_s)};

    auto start = cubit->startStep(roadmap.steps[0], 0);
    // Counted after the start has published its loading state, so that whatever comes after the
    // close would raise the number.
    const qsizetype published = states().size();
    cubit->close();
    elapse(3s);
    // The task still has to finish after the close, and not stay suspended for good.
    run(std::move(start));

    EXPECT_EQ(states().size(), published);
    EXPECT_TRUE(store.jobFetches.isEmpty());
    // The content id is not sent to the cloud either, although a ready answer was scripted.
    EXPECT_TRUE(store.progressWrites.isEmpty());
}

// The first start waits on a generating job while the second finds its content ready and opens at
// once.
TEST_F(RoadmapStartTest, ANewStartTakesOverFromOneStillWaiting) {
    const Roadmap roadmap = cloudRoadmap({stepOf(u"scenario"_s), stepOf(u"reading"_s)});
    show(roadmap);
    store.jobsByNode.insert(0, job(0, u"GENERATING"_s));
    store.jobAnswers[u"job-0"_s] = {job(0, u"READY"_s)};
    store.jobsByNode.insert(1, job(1, u"READY"_s));

    auto first = cubit->startStep(roadmap.steps[0], 0);
    run(cubit->startStep(roadmap.steps[1], 1));
    const RoadmapState opened = state();
    ASSERT_EQ(opened.navigationPath, u"/reading?sessionId=rdg-1&roadmapId=rm-1&stepIndex=1"_s);
    // Wakes the first start. A ready job is scripted for it, so without the takeover it would put
    // "scn-0" into the state over the opened reading route.
    elapse(3s);
    run(std::move(first));

    EXPECT_EQ(state(), opened) << "the superseded start ends without a word";
}

// Growth is asked for when the started activity is the last thing missing from the last step, so
// new steps can be generated while the learner is still busy with it. Optional satellites do not
// count as missing; an open mandatory one does.
TEST_F(RoadmapStartTest, StartingWhatFinishesTheLastStepGrowsTheRoadmapEarly) {
    struct Case {
        const char *why;
        QList<RoadmapStep> steps;
        int stepIndex;
        std::optional<int> satelliteIndex;
        bool grows;
    };
    const QList<RoadmapSatelliteStep> optionalOnly = {satelliteOfRoadmapStart(u"reading"_s)};
    const QList<RoadmapSatelliteStep> mandatoryOpen = {
        satelliteOfRoadmapStart(u"listening"_s, {}, true)};
    RoadmapSatelliteStep mandatoryDone = satelliteOfRoadmapStart(u"listening"_s, {}, true);
    mandatoryDone.status = kDone;
    // Its main activity and its mandatory satellite are both done, leaving just the optional one
    // at index 1, which the last row starts.
    RoadmapStep mainDone =
        stepOf(u"scenario"_s, QList{mandatoryDone, satelliteOfRoadmapStart(u"reading"_s)});
    mainDone.status = kDone;
    const Case rows[] = {
        {"the main activity of the last step without mandatory satellites",
         {stepOf(u"scenario"_s, optionalOnly)},
         0,
         {},
         true},
        {"the main activity of a step that is not the last",
         {stepOf(u"scenario"_s), stepOf(u"scenario"_s)},
         0,
         {},
         false},
        {"the main activity of a step that a satellite still holds open",
         {stepOf(u"scenario"_s, mandatoryOpen)},
         0,
         {},
         false},
        {"an optional satellite after everything mandatory", {mainDone}, 0, 1, true},
    };
    int roadmapNumber = 0;
    for (const Case &row : rows) {
        SCOPED_TRACE(row.why);
        // Each row gets an id of its own, from "rm-growing-1" on, so that no row meets the roadmap
        // of an earlier one.
        const Roadmap roadmap =
            cloudRoadmap(row.steps, u"rm-growing-"_s + QString::number(++roadmapNumber));
        show(roadmap);
        // Growth that the load itself asked for is over; only the start's counts.
        ASSERT_TRUE(waitUntil([&] { return !state().isUpdating; }));
        // Has to come after the wait above; a request still on its way would otherwise be counted
        // for the start.
        genUi.requests.clear();
        const RoadmapStep &step = roadmap.steps[row.stepIndex];
        if (row.satelliteIndex)
            run(cubit->startSatelliteStep(
                row.stepIndex, (*step.satelliteSteps)[*row.satelliteIndex], *row.satelliteIndex));
        else
            run(cubit->startStep(step, row.stepIndex));

        // Growth can outlast the start that asked for it, so the requests are counted once
        // updating has ended.
        ASSERT_TRUE(waitUntil([&] { return !state().isUpdating; }));
        EXPECT_EQ(genUi.requests.size(), row.grows ? 1 : 0);
        if (row.grows) {
            // New steps continue after the existing ones: a roadmap of one step asks for steps
            // from offset 1.
            EXPECT_EQ(genUi.requests[0].stepOffset, roadmap.steps.size());
        }
    }
}

}  // namespace
