/*
 * Checks the functions that turn a roadmap state into what the roadmap screens show: rail rows,
 * step cards, shortened texts and scrubber positions, along with the easier placement band. The
 * tests build states or pass literal values and compare the results directly, without a store or a
 * cubit. The model tests share a builder that completes the first steps of a roadmap and leaves
 * the rest pending, so the first pending step is the current one. The rail test also squeezes its
 * rows into short names, so that a whole rail fits in one expected list.
 */
#include "roadmap/roadmap_screen_model.h"

#include <gtest/gtest.h>

#include "account/placement_level_service.h"
#include "domain/roadmap_rules.h"
#include "support/roadmap_builders.h"

using namespace Qt::StringLiterals;

namespace {

const QString kRoadmapScreenModelDone = u"completed"_s;
const QString kRoadmapScreenModelOpen = u"pending"_s;

// With 3 steps and 1 completed, the statuses are completed, pending, pending. When `completed`
// reaches `steps`, nothing is left pending.
RoadmapState stateWith(int steps, int completed) {
    Roadmap roadmap;
    roadmap.id = u"r1"_s;
    roadmap.targetLanguage = u"es"_s;
    for (int i = 0; i < steps; ++i)
        roadmap.steps.append(
            step(i < completed ? kRoadmapScreenModelDone : kRoadmapScreenModelOpen));
    return RoadmapState().copyWith({.roadmap = set(roadmap)});
}

// "c3" collapse of 3, "m4" mini row 4, "F6" focal row 6.
QStringList rowNames(const OverviewModel &model) {
    QStringList names;
    for (const RailRow &row : model.rows) {
        // Whatever is neither a collapse nor focal is named "m".
        const QString kind = row.kind == RailRow::Kind::collapse ? u"c"_s
                             : row.kind == RailRow::Kind::focal  ? u"F"_s
                                                                 : u"m"_s;
        names.append(kind + QString::number(row.value));
    }
    return names;
}

TEST(OverviewModelTest, TheRailAroundTheFocusedStep) {
    struct Case {
        const char *why;
        int steps;
        int completed;
        // Unset means that the rail follows the current step.
        std::optional<int> focus;
        bool showAll;
        QStringList rows;
        int focused;
        bool pill;
    };
    // With 12 steps and 6 completed, the current index is 6. The rail keeps three rows before the
    // focus and two after it, so steps 0 to 2 fold into "c3"; moving the focus to 7 shifts the
    // window to 4 to 9 and folds four. Asking for all steps unfolds the earlier ones but still
    // ends at 8. The pill is expected where the focus differs from the current step.
    const Case cases[] = {
        {"twelve steps, current 6, following",
         12,
         6,
         std::nullopt,
         false,
         {u"c3"_s, u"m3"_s, u"m4"_s, u"m5"_s, u"F6"_s, u"m7"_s, u"m8"_s},
         6,
         false},
        {"a preview of the next step",
         12,
         6,
         7,
         false,
         {u"c4"_s, u"m4"_s, u"m5"_s, u"m6"_s, u"F7"_s, u"m8"_s, u"m9"_s},
         7,
         true},
        {"every earlier step asked for",
         12,
         6,
         std::nullopt,
         true,
         {u"m0"_s, u"m1"_s, u"m2"_s, u"m3"_s, u"m4"_s, u"m5"_s, u"F6"_s, u"m7"_s, u"m8"_s},
         6,
         false},
        {"two steps, focus on the last", 2, 0, 1, false, {u"m0"_s, u"F1"_s}, 1, true},
        {"everything complete anchors on the last step",
         3,
         3,
         std::nullopt,
         false,
         {u"m0"_s, u"m1"_s, u"F2"_s},
         2,
         false},
        {"a focus beyond the end is held to the last step",
         3,
         0,
         9,
         false,
         {u"m0"_s, u"m1"_s, u"F2"_s},
         2,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const OverviewModel model =
            overviewModelFromState(stateWith(c.steps, c.completed), c.focus, c.showAll);
        EXPECT_EQ(rowNames(model), c.rows);
        EXPECT_EQ(model.focusedIndex, c.focused);
        EXPECT_EQ(model.currentPillActive, c.pill);
    }
}

TEST(OverviewModelTest, RailSegmentsAndFigures) {
    const OverviewModel model = overviewModelFromState(stateWith(3, 1), 1, false);
    // Must stop the test on failure, since the rows are indexed below.
    ASSERT_EQ(model.rows.size(), 3);
    // completed, current, locked: solid between the first two rows, dashed after.
    EXPECT_EQ(model.rows[0], (RailRow{RailRow::Kind::mini, 0, true, false, true, true}));
    EXPECT_EQ(model.rows[1], (RailRow{RailRow::Kind::focal, 1, false, false, true, false}));
    EXPECT_EQ(model.rows[2], (RailRow{RailRow::Kind::mini, 2, false, true, false, false}));
    // One of three steps is 33.3 percent, given as the whole number 33.
    EXPECT_EQ(model.percent, 33);
    EXPECT_EQ(model.completedCount, 1);
    EXPECT_EQ(model.anchorIndex, 1);

    // All three steps are complete and no level total is known, so an updating roadmap gets a
    // generating row after its last step.
    RoadmapState growing = stateWith(3, 3).copyWith({.isUpdating = set(true)});
    OverviewModel generating = overviewModelFromState(growing, std::nullopt, false);
    EXPECT_TRUE(generating.generatingRow);
    EXPECT_FALSE(generating.rows.last().last) << "the generating row closes the rail";
    Roadmap full = *growing.roadmap;
    // The total now equals the three steps present, so there is nothing to generate even though
    // the state is still updating.
    full.totalStepsInLevel = 3;
    growing = growing.copyWith({.roadmap = set(full)});
    EXPECT_FALSE(overviewModelFromState(growing, std::nullopt, false).generatingRow);
    // A roadmap without steps gives the default model, so there is no last row to anchor on.
    EXPECT_EQ(overviewModelFromState(stateWith(0, 0), std::nullopt, false), OverviewModel{});
}

TEST(TimelineModelTest, CardsPlaceholderAndFailures) {
    // One state carries both a load at step 2 and a failure of satellite 1 at step 3, to show that
    // each reaches only its own card.
    RoadmapState state = stateWith(5, 2).copyWith({.isLoading = set(true),
                                                   .isUpdating = set(true),
                                                   .loadingStepIndex = set(2),
                                                   .recoverableStepIndex = set(3),
                                                   .recoverableSatelliteIndex = set(1),
                                                   .recoverableError = set(u"No audio"_s)});
    Roadmap roadmap = *state.roadmap;
    roadmap.totalStepsInLevel = 8;
    state = state.copyWith({.roadmap = set(roadmap)});
    TimelineModel model = timelineModelFromState(state);
    EXPECT_TRUE(model.placeholder) << "five steps of eight while growing";
    EXPECT_EQ(model.currentIndex, 2);
    QList<StepDisplayState> states;
    for (const StepCardModel &card : model.steps) states.append(card.state);
    using D = StepDisplayState;
    EXPECT_EQ(states, (QList{D::completed, D::completed, D::current, D::locked, D::locked}));
    EXPECT_TRUE(model.steps[2].loadingHere);
    EXPECT_FALSE(model.steps[2].isTappable());
    EXPECT_FALSE(model.steps[3].mainFailure) << "the failure is a satellite's";
    EXPECT_EQ(model.steps[3].failedSatellite, 1);
    EXPECT_EQ(model.steps[3].failureText, u"No audio"_s);
    EXPECT_FALSE(model.steps[4].failedSatellite.has_value());

    // With five steps of five the level is full, so the placeholder goes although isUpdating is
    // still set. The state itself keeps its total of eight, because copyWith returns a new one.
    roadmap.totalStepsInLevel = 5;
    EXPECT_FALSE(timelineModelFromState(state.copyWith({.roadmap = set(roadmap)})).placeholder);
    roadmap.totalStepsInLevel.reset();
    EXPECT_TRUE(timelineModelFromState(state.copyWith({.roadmap = set(roadmap)})).placeholder)
        << "no level total: the placeholder shows whenever the roadmap grows";

    // A roadmap without a target language is refused with an exception. The cast to void discards
    // the result on purpose.
    roadmap.targetLanguage.reset();
    EXPECT_THROW((void)timelineModelFromState(state.copyWith({.roadmap = set(roadmap)})),
                 InvalidRoadmapException);
}

TEST(ScreenTextsTest, CutsLabelsAndFigures) {
    // The limit counts the text before the dots: 250 characters become 200 plus "...", while
    // exactly 200 stay whole.
    EXPECT_EQ(snackBarErrorText(QString(250, u'x')), QString(200, u'x') + u"..."_s);
    EXPECT_EQ(snackBarErrorText(QString(200, u'x')), QString(200, u'x'));
    EXPECT_EQ(failurePanelText(QString(200, u'y')), QString(180, u'y') + u"..."_s);
    // An empty message and a missing one share the same fallback text.
    EXPECT_EQ(failurePanelText(u""_s), u"Content generation failed."_s);
    EXPECT_EQ(failurePanelText(std::nullopt), u"Content generation failed."_s);
    EXPECT_EQ(learningLanguageLabel(u"de"_s), u"Learning Deutsch"_s);
    EXPECT_EQ(learningLanguageLabel(u"xx"_s), u"Learning a new language"_s);
    // The estimate is a whole number from 1 to 999: 5 gives 3, 1 gives 1 and 3000 is held at 999.
    EXPECT_EQ(estimatedHours(5), 3);
    EXPECT_EQ(estimatedHours(1), 1);
    EXPECT_EQ(estimatedHours(3000), 999);
    // The far end would compute to 10 and is held to the last index, 9; a negative position is
    // held to 0. A position of 250 in 1000 over ten items is 2.5, cut to 2. With no length or no
    // items there is no index at all.
    EXPECT_EQ(scrubberIndexAt(1000, 1000, 10), 9);
    EXPECT_EQ(scrubberIndexAt(-40, 1000, 10), 0);
    EXPECT_EQ(scrubberIndexAt(250, 1000, 10), 2);
    EXPECT_EQ(scrubberIndexAt(10, 0, 10), std::nullopt);
    EXPECT_EQ(scrubberIndexAt(10, 100, 0), std::nullopt);
    EXPECT_EQ(contextCards(Roadmap{}).size(), 0);
    Roadmap onlyChallenges;
    onlyChallenges.challenges = u"Speed"_s;
    EXPECT_EQ(overviewContextCards(onlyChallenges),
              (QList<ContextCardModel>{{ContextCardModel::Kind::challenges, u"Speed"_s}}));
    // The blank roadmap that gave no context cards above still gets an overview card here, so
    // first() has something to read.
    EXPECT_EQ(overviewContextCards(Roadmap{}).first().kind, ContextCardModel::Kind::overview);
}

TEST(PlacementLevelServiceTest, TheEasierBandIsOneBelowWithinA1ToC1) {
    // Covers both ends and the fallbacks: A1 has nothing below it and stays, C2 drops to C1, and a
    // missing or unknown level gives A1. Lower case is accepted, so "b1" gives "A2".
    const std::pair<std::optional<QString>, QString> cases[] = {
        {u"b1"_s, u"A2"_s}, {u"A1"_s, u"A1"_s}, {std::nullopt, u"A1"_s}, {u"B2"_s, u"B1"_s},
        {u"C1"_s, u"B2"_s}, {u"C2"_s, u"C1"_s}, {u"Z9"_s, u"A1"_s},
    };
    for (const auto &[level, easier] : cases) {
        SCOPED_TRACE(level.value_or(u"(none)"_s).toStdString());
        EXPECT_EQ(PlacementLevelService::easierBand(level), easier);
    }
}

}  // namespace
