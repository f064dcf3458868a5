/*
 * Checks the rules that join a roadmap held on this device with the copy fetched from the cloud,
 * decide when to ask for more steps and tell which activity completes a step, then the copying,
 * equality, hash and text form of the state value. The builders take a roadmap, step or satellite
 * by value, change it and hand it back, so a table row can nest them into a whole roadmap. Each
 * rule is a table run through one loop, with SCOPED_TRACE naming the failing row.
 */
#include "roadmap/roadmap_state_helpers.h"

#include <gtest/gtest.h>

#include <functional>

#include "roadmap/roadmap_state.h"
#include "support/roadmap_builders.h"
#include "support/roadmap_test_support.h"

using namespace Qt::StringLiterals;

namespace {

const QString kRoadmapStateHelpersDone = u"completed"_s;
const QString kPending = u"pending"_s;
// An hour later than the cloud's time, so the time on a merged step shows which side it was taken
// from.
const DateTime kLocalTime = DateTime::utc(2026, 3, 1, 10);
const DateTime kCloudTime = DateTime::utc(2026, 3, 1, 9);

RoadmapStep timed(RoadmapStep step, std::optional<DateTime> at) {
    step.completedAt = at;
    return step;
}

RoadmapSatelliteStep timed(RoadmapSatelliteStep satellite, std::optional<DateTime> at) {
    satellite.completedAt = at;
    return satellite;
}

// The default id makes two paths count as the same roadmap, which the merge requires before it
// keeps a local completion. The rows where nothing may be kept pass another id or std::nullopt.
Roadmap path(QList<RoadmapStep> steps, std::optional<QString> id = u"rm-1"_s) {
    Roadmap roadmap;
    roadmap.id = id;
    roadmap.steps = std::move(steps);
    roadmap.currentNodeIndex = 1;
    roadmap.routeVersion = 4;
    return roadmap;
}

// Sets the total the merge is expected to recount; rows that expect the cloud copy back unchanged
// do without it.
Roadmap counted(Roadmap roadmap, qint64 fullyComplete) {
    roadmap.totalNodesCompleted = fullyComplete;
    return roadmap;
}

TEST(MergeKeepingLocalCompletions, KeepsWhatOnlyThisDeviceKnowsAndNothingElse) {
    struct Case {
        const char *why;
        Roadmap local;
        Roadmap fetched;
        Roadmap expected;
        bool sameObject;
    };
    const QList<RoadmapSatelliteStep> pendingSatellites = {satellite(true, kPending),
                                                           satellite(false, kPending)};
    // In the first row step 2 is done only here, at 10:00: its status and time come from this
    // device and the total becomes 2. In the second the status is local again, but the cloud's
    // 9:00 wins over 10:00. With four local steps against three, the fourth is appended and the
    // total is 1. Where a mandatory satellite was completed here, the optional one may stay
    // pending and the step still counts.
    const Case cases[] = {
        {"cloud behind: the local completion stays with the local time, the total is recounted",
         path({step(kRoadmapStateHelpersDone), timed(step(kRoadmapStateHelpersDone), kLocalTime),
               step(kPending)}),
         path({step(kRoadmapStateHelpersDone), step(kPending), step(kPending)}),
         counted(path({step(kRoadmapStateHelpersDone),
                       timed(step(kRoadmapStateHelpersDone), kLocalTime), step(kPending)}),
                 2),
         false},
        {"cloud behind with a time of its own: the cloud's time is kept",
         path({timed(step(kRoadmapStateHelpersDone), kLocalTime)}),
         path({timed(step(kPending), kCloudTime)}),
         counted(path({timed(step(kRoadmapStateHelpersDone), kCloudTime)}), 1), false},
        {"local behind: the cloud's completion stands and the cloud copy itself is the answer",
         path({step(kPending), step(kPending)}),
         path({step(kRoadmapStateHelpersDone), step(kPending)}),
         path({step(kRoadmapStateHelpersDone), step(kPending)}), true},
        {"extra local steps are appended even when nothing else differs",
         path({step(kRoadmapStateHelpersDone), step(kPending), step(kPending), step(kPending)}),
         path({step(kRoadmapStateHelpersDone), step(kPending), step(kPending)}),
         counted(
             path({step(kRoadmapStateHelpersDone), step(kPending), step(kPending), step(kPending)}),
             1),
         false},
        {"nothing changed: the cloud copy itself, not a copy of it",
         path({step(kRoadmapStateHelpersDone, pendingSatellites), step(kPending)}),
         path({step(kRoadmapStateHelpersDone, pendingSatellites), step(kPending)}),
         path({step(kRoadmapStateHelpersDone, pendingSatellites), step(kPending)}), true},
        {"another roadmap: the cloud copy, local completions dropped",
         path({step(kRoadmapStateHelpersDone)}, u"rm-old"_s), path({step(kPending)}),
         path({step(kPending)}), true},
        {"a local roadmap without id keeps nothing",
         path({step(kRoadmapStateHelpersDone)}, std::nullopt), path({step(kPending)}),
         path({step(kPending)}), true},
        {"a satellite completed here is kept and completes the step",
         path({step(kRoadmapStateHelpersDone,
                    QList{timed(satellite(true, kRoadmapStateHelpersDone), kLocalTime),
                          satellite(false, kPending)})}),
         path({step(kRoadmapStateHelpersDone, pendingSatellites)}),
         counted(path({step(kRoadmapStateHelpersDone,
                            QList{timed(satellite(true, kRoadmapStateHelpersDone), kLocalTime),
                                  satellite(false, kPending)})}),
                 1),
         false},
        {"statuses compare exactly: a local \"Completed\" is no completion",
         path({step(u"Completed"_s, QList{satellite(true, u"COMPLETED"_s)})}),
         path({step(kPending, pendingSatellites)}), path({step(kPending, pendingSatellites)}),
         true},
        {"satellites on one side only are left as the cloud has them",
         path({step(kPending, QList{satellite(true, kRoadmapStateHelpersDone)})}),
         path({step(kPending)}), path({step(kPending)}), true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.why);
        const Roadmap merged = mergeKeepingLocalCompletions(row.local, row.fetched);
        EXPECT_EQ(merged, row.expected);
        // Equality would hold for a separate copy too, so this compares storage: a QList shares
        // its data until it is modified, and a merge that wrote to the steps without need would
        // detach them and fail here.
        EXPECT_EQ(merged.steps.isSharedWith(row.fetched.steps), row.sameObject);
        // Every other field is the cloud's.
        EXPECT_EQ(merged.routeVersion, row.fetched.routeVersion);
        EXPECT_EQ(merged.currentNodeIndex, row.fetched.currentNodeIndex);
    }
}

TEST(ShouldRequestMoreSteps, AsksOnlyForAStoredRoadmapBelowItsCapWithEverythingDone) {
    struct Case {
        const char *why;
        std::optional<Roadmap> roadmap;
        bool isUpdating;
        bool expected;
    };
    QList<RoadmapStep> twelveDone(12, step(kRoadmapStateHelpersDone));
    Roadmap uncapped = path(twelveDone);
    Roadmap capped = uncapped;
    // Twelve steps reach a cap of 12, so growth stops; without this field the same twelve are
    // still below the cap.
    capped.totalStepsInLevel = 12;
    // The second step's own status is completed, but its mandatory satellite is pending, which is
    // enough to hold the request back.
    Roadmap oneOpen = path({step(kRoadmapStateHelpersDone),
                            step(kRoadmapStateHelpersDone, QList{satellite(true, kPending)})});
    // An empty list in a stored roadmap answers true, as no step is left open and zero is below
    // the cap. An update under way turns that answer, and the one for twelve done steps, to false,
    // so a second request can't start beside the first.
    const Case cases[] = {
        {"no roadmap", std::nullopt, false, false},
        {"a roadmap not stored yet", path({}, std::nullopt), false, false},
        {"twelve done without a level total: the cap is 999", uncapped, false, true},
        {"twelve done of a level of twelve", capped, false, false},
        {"already growing", uncapped, true, false},
        {"no steps yet", path({}), false, true},
        {"no steps, but growing", path({}), true, false},
        {"a mandatory satellite still open", oneOpen, false, false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(shouldRequestMoreSteps(row.roadmap, row.isUpdating), row.expected);
    }
}

TEST(EarlyGrowthRules, KnowWhichActivityFinishesItsStep) {
    const QString pending = kPending;
    struct Case {
        const char *why;
        RoadmapStep step;
        bool mainFinishes;
        int satelliteIndex;
        bool satelliteFinishes;
    };
    // The question is put before the activity is marked done. With the main activity and satellite
    // 0 completed, pending satellite 1 is the one that finishes the step; with satellite 0 pending
    // too, it is not. Index 0 on a missing or empty list, and index 1 on a list of one, must
    // answer false without reading past the end.
    const Case cases[] = {
        {"no satellite list", step(pending), true, 0, false},
        {"an empty satellite list", step(pending, QList<RoadmapSatelliteStep>{}), true, 0, false},
        {"only optional satellites", step(pending, QList{satellite(false, pending)}), true, 0,
         false},
        {"the last open mandatory satellite after the main activity",
         step(kRoadmapStateHelpersDone,
              QList{satellite(true, kRoadmapStateHelpersDone), satellite(true, pending)}),
         false, 1, true},
        {"an optional satellite once every mandatory one is done",
         step(kRoadmapStateHelpersDone,
              QList{satellite(true, kRoadmapStateHelpersDone), satellite(false, pending)}),
         false, 1, true},
        {"another mandatory satellite still open",
         step(kRoadmapStateHelpersDone, QList{satellite(true, pending), satellite(true, pending)}),
         false, 1, false},
        {"the main activity still open", step(pending, QList{satellite(true, pending)}), false, 0,
         false},
        {"an index outside the list",
         step(kRoadmapStateHelpersDone, QList{satellite(true, pending)}), false, 1, false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(mainFinishesStep(row.step), row.mainFinishes);
        EXPECT_EQ(isFinishingSatellite(row.step, row.satelliteIndex), row.satelliteFinishes);
    }
}

TEST(RoadmapStateValue, CopiesNameWhatChangesAndTheTextFormListsEveryField) {
    RoadmapState state;
    // A field wrapped in set() gets a new value, clear empties it, and one left out keeps what it
    // had, so an untouched error differs from one to be removed.
    const RoadmapState loading = state.copyWith({.isLoading = set(true), .error = set(u"x"_s)});
    EXPECT_TRUE(loading.isLoading);
    EXPECT_EQ(loading.error, u"x"_s);
    EXPECT_EQ(loading.copyWith({.error = clear}).error, std::nullopt);
    EXPECT_EQ(loading.copyWith({}), loading);
    EXPECT_NE(loading, state);
    // Equal values built separately must hash alike, or a QHash or QSet keyed by the state would
    // miss them.
    EXPECT_EQ(qHash(loading),
              qHash(state.copyWith({.isLoading = set(true), .error = set(u"x"_s)})));
    // The whole text is compared, so a field added, renamed or moved in the text form needs the
    // same change here.
    EXPECT_EQ(RoadmapState().toString(),
              u"RoadmapState(roadmap: null, isLoading: false, isGenerating: false, "
              u"isUpdating: false, error: null, generatedScenarioId: null, navigationPath: null, "
              u"loadingStepIndex: null, recoverableStepIndex: null, "
              u"recoverableSatelliteIndex: null, recoverableError: null, "
              u"activeSatelliteIndex: null)"_s);
}

}  // namespace
