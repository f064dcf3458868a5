/*
 * Drives a roadmap cubit through completion marks, cloud reloads, developer shortcuts and cache
 * clearing, and checks the states, celebrations, cache entries and cloud writes that result. A
 * mark changes the shown state before the call returns, while the cache catches up later, so cache
 * checks wait for it. Celebrations are delivered through the event loop and are read after it has
 * run. The shared fixture supplies the scripted store, step generator and clock, and each test
 * starts from a roadmap it shows, caches or has generated.
 */
#include <QCoreApplication>

#include "domain/roadmap_rules.h"
#include "roadmap/celebration_printer.h"
#include "roadmap/roadmap_cubit_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Expected when a mark on a mandatory satellite finishes its step. It carries no parameters,
// unlike the satellite event further down, which names the satellite's type.
const CelebrationEvent kStepDone{CelebrationKind::stepDone, u"celebration.step_done"_s,
                                 std::nullopt};

// Builds a satellite without a completion time, even when it is created as done.
RoadmapSatelliteStep satelliteOfRoadmapCompletion(const QString &type, bool mandatory,
                                                  const QString &status = kPending) {
    RoadmapSatelliteStep satellite;
    satellite.type = type;
    satellite.isMandatory = mandatory;
    satellite.status = status;
    return satellite;
}

// Leaving out the satellites gives a step with no list at all. Such a step is finished as soon as
// its own status is done.
RoadmapStep stepWith(const QString &status,
                     std::optional<QList<RoadmapSatelliteStep>> satellites = {}) {
    RoadmapStep step;
    step.status = status;
    step.satelliteSteps = std::move(satellites);
    return step;
}

class RoadmapCompletionTest : public RoadmapCubitFixture {
protected:
    // The app starts again with a new holder.
    void restart() {
        // The recorder listens to the old cubit, so it goes before that cubit is replaced. The
        // list of celebrations is kept, which lets a test check that a restart raises no further
        // ones.
        recorder.reset();
        cubit = makeCubit();
        recorder =
            std::make_unique<StateRecorder<RoadmapState>>(*cubit, &RoadmapCubit::stateChanged);
    }

    // Celebrations arrive after the call that raised them has returned.
    const QList<CelebrationEvent> &celebrations() {
        QCoreApplication::processEvents();
        return celebrated;
    }

    // Needs a roadmap in the state, since the optional is dereferenced without a check.
    [[nodiscard]] const Roadmap &shown() const { return *cubit->state().roadmap; }
    [[nodiscard]] DateTime now() const { return time.now().toLocal(); }
};

// A step counts as finished once its own activity and its mandatory satellites are done. The marks
// below reach that point in stages, so each rule can be seen apart: plain step, open mandatory
// satellite, optional satellite, then the last mandatory one.
TEST_F(RoadmapCompletionTest, MarksShowCompletionsAtOnceAndCelebrateAStepItsSatelliteFinishes) {
    show(cloudRoadmap({stepWith(kPending),
                       stepWith(kPending, QList{satelliteOfRoadmapCompletion(u"listening"_s, true),
                                                satelliteOfRoadmapCompletion(u"reading"_s, false)}),
                       stepWith(kPending)}));
    // The gate stays closed, so a generation of further steps, had one been started, could not
    // finish and add states to the count.
    TestGate growth;
    genUi.gate = &growth;

    cubit->markMainStepCompletedOptimistically(0);
    EXPECT_EQ(shown().steps[0].status, kDone);
    EXPECT_EQ(shown().steps[0].completedAt, now());
    EXPECT_EQ(shown().currentNodeIndex, 1) << "a step without satellites is finished";
    EXPECT_EQ(shown().totalNodesCompleted, 1);

    // Time moves on between marks so that each completion time can be told from the earlier ones.
    time.advance(1min);
    cubit->markMainStepCompletedOptimistically(1);
    EXPECT_EQ(shown().steps[1].status, kDone);
    EXPECT_EQ(shown().currentNodeIndex, 1) << "its mandatory listening is still open";
    EXPECT_EQ(shown().totalNodesCompleted, 1);

    cubit->markSatelliteCompletedOptimistically(1, 1);
    EXPECT_EQ(shown().steps[1].satelliteSteps->at(1).status, kDone);
    EXPECT_TRUE(celebrations().isEmpty()) << "optional satellites never finish a step";

    time.advance(1min);
    cubit->markSatelliteCompletedOptimistically(1, 0);
    const RoadmapSatelliteStep listening = shown().steps[1].satelliteSteps->at(0);
    EXPECT_EQ(listening.status, kDone);
    EXPECT_EQ(listening.completedAt, now());
    EXPECT_EQ(shown().steps[1].status, kDone);
    EXPECT_EQ(shown().totalNodesCompleted, 2);
    // The count of finished steps rises to 2 while the index stays at 1: the index moved after a
    // main mark, but a satellite mark does not touch it.
    EXPECT_EQ(shown().currentNodeIndex, 1) << "a satellite mark leaves the current node";
    EXPECT_EQ(celebrations(), QList{kStepDone});
    // Four marks so far, each publishing exactly one state.
    EXPECT_EQ(states().size(), 4);

    // Marking what is completed already changes nothing and celebrates nothing.
    cubit->markSatelliteCompletedOptimistically(1, 0);
    cubit->markMainStepCompletedOptimistically(1);
    // Step 1 has two satellites and the roadmap has three steps, so satellite 5 and step 3 do not
    // exist. Such indexes are ignored just like repeated marks.
    cubit->markSatelliteCompletedOptimistically(1, 5);
    cubit->markMainStepCompletedOptimistically(3);
    EXPECT_EQ(states().size(), 4);
    EXPECT_EQ(celebrations(), QList{kStepDone});
    EXPECT_TRUE(genUi.requests.isEmpty()) << "step 2 is still open";
    // The cache is written after the mark returns, so the test has to wait until it matches.
    ASSERT_TRUE(waitUntil([&] { return cachedRoadmap() == shown(); }));
    EXPECT_TRUE(store.progressWrites.isEmpty()) << "marks write nothing to the cloud";
}

TEST_F(RoadmapCompletionTest, MarkingTheLastOpenStepGrowsTheRoadmap) {
    show(cloudRoadmap({stepWith(kDone), stepWith(kPending)}));
    TestGate growth;
    genUi.gate = &growth;

    cubit->markMainStepCompletedOptimistically(1);

    EXPECT_TRUE(cubit->state().isUpdating);
    // Generation is asked for once, with level and language; the 2 matches the two steps the
    // roadmap already has.
    EXPECT_EQ(genUi.requests, (QList<ScriptedGenUi::Request>{{u"A2"_s, u"es"_s, 2}}));
    EXPECT_TRUE(celebrations().isEmpty()) << "the lesson celebrates its own finish";
    // The gate is a local object that the generator points to, so the held generation is released
    // and awaited before the test ends.
    growth.open();
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isUpdating; }));
}

TEST_F(RoadmapCompletionTest, CompletionsThatArriveFromTheCloudAreNotCelebrated) {
    Roadmap local =
        cloudRoadmap({stepWith(kDone, QList{satelliteOfRoadmapCompletion(u"listening"_s, true)}),
                      stepWith(kPending)});
    cache(local);
    Roadmap cloud = local;
    // The step's main activity is already done, so this one change finishes step 0. Made by a mark
    // it would celebrate; arriving with the cloud's copy it must not.
    cloud.steps[0].satelliteSteps->first().status = kDone;
    store.roadmaps = {cloud};

    run(cubit->loadRoadmap(u"es"_s));
    ASSERT_TRUE(waitUntil([&] { return cubit->state().roadmap == cloud; }));

    EXPECT_TRUE(celebrations().isEmpty());
    // The tracker took the cloud's completion in: marking it again celebrates nothing either.
    cubit->markSatelliteCompletedOptimistically(0, 0);
    EXPECT_TRUE(celebrations().isEmpty());
}

// This roadmap comes from the generator and not from the cache, so completions have to be tracked
// from the very first state. Marking the main activity leaves the mandatory reading open;
// finishing the reading is what celebrates.
TEST_F(RoadmapCompletionTest, AFreshRoadmapCelebratesFromItsFirstStepOn) {
    Roadmap generated = generatedSteps(1);
    generated.steps[0].satelliteSteps = QList{satelliteOfRoadmapCompletion(u"reading"_s, true)};
    genUi.answers.enqueue(generated);
    run(cubit->loadRoadmap(u"es"_s, {.cefrLevel = u"A2"_s}));
    ASSERT_TRUE(cubit->state().roadmap.has_value());

    cubit->markMainStepCompletedOptimistically(0);
    EXPECT_TRUE(celebrations().isEmpty());
    cubit->markSatelliteCompletedOptimistically(0, 0);
    EXPECT_EQ(celebrations(), QList{kStepDone});
}

TEST_F(RoadmapCompletionTest, ACloudCopyThatLagsBehindNeverUndoesAMark) {
    const Roadmap roadmap =
        cloudRoadmap({stepWith(kPending, QList{satelliteOfRoadmapCompletion(u"listening"_s, true)}),
                      stepWith(kPending)});
    show(roadmap);
    cubit->markMainStepCompletedOptimistically(0);
    cubit->markSatelliteCompletedOptimistically(0, 0);
    const Roadmap marked = shown();
    // The restart further down reads the marks back from the cache, so they must have arrived
    // there first.
    ASSERT_TRUE(waitUntil([&] { return cachedRoadmap() == marked; }));

    // The cloud changed its copy meanwhile, but has not heard of the completions yet.
    Roadmap revised = roadmap;
    revised.title = u"Spanish A2, revised"_s;
    store.roadmaps = {revised};
    // The merge is expected to take the new title from the cloud and the completions, with their
    // times and counters, from the device.
    Roadmap expected = marked;
    expected.title = revised.title;

    // The roadmap screen reloads on return from the activity.
    run(cubit->loadRoadmap(u"es"_s, {.force = true}));
    ASSERT_TRUE(waitUntil([&] { return shown().title == revised.title; }));
    EXPECT_EQ(shown(), expected);

    // The app starts again: the cache shows the marks, and the lagging cloud keeps them.
    restart();
    run(cubit->loadRoadmap(u"es"_s));
    // Right after the load the marks are already visible. The check is repeated below once the
    // cache has settled, so a late cloud answer that undid them would be noticed.
    EXPECT_EQ(shown(), expected);
    ASSERT_TRUE(waitUntil([&] { return cachedRoadmap() == expected; }));
    EXPECT_EQ(shown(), expected);
    // The listening finished the step once; reloads and the cloud's copies add nothing.
    EXPECT_EQ(celebrations(), QList{kStepDone});
}

TEST_F(RoadmapCompletionTest, ARoadmapWithoutTargetLanguageRefusesMarksAndChangesNothing) {
    Roadmap broken = cloudRoadmap(
        {stepWith(kPending, QList{satelliteOfRoadmapCompletion(u"listening"_s, true)})});
    // Marks need the language, so a roadmap without one can be loaded and shown but not changed.
    broken.targetLanguage.reset();
    cache(broken);
    run(cubit->loadRoadmap(u"es"_s));
    ASSERT_EQ(cubit->state().roadmap, broken);
    // Both the recorder and the cache are emptied, so whatever they hold at the end must come from
    // one of the refused calls.
    recorder->clear();
    forgetCache();

    const QString expected =
        u"Roadmap is missing required targetLanguage. Data may be corrupted."_s;
    // These three throw straight from the call. The unlock is a task, so its exception is read
    // from the task's outcome below.
    const std::function<void()> marks[] = {
        [&] { cubit->markMainStepCompletedOptimistically(0); },
        [&] { cubit->markSatelliteCompletedOptimistically(0, 0); },
        [&] { (void)cubit->devCompleteCurrentActivity(); },
    };
    for (const auto &mark : marks) {
        try {
            mark();
            // Records a failure without leaving the loop, so the remaining marks are still tried.
            ADD_FAILURE() << "the mark went through";
        } catch (const InvalidRoadmapException &error) {
            EXPECT_EQ(error.message(), expected);
        }
    }
    const auto unlock = runTask(cubit->devUnlockCurrentStep());
    EXPECT_TRUE(unlock.failedWith<InvalidRoadmapException>());
    EXPECT_EQ(unlock.errorMessage(), expected);
    EXPECT_TRUE(states().isEmpty());
    EXPECT_TRUE(celebrations().isEmpty());
    EXPECT_TRUE(store.progressWrites.isEmpty());
    EXPECT_TRUE(store.updated.isEmpty());
    EXPECT_EQ(cachedRoadmap(), std::nullopt);
}

// Completes whichever activity comes next and returns its description, or nothing when no activity
// is open. Each completion celebrates the activity itself and tries one write to the cloud.
TEST_F(RoadmapCompletionTest, CompletingTheNextActivityForADeveloper) {
    struct Case {
        const char *why;
        Roadmap roadmap;
        std::optional<QString> description;
        QList<CelebrationEvent> celebrated;
        QList<MemoryRoadmapStore::ProgressWrite> writes;
    };
    // The reading is done, so the tutor_bot at index 1 is the first open satellite and is chosen
    // before the listening. As the listening stays open, the step is not finished and no step
    // celebration is expected.
    const QList<RoadmapSatelliteStep> satellites = {
        satelliteOfRoadmapCompletion(u"reading"_s, false, kDone),
        satelliteOfRoadmapCompletion(u"tutor_bot"_s, true),
        satelliteOfRoadmapCompletion(u"listening"_s, true)};
    const Case rows[] = {
        {"the main activity of the first step is next",
         cloudRoadmap({stepWith(kPending), stepWith(kPending)}, u"rm-a"_s),
         u"anchor of step 0"_s,
         {CelebrationEvent{CelebrationKind::main, u"celebration.main_done"_s, std::nullopt}},
         {{u"rm-a"_s, 0, std::nullopt, kDone, std::nullopt, std::nullopt}}},
        {"satellite 1 of step 2 is next",
         cloudRoadmap({stepWith(kDone), stepWith(kDone), stepWith(kDone, satellites)}, u"rm-b"_s),
         u"satellite 1 of step 2"_s,
         {CelebrationEvent{CelebrationKind::satellite, u"celebration.satellite_done"_s,
                           QMap<QString, QString>{{u"type"_s, u"tutor_bot"_s}}}},
         {{u"rm-b"_s, 2, 1, kDone, std::nullopt, std::nullopt}}},
        {"everything is complete",
         cloudRoadmap({stepWith(kDone)}, u"rm-c"_s),
         std::nullopt,
         {},
         {}},
    };
    // Every write to the cloud fails here. The attempt is still recorded by the store, so the rows
    // can check both what was sent and that the failure did not take the mark back.
    store.progressFailure = std::make_exception_ptr(Exception(u"offline"_s));
    for (const Case &row : rows) {
        SCOPED_TRACE(row.why);
        show(row.roadmap);
        // A fresh gate for each row, opened and waited for at the end of the row because the
        // generator keeps pointing to it. The first row leaves a step open, while marking
        // satellites or finding everything done may concern growth differently.
        TestGate growth;
        genUi.gate = &growth;
        celebrated.clear();
        store.progressWrites.clear();
        diag::ScopedCapture capture;

        EXPECT_EQ(cubit->devCompleteCurrentActivity(), row.description);

        EXPECT_EQ(celebrations(), row.celebrated);
        EXPECT_EQ(store.progressWrites, row.writes);
        // A state is published exactly when there was something to complete; the finished roadmap
        // stays silent.
        EXPECT_EQ(states().isEmpty(), !row.description.has_value());
        if (row.description) {
            EXPECT_NE(shown(), row.roadmap) << "the mark stays after the failed write";
            EXPECT_TRUE(capture.contains(u"[RoadmapCubit] dev complete-current persist failed: "));
        }
        growth.open();
        ASSERT_TRUE(waitUntil([&] { return !cubit->state().isUpdating; }));
    }
}

// Unlocking completes what is still open in the current step, optional satellites included, so
// that the following step can begin. The result is shown and cached whether or not the cloud
// accepts it.
TEST_F(RoadmapCompletionTest, UnlockingTheCurrentStepSavesItOrKeepsItOnThisDevice) {
    RoadmapStep started = stepWith(kDone, QList{satelliteOfRoadmapCompletion(u"listening"_s, true),
                                                satelliteOfRoadmapCompletion(u"reading"_s, false)});
    // The main activity was finished an hour ago. The expected roadmap keeps that time, so an
    // unlock that restamped completed work would fail the comparison.
    const DateTime earlier = now().addSeconds(-3600);
    started.completedAt = earlier;
    const Roadmap roadmap =
        cloudRoadmap({stepWith(kDone), started, stepWith(kDone), stepWith(kPending)});
    Roadmap unlocked = roadmap;
    // Changing the satellites through the copy detaches Qt's shared lists, so the original roadmap
    // stays as it was for the later comparisons.
    for (RoadmapSatelliteStep &satellite : *unlocked.steps[1].satelliteSteps) {
        satellite.status = kDone;
        satellite.completedAt = now();
    }
    // Steps 0 to 2 are then finished. Step 2 was done beforehand, so the index passes over it and
    // lands on 3, the first open step.
    unlocked.currentNodeIndex = 3;
    unlocked.totalNodesCompleted = 3;

    struct Case {
        const char *why;
        std::exception_ptr refusal;
        DevUnlockOutcome outcome;
        std::optional<QString> error;
    };
    const Case rows[] = {
        {"the cloud takes it", nullptr, DevUnlockOutcome::saved, std::nullopt},
        {"the cloud refuses it", std::make_exception_ptr(Exception(u"Not Authorized"_s)),
         DevUnlockOutcome::keptLocallyOnly, u"Exception: Not Authorized"_s},
    };
    for (const Case &row : rows) {
        SCOPED_TRACE(row.why);
        restart();
        show(roadmap);
        store.updated.clear();
        store.updateFailure = row.refusal;

        const diag::ScopedCapture log;
        const auto outcome = runTask(cubit->devUnlockCurrentStep());

        ASSERT_TRUE(outcome.ok());
        // The warning must appear when the cloud refused and be absent when it accepted.
        EXPECT_EQ(log.contains(u"[RoadmapCubit] \u26A0\uFE0F Failed to persist dev step unlock "
                               u"(kept optimistic): "),
                  row.refusal != nullptr);
        EXPECT_EQ(*outcome.value, row.outcome);
        // The store records the attempted update in both rows, even when it then refuses it.
        EXPECT_EQ(store.updated, QList{unlocked});
        const RoadmapState before = RoadmapState().copyWith({.roadmap = set(roadmap)});
        // Two states are expected: a loading one that still shows the old roadmap, then one with
        // the unlocked roadmap and loading over. The refusal's text travels in that second state
        // and is absent when the save succeeded.
        EXPECT_EQ(states(),
                  (QList{before.copyWith({.isLoading = set(true)}),
                         before.copyWith({.roadmap = set(unlocked), .error = set(row.error)})}));
        EXPECT_EQ(cachedRoadmap(), unlocked);
        EXPECT_TRUE(celebrations().isEmpty());
        cubit->clearError();
    }

    restart();
    show(cloudRoadmap({stepWith(kDone)}, u"rm-done"_s));
    // With no open step the call ends before any state is published, not even a loading one.
    EXPECT_EQ(*runTask(cubit->devUnlockCurrentStep()).value, DevUnlockOutcome::nothingToUnlock);
    EXPECT_TRUE(states().isEmpty());
}

TEST_F(RoadmapCompletionTest, ClearingTheRoadmapForgetsItsStateAndTheCacheOfItsLanguage) {
    show(
        cloudRoadmap({stepWith(kDone, QList{satelliteOfRoadmapCompletion(u"listening"_s, true)})}));
    ASSERT_TRUE(cached(u"roadmap_obj_learner-1_es"_s).has_value());
    // A second language for the same user, whose entry must survive because the shown roadmap is
    // the Spanish one.
    cache(u"roadmap_obj_learner-1_de"_s, u"{}"_s);

    cubit->clearRoadmap();

    EXPECT_EQ(states(), QList{RoadmapState()});
    // The state is reset at once, but the entries leave the cache later.
    ASSERT_TRUE(waitUntil([&] { return !cached(u"roadmap_obj_learner-1_es"_s); }));
    EXPECT_EQ(cached(u"roadmap_id_learner-1_es"_s), std::nullopt);
    EXPECT_EQ(cached(u"roadmap_obj_learner-1_de"_s), u"{}"_s) << "other languages stay";
    cubit->clearRoadmap();
    EXPECT_EQ(states().size(), 1) << "nothing was held";
}

TEST_F(RoadmapCompletionTest, ClearingTheRoadmapNeverLeavesItsCacheWithoutItsId) {
    // A load between the two removals would find the roadmap without its id and show the
    // roadmap that was just cleared.
    show(cloudRoadmap({stepWith(kDone)}));
    cubit->clearRoadmap();
    // The check sits inside the polled condition, so the forbidden pairing is looked for on each
    // poll while the removal is under way. The opposite pairing, an id without its roadmap, would
    // pass.
    ASSERT_TRUE(waitUntil([&] {
        EXPECT_FALSE(!cached(u"roadmap_id_learner-1_es"_s) && cached(u"roadmap_obj_learner-1_es"_s))
            << "the cached roadmap outlived its id";
        return !cached(u"roadmap_obj_learner-1_es"_s);
    }));
}

TEST_F(RoadmapCompletionTest, ClearingTheLocalCacheRemovesEveryCachedRoadmapAndNothingElse) {
    // The keys cover two users, several languages, both kinds of entry and one key with no user
    // part, since the clearing must not depend on who is signed in or which roadmap is shown.
    const QStringList roadmapKeys = {
        u"roadmap_obj_learner-1_es"_s,   u"roadmap_id_learner-1_es"_s,
        u"roadmap_obj_learner-1_de"_s,   u"roadmap_obj_someone-else_fr"_s,
        u"roadmap_id_someone-else_fr"_s, u"roadmap_obj_fr"_s};
    // The value is not a valid roadmap, so the entries have to be recognised by their keys and not
    // by their content.
    for (const QString &key : roadmapKeys) cache(key, u"x"_s);
    cache(u"theme_mode"_s, u"dark"_s);

    const diag::ScopedCapture log;
    run(cubit->clearLocalRoadmapCache());

    EXPECT_TRUE(
        log.lines().contains(u"[RoadmapCubit] \U0001F9F9 Cleared 6 local roadmap cache keys"_s))
        << log.lines().join(u'\n').toStdString();
    for (const QString &key : roadmapKeys)
        EXPECT_EQ(cached(key), std::nullopt) << key.toStdString();
    EXPECT_EQ(cached(u"theme_mode"_s), u"dark"_s);
}

}  // namespace
