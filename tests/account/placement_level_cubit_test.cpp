// The learner's own level out of a pending placement: every write done is `applied`, the first
// failing one is `failed`, and a holder that goes meanwhile publishes nothing.
#include "account/placement_level_cubit.h"

#include <memory>

#include "account/placement_level_service.h"
#include "app/frame_fixture.h"
#include "support/state_recorder.h"

using namespace Qt::StringLiterals;
using Phase = PlacementLevelState::Phase;

namespace {

class PlacementLevelCubitTest : public FrameFixture {
protected:
    // Starts from B2, a pending placement and stored signals, so each effect of a successful write
    // shows: the level changes, the flag clears and the signals vanish.
    PlacementLevelCubitTest() {
        signIn();
        await(profile.setCefrLevel(u"B2"_s));
        await(profile.markPlacementPending());
        await(preferences.setPlacementSignals(uR"({"gateBypasses":1})"_s));
    }

    [[nodiscard]] static QList<Phase> phases(const QList<PlacementLevelState> &states) {
        QList<Phase> seen;
        for (const PlacementLevelState &state : states) seen.append(state.phase);
        return seen;
    }

    // The order of these members matters: the cubit needs the service and the recorder needs the
    // cubit. All three exist before the constructor body runs.
    PlacementLevelService placement{profile, preferences};
    std::unique_ptr<PlacementLevelCubit> cubit = std::make_unique<PlacementLevelCubit>(placement);
    StateRecorder<PlacementLevelState> recorder{*cubit, &PlacementLevelCubit::stateChanged};
};

TEST_F(PlacementLevelCubitTest, TheChosenLevelSettlesThePlacement) {
    // The level goes in as b1 and is stored as B1, so its case is normalised on the way.
    await(cubit->applyManualLevel(u"b1"_s));
    EXPECT_EQ(phases(recorder.states()), (QList<Phase>{Phase::applying, Phase::applied}));
    EXPECT_EQ(profile.state().cefrLevel, u"B1"_s);
    EXPECT_FALSE(profile.state().placementPending);
    EXPECT_FALSE(await(preferences.getPlacementSignals()).has_value());
}

TEST_F(PlacementLevelCubitTest, AFailingWriteIsShownAndTheLearnerMayTryAgain) {
    breakStorage();
    await(cubit->applyManualLevel(u"A2"_s));
    ASSERT_EQ(phases(recorder.states()), (QList<Phase>{Phase::applying, Phase::failed}));
    EXPECT_FALSE(recorder.states().last().failure.isEmpty());
    EXPECT_TRUE(profile.state().placementPending);

    // Storage is still broken, so the second attempt fails too. The extra applying and failed pair
    // proves that an earlier failure does not block a retry.
    await(cubit->applyManualLevel(u"A2"_s));
    EXPECT_EQ(phases(recorder.states()),
              (QList<Phase>{Phase::applying, Phase::failed, Phase::applying, Phase::failed}));
}

TEST_F(PlacementLevelCubitTest, AHolderThatGoesWhileTheLevelIsWrittenPublishesNothingMore) {
    // The task is started but not awaited, which leaves it suspended after applying was published.
    // This gap is what allows the cubit to be destroyed in the middle of the write.
    auto applying = startTask(cubit->applyManualLevel(u"A2"_s));
    ASSERT_EQ(phases(recorder.states()), (QList<Phase>{Phase::applying}));
    cubit.reset();
    // The coroutine must still run to its end without its cubit. Waiting for that first makes the
    // count below meaningful, since a late state would have arrived by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return applying.finished(); }, 5000));
    EXPECT_EQ(recorder.states().size(), 1);
    // The writes belong to the profile, which stays: the placement is settled all the same.
    EXPECT_FALSE(profile.state().placementPending);
}

}  // namespace
