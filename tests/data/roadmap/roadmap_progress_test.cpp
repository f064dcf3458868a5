/*
 * Exercises the pure update functions that move a learner through a roadmap, comparing the
 * returned roadmap with hand-built values. Each test builds a roadmap from builder-made steps,
 * passes it with one change and a fixed time to applyNode or applySatellite, and inspects the
 * result. The input is never modified by the tests in between, so one roadmap can serve several
 * calls. Most behaviour is laid out in tables whose rows run under SCOPED_TRACE, so a failure
 * names its row.
 */
#include "data/roadmap/roadmap_progress.h"

#include <gtest/gtest.h>

#include "core/exceptions.h"
#include "support/roadmap_builders.h"

using namespace Qt::StringLiterals;

namespace {

// Two distinct times let a test tell a fresh stamp from a preserved one: steps start with
// kEarlier, and kRoadmapProgressNow may appear only where the code under test recorded a
// completion.
const DateTime kRoadmapProgressNow = DateTime::local(2026, 3, 4, 10, 20, 30, 123);
const DateTime kEarlier = DateTime::local(2026, 1, 2, 8, 0, 0);

// The route version 7 is a marker: the functions under test have no reason to touch it, so finding
// it unchanged shows that unrelated roadmap fields are carried over.
Roadmap roadmapOf(QList<RoadmapStep> steps, qint64 currentNodeIndex = 0) {
    Roadmap r;
    r.id = u"r1"_s;
    r.steps = std::move(steps);
    r.currentNodeIndex = currentNodeIndex;
    r.routeVersion = 7;
    return r;
}

// Turns an exception into text so that table rows can compare messages as plain values. A call
// that throws nothing yields "<passed>", which matches no expected message; an exception of a type
// not derived from Exception escapes to the test framework.
QString failureOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const Exception &error) {
        return error.toString();
    }
    return u"<passed>"_s;
}

}  // namespace

TEST(RoadmapProgress, NodeChangeRecountsCompletion) {
    // Steps 0, 1 and 5 are completed, so the count starts at 3. The gap before step 5 makes the
    // difference visible between counting completed steps and taking the current index as the
    // count.
    const QList<RoadmapStep> sixDone = {step(u"completed"_s), step(u"completed"_s),
                                        step(u"pending"_s),   step(u"pending"_s),
                                        step(u"pending"_s),   step(u"completed"_s)};
    // Row one completes step 2: the index drops from 5 to 2 + 1 = 3, while steps 0, 1, 2 and 5
    // give a count of 4. Row two completes step 5 again, so the count stays 3 and the index
    // becomes 6, one past the last step. A pending mandatory satellite holds both values at 0,
    // although the step still takes the completed status.
    const struct {
        const char *name;
        Roadmap roadmap;
        RoadmapProgress::NodeChange change;
        qint64 currentNodeIndex;
        qint64 totalNodesCompleted;
    } cases[] = {
        {"completing an earlier step moves the current index back to just after it",
         roadmapOf(sixDone, 5),
         {2, u"completed"_s, {}, {}},
         3,
         4},
        {"fully completing the last step points past the end",
         roadmapOf(sixDone, 2),
         {5, u"completed"_s, {}, {}},
         6,
         3},
        {"a pending mandatory satellite keeps the step out of the count",
         roadmapOf({step(u"in_progress"_s, QList{satellite(true, u"pending"_s)})}, 0),
         {0, u"completed"_s, {}, {}},
         0,
         0},
        {"optional satellites never block",
         roadmapOf({step(u"pending"_s, QList{satellite(false, u"pending"_s)})}, 0),
         {0, u"completed"_s, {}, {}},
         1,
         1},
        {"a status other than completed keeps the index",
         roadmapOf(sixDone, 4),
         {2, u"in_progress"_s, {}, {}},
         4,
         3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto applied = RoadmapProgress::applyNode(c.roadmap, c.change, kRoadmapProgressNow);
        EXPECT_EQ(applied.roadmap.currentNodeIndex, c.currentNodeIndex);
        EXPECT_EQ(applied.roadmap.totalNodesCompleted, c.totalNodesCompleted);
        // The requested status is stored as given, even in the row where a pending mandatory
        // satellite keeps the step out of the count.
        EXPECT_EQ(applied.roadmap.steps[c.change.stepIndex].status, c.change.status);
        EXPECT_EQ(applied.roadmap.routeVersion, 7);
        // Setting a node directly does not raise nodeFinished, not even when the step becomes
        // completed; in these tests that flag is raised by satellite changes.
        EXPECT_FALSE(applied.nodeFinished);
    }
}

TEST(RoadmapProgress, NodeChangeKeepsWhatItIsNotGiven) {
    // The optional satellite stays pending throughout, so the whole-step comparisons below also
    // show that a node change leaves satellites alone.
    RoadmapStep before = step(u"completed"_s, QList{satellite(false, u"pending"_s)});
    before.accuracy = 80;
    before.generatedContentId = u"scn-1"_s;
    before.completedAt = kEarlier;
    const Roadmap roadmap = roadmapOf({before});

    // Empty accuracy and content id mean "keep what is there", not "clear it". Reopening the step
    // changes the status alone: accuracy 80, scn-1 and even the old completion time remain.
    const auto reopened =
        RoadmapProgress::applyNode(roadmap, {0, u"in_progress"_s, {}, {}}, kRoadmapProgressNow)
            .roadmap.steps[0];
    RoadmapStep expected = before;
    expected.status = u"in_progress"_s;
    EXPECT_EQ(reopened, expected) << reopened.toString().toStdString();

    // Here the step is already completed, yet completing it again replaces accuracy 80 with 95,
    // scn-1 with scn-2, and kEarlier with the current time.
    const auto recorded = RoadmapProgress::applyNode(roadmap, {0, u"completed"_s, 95, u"scn-2"_s},
                                                     kRoadmapProgressNow)
                              .roadmap.steps[0];
    expected = before;
    expected.accuracy = 95;
    expected.generatedContentId = u"scn-2"_s;
    expected.completedAt = kRoadmapProgressNow;
    EXPECT_EQ(recorded, expected) << recorded.toString().toStdString();
}

TEST(RoadmapProgress, SatelliteChangeFinishesOnlyAStartedStep) {
    // Each row completes one satellite and states whether that finishes the parent. The parent
    // must be in_progress beforehand and have no mandatory satellite left pending; optional ones
    // do not count. In the first row satellite 0 is already done, so completing satellite 1
    // finishes the step, while the third row still has satellite 1 pending.
    const struct {
        const char *name;
        QString stepStatus;
        QList<RoadmapSatelliteStep> satellites;
        int satelliteIndex;
        bool nodeFinished;
        QString stepStatusAfter;
    } cases[] = {
        {"last mandatory satellite of a started step finishes it",
         u"in_progress"_s,
         {satellite(true, u"completed"_s), satellite(true, u"pending"_s)},
         1,
         true,
         u"completed"_s},
        {"a pending step does not finish through its satellites",
         u"pending"_s,
         {satellite(true, u"pending"_s)},
         0,
         false,
         u"pending"_s},
        {"another mandatory satellite still pending",
         u"in_progress"_s,
         {satellite(true, u"pending"_s), satellite(true, u"pending"_s)},
         0,
         false,
         u"in_progress"_s},
        {"no mandatory satellite at all finishes a started step",
         u"in_progress"_s,
         {satellite(false, u"pending"_s)},
         0,
         true,
         u"completed"_s},
        {"a completed step stays completed without being finished again",
         u"completed"_s,
         {satellite(true, u"pending"_s)},
         0,
         false,
         u"completed"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RoadmapStep before = step(c.stepStatus, c.satellites);
        before.completedAt = kEarlier;
        const auto applied = RoadmapProgress::applySatellite(
            roadmapOf({before}), {0, c.satelliteIndex, u"completed"_s, u"lst-9"_s},
            kRoadmapProgressNow);
        const RoadmapStep &after = applied.roadmap.steps[0];
        EXPECT_EQ(applied.nodeFinished, c.nodeFinished);
        EXPECT_EQ(after.status, c.stepStatusAfter);
        // The parent's time moves only together with nodeFinished. The already completed parent
        // therefore keeps kEarlier although its satellite has just been completed.
        EXPECT_EQ(after.completedAt, c.nodeFinished ? kRoadmapProgressNow : kEarlier);
        // The satellite itself is stamped and given its content id whatever happens to the parent.
        const RoadmapSatelliteStep &changed = (*after.satelliteSteps)[c.satelliteIndex];
        EXPECT_EQ(changed.status, u"completed");
        EXPECT_EQ(changed.completedAt, kRoadmapProgressNow);
        EXPECT_EQ(changed.generatedContentId, u"lst-9"_s);
        // Every case leaves no mandatory satellite pending, so completed means counted.
        EXPECT_EQ(applied.roadmap.totalNodesCompleted, c.stepStatusAfter == u"completed" ? 1 : 0);
    }
}

TEST(RoadmapProgress, RefusesIndexesOutOfRange) {
    // Two steps make 2 the first invalid node index. Step 0 has one satellite, making 1 the first
    // invalid satellite index there, and step 1 has none, so even 0 is refused.
    const Roadmap roadmap =
        roadmapOf({step(u"pending"_s, QList{satellite(true, u"pending"_s)}), step(u"pending"_s)});
    // Wrapping the calls in std::function lets both functions share one table and delays each call
    // until failureOf can catch its exception. The last row has both indexes out of range, and the
    // message must name 4, not 9.
    const struct {
        const char *name;
        std::function<void()> call;
        QString expected;
    } cases[] = {
        {"node index past the end",
         [&] {
             (void)RoadmapProgress::applyNode(roadmap, {2, u"completed"_s, {}, {}},
                                              kRoadmapProgressNow);
         },
         u"Exception: Invalid node index: 2"_s},
        {"negative node index",
         [&] {
             (void)RoadmapProgress::applyNode(roadmap, {-1, u"completed"_s, {}, {}},
                                              kRoadmapProgressNow);
         },
         u"Exception: Invalid node index: -1"_s},
        {"satellite index equal to the count",
         [&] {
             (void)RoadmapProgress::applySatellite(roadmap, {0, 1, u"completed"_s, {}},
                                                   kRoadmapProgressNow);
         },
         u"Exception: Invalid satellite index: 1"_s},
        {"step without satellites",
         [&] {
             (void)RoadmapProgress::applySatellite(roadmap, {1, 0, u"completed"_s, {}},
                                                   kRoadmapProgressNow);
         },
         u"Exception: Invalid satellite index: 0"_s},
        {"node index is checked before the satellite index",
         [&] {
             (void)RoadmapProgress::applySatellite(roadmap, {4, 9, u"completed"_s, {}},
                                                   kRoadmapProgressNow);
         },
         u"Exception: Invalid node index: 4"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(c.call), c.expected);
    }
}
