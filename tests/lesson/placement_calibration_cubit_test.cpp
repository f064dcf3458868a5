// The calibration at the end of a placement lesson: the answers and the stored signals decide
// the band, which settles the placement before the lesson is left; a holder that goes meanwhile
// publishes nothing.
#include "lesson/placement_calibration_cubit.h"

#include "account/placement_level_service.h"
#include "lesson/lesson_flow_fixture.h"

using namespace Qt::StringLiterals;
using Phase = PlacementCalibrationState::Phase;

namespace {

// Read by PlacementSignals, this gives a hard ratio of 0 / 4 = 0 and a completion of 6 / 6 = 1,
// next to three bypasses and 300 seconds.
const QString kSignals =
    uR"({"gateBypasses":3,"declaredStruggles":0,"neutralSkips":0,"hardRatings":0,
         "totalRatings":4,"completedSteps":["reading","deepDive","focusDrill","exercises",
         "flashcards","practice"],"totalDurationSeconds":300})"_s;

class PlacementCalibrationTest : public LessonFlowFixture {
protected:
    // The level, the pending mark and the stored signals are written first, so the lesson loads
    // with a placement already under way. The calibration comes last because it is handed the
    // loaded lesson's cubit.
    PlacementCalibrationTest() {
        run(profile.setCefrLevel(u"A2"_s));
        run(profile.markPlacementPending());
        run(preferences.setPlacementSignals(kSignals));
        load(u"scenario-1"_s, true);
        calibration = std::make_unique<PlacementCalibrationCubit>(
            PlacementCalibrationCubit::Services{placementLevels, profile, *cubit, nullptr});
        calibrationStates = std::make_unique<StateRecorder<PlacementCalibrationState>>(
            *calibration, &PlacementCalibrationCubit::stateChanged);
    }
    // The recorder listens to the calibration and goes first; the calibration in turn goes before
    // the fixture's lesson and profile that it was given.
    ~PlacementCalibrationTest() override {
        calibrationStates.reset();
        calibration.reset();
    }

    // One entry for each published state, so a repeated phase would show up as a repeat.
    [[nodiscard]] QList<Phase> phases() const {
        QList<Phase> seen;
        for (const PlacementCalibrationState &state : calibrationStates->states())
            seen.append(state.phase);
        return seen;
    }

    // Declared before the calibration that receives it, so it is destroyed after it.
    PlacementLevelService placementLevels{profile, preferences};
    std::unique_ptr<PlacementCalibrationCubit> calibration;
    std::unique_ptr<StateRecorder<PlacementCalibrationState>> calibrationStates;
};

TEST_F(PlacementCalibrationTest, TheAnswersAndTheStoredSignalsSettleThePlacement) {
    // Computed before calibrating, because that call changes the level and the pending mark in the
    // very profile state used as input here.
    const PlacementDecision expected =
        decidePlacement(placementInputs(profile.state(), PlacementSignals::parse(kSignals),
                                        FeelAnswer::tooEasy, SelfAnswer::comfortable));
    const PlacementDecision withoutSignals = decidePlacement(
        placementInputs(profile.state(), {}, FeelAnswer::tooEasy, SelfAnswer::comfortable));
    ASSERT_NE(expected, withoutSignals) << "the signals must matter for this test to show anything";

    // Loading comes first so that the stored signals can weigh in the decision; calibrating then
    // uses them up.
    run(calibration->loadSignals());
    run(calibration->calibrate(FeelAnswer::tooEasy, SelfAnswer::comfortable));
    ASSERT_EQ(phases(), (QList<Phase>{Phase::applying, Phase::done}));
    EXPECT_EQ(calibrationStates->states().last().decision, expected);
    EXPECT_EQ(profile.state().cefrLevel, expected.band);
    EXPECT_FALSE(profile.state().placementPending);
    EXPECT_FALSE(run(preferences.getPlacementSignals()).has_value()) << "the signals are spent";

    // Different answers are given on purpose. Applying them would publish applying and done again
    // and make four phases instead of two.
    run(calibration->calibrate(FeelAnswer::hard, SelfAnswer::justStarting));
    EXPECT_EQ(phases().size(), 2) << "a settled calibration is not applied again";
}

TEST_F(PlacementCalibrationTest, AHolderThatGoesWhileTheBandIsWrittenPublishesNothingMore) {
    // The task runs up to its first suspension right away, so applying is already published when
    // the next line looks.
    auto applying = startTask(calibration->calibrate(FeelAnswer::hard, SelfAnswer::justStarting));
    ASSERT_EQ(phases(), (QList<Phase>{Phase::applying}));
    // Destroys the calibration while its task is suspended. The recorder is kept, so a late state
    // would still be noticed, and the task has to run to its end instead of hanging.
    calibration.reset();
    ASSERT_TRUE(waitUntil([&] { return applying.finished(); }));
    EXPECT_EQ(phases(), (QList<Phase>{Phase::applying}));
    EXPECT_FALSE(profile.state().placementPending) << "the profile's writes finish all the same";
}

}  // namespace
