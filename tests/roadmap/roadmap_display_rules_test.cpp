/*
 * Checks the rules that turn a roadmap's data into what the screen shows: the state of steps and
 * satellites, whether focus moves on, the emoji and the key of a step. The functions under test
 * get all they need as arguments, so no cubit, cloud or clock is involved. Most tests walk a table
 * whose `why` text appears in a failure, and a new rule usually means a new row.
 */
#include "roadmap/roadmap_display_rules.h"

#include <gtest/gtest.h>

#include "roadmap/roadmap_state_helpers.h"
#include "support/roadmap_builders.h"

using namespace Qt::StringLiterals;

namespace {

const QString kRoadmapDisplayRulesDone = u"completed"_s;
const QString kRoadmapDisplayRulesOpen = u"pending"_s;

// The whole list goes into each call because a step's state depends on its neighbours: an open
// step is current when it is the first one not complete, and locked when another comes before it.
QList<StepDisplayState> stepStates(const QList<RoadmapStep> &steps) {
    QList<StepDisplayState> states;
    for (int i = 0; i < steps.size(); ++i) states.append(getStepState(i, steps));
    return states;
}

// Needs no steps, only each index and the index of the current step.
QList<StepDisplayState> positional(int count, int current) {
    QList<StepDisplayState> states;
    for (int i = 0; i < count; ++i) states.append(positionalStepState(i, current));
    return states;
}

using D = StepDisplayState;

TEST(StepDisplayStateTest, FollowsCompletionAndTheFirstOpenStep) {
    // Counts as complete although its second satellite is open, because that one is optional.
    const auto full =
        step(kRoadmapDisplayRulesDone, QList{satellite(true, kRoadmapDisplayRulesDone),
                                             satellite(false, kRoadmapDisplayRulesOpen)});
    // The main activity is done, but the open satellite is mandatory, so the step as a whole is
    // not complete.
    const auto mainOnly =
        step(kRoadmapDisplayRulesDone, QList{satellite(true, kRoadmapDisplayRulesOpen)});
    const auto open = step(kRoadmapDisplayRulesOpen);
    struct Case {
        const char *why;
        QList<RoadmapStep> steps;
        QList<D> expected;
        // The index of the first step that is not complete, or -1 when there is none, which
        // includes an empty list.
        int current;
    };
    const Case cases[] = {
        {"every step complete: none is current", {full, full}, {D::completed, D::completed}, -1},
        {"a finished step after the current one stays completed",
         {full, open, full},
         {D::completed, D::current, D::completed},
         1},
        {"an open mandatory satellite keeps the step current",
         {mainOnly, open},
         {D::current, D::locked},
         0},
        {"optional satellites never block", {full, open}, {D::completed, D::current}, 1},
        {"no steps", {}, {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(stepStates(c.steps), c.expected);
        EXPECT_EQ(currentStepIndex(c.steps), c.current);
    }
    // With current 1, index 0 lies before it and is completed, index 1 is current and index 2 is
    // locked.
    EXPECT_EQ(positional(3, 1), (QList{D::completed, D::current, D::locked}));
    // A current index of -1 means that nothing is left to do, so the steps are completed rather
    // than locked for lying after it.
    EXPECT_EQ(positional(2, -1), (QList{D::completed, D::completed}));
    EXPECT_EQ(toString(D::current), u"StepDisplayState.current"_s);
    EXPECT_EQ(toString(SatelliteDisplayState::locked), u"SatelliteDisplayState.locked"_s);
}

TEST(SatelliteDisplayStateTest, FirstRuleThatAppliesWins) {
    using S = SatelliteDisplayState;
    struct Case {
        const char *why;
        RoadmapStep step;
        D stepState;
        QList<S> expected;
    };
    // The order matters. The optional satellite at 0 holds nothing back, the mandatory one at 1 is
    // itself current, and because it is open the one at 2 is locked.
    const QList<RoadmapSatelliteStep> mixed{satellite(false, kRoadmapDisplayRulesOpen),
                                            satellite(true, kRoadmapDisplayRulesOpen),
                                            satellite(false, kRoadmapDisplayRulesOpen)};
    // Completion is looked at before any lock, as the second row shows. The last row locks even an
    // optional satellite of a current step, because the main activity comes first.
    const Case cases[] = {
        {"a mandatory open satellite locks the ones after it; optional ones never do",
         step(kRoadmapDisplayRulesDone, mixed),
         D::current,
         {S::current, S::current, S::locked}},
        {"a completed satellite shows completed even in a locked step",
         step(kRoadmapDisplayRulesOpen, QList{satellite(true, kRoadmapDisplayRulesDone),
                                              satellite(true, kRoadmapDisplayRulesOpen)}),
         D::locked,
         {S::completed, S::locked}},
        {"the status must be exactly completed",
         step(kRoadmapDisplayRulesDone, QList{satellite(true, u"Completed"_s)}),
         D::current,
         {S::current}},
        {"an open main activity locks every open satellite",
         step(kRoadmapDisplayRulesOpen, QList{satellite(false, kRoadmapDisplayRulesOpen)}),
         D::current,
         {S::locked}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QList<S> states;
        // Each row must give its step satellites, since the optional list is read without a check.
        const QList<RoadmapSatelliteStep> &satellites = *c.step.satelliteSteps;
        for (int j = 0; j < satellites.size(); ++j)
            states.append(getSatelliteState(satellites, c.stepState, c.step, satellites[j], j));
        EXPECT_EQ(states, c.expected);
    }
}

TEST(FollowFocusTest, OnlyAStepJustFinishedInTheSameRoadmap) {
    Roadmap before;
    before.id = u"r1"_s;
    before.steps = {step(kRoadmapDisplayRulesDone), step(kRoadmapDisplayRulesOpen),
                    step(kRoadmapDisplayRulesOpen)};
    Roadmap after = before;
    // The single difference from `before`: step 1 goes from open to done, which is the change that
    // lets focus move on.
    after.steps[1] = step(kRoadmapDisplayRulesDone);
    // Has the same steps as `after`, so the id alone makes the answer false.
    Roadmap other = after;
    other.id = u"r2"_s;
    Roadmap unsaved = before;
    unsaved.id.reset();
    struct Case {
        const char *why;
        std::optional<int> focus;
        std::optional<Roadmap> previous;
        std::optional<Roadmap> next;
        bool expected;
    };
    // The index must lie within the steps: 3 is one past the last of three. Step 0 is complete in
    // both roadmaps, so it was not finished just now.
    const Case cases[] = {
        {"the focused step was just finished", 1, before, after, true},
        {"no focused step", std::nullopt, before, after, false},
        {"different roadmaps", 1, before, other, false},
        {"a roadmap without id", 1, unsaved, after, false},
        {"beyond the steps", 3, before, after, false},
        {"already complete before", 0, before, after, false},
        {"no previous roadmap", 1, std::nullopt, after, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(shouldFollowFocusForward(c.focus, c.previous, c.next), c.expected);
    }
}

TEST(StepEmojiTest, KeywordsAreMatchedLowerCasedAndUntrimmed) {
    // "BOOK" matches once lower-cased, while " book" keeps its blank and falls back to the globe,
    // as do a missing and an unknown keyword. The family emoji is one picture made of four joined
    // characters, so whole strings are compared.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {u"BOOK"_s, u"\U0001F4D6"_s},
        {u" book"_s, u"\U0001F30D"_s},
        {std::nullopt, u"\U0001F30D"_s},
        {u"flight"_s, u"\u2708\uFE0F"_s},
        {u"Cafe"_s, u"\u2615"_s},
        {u"unknown"_s, u"\U0001F30D"_s},
        {u"family"_s, u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_s},
    };
    for (const auto &[icon, emoji] : cases) {
        SCOPED_TRACE(icon.value_or(u"(none)"_s).toStdString());
        EXPECT_EQ(getEmojiForStep(icon), emoji);
    }
}

TEST(StepKeyIdTest, ContentIdWinsAndIndexesTellIdenticalStepsApart) {
    RoadmapStep plain = step(kRoadmapDisplayRulesOpen);
    plain.title = u"Café"_s;
    plain.description = u"Order"_s;
    EXPECT_EQ(stepKeyId(plain, 2), u"step:2:Café:Order"_s);
    EXPECT_NE(stepKeyId(plain, 2), stepKeyId(plain, 3));
    // An empty content id counts as none, so the key is still built from title and description.
    plain.generatedContentId = u""_s;
    EXPECT_EQ(stepKeyId(plain, 2), u"step:2:Café:Order"_s);
    plain.generatedContentId = u"scenario-7"_s;
    // A content id takes the place of title and description, so editing those keeps the key. The
    // index stays in it, so moving the step changes the key.
    EXPECT_EQ(stepKeyId(plain, 2), u"step:2:content:scenario-7"_s);
}

}  // namespace
