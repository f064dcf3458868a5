// The add-language holder without widgets: where the steps start, the commit's rules and
// steps, and a holder released while the commit waits.
#include "account/pages/add_language_cubit.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/frame_fixture.h"
#include "frame/router/app_router.h"
#include "frame/state/active_languages_cubit.h"
#include "support/state_recorder.h"

using namespace Qt::StringLiterals;

namespace {

// Records each build in a list the test keeps, so it can be read after the holder is gone.
class FakeRoadmapBuilder final : public IRoadmapBuilder {
public:
    // A null failure stands for a build that succeeded. The list is held by reference, so it has
    // to outlive the builder, which the cubit owns.
    FakeRoadmapBuilder(QStringList &builds, std::optional<QString> failure)
        : _builds(builds), _failure(std::move(failure)) {}
    // Ends without suspending and throws nothing: the outcome is read through failure(), which is
    // fixed when the builder is made.
    QCoro::Task<> build(QString cefrLevel, QString targetLanguage) override {
        _builds.append(cefrLevel + u' ' + targetLanguage);
        co_return;
    }
    [[nodiscard]] std::optional<QString> failure() const override { return _failure; }

private:
    QStringList &_builds;
    std::optional<QString> _failure;
};

class AddLanguageHolder : public FrameFixture {
protected:
    AddLanguageHolder() : router(bloc, profile), active(auth, roadmaps, profile) {}

    // Every cubit made here shares the fixture's profile, active languages, router and builds
    // list. A test that releases its cubit can therefore still check what the commit left behind
    // in them.
    [[nodiscard]] std::unique_ptr<AddLanguageCubit> holder(
        std::optional<QString> roadmapFailure = std::nullopt) {
        return std::make_unique<AddLanguageCubit>(
            profile, active, std::make_unique<FakeRoadmapBuilder>(builds, roadmapFailure), router);
    }
    // Opens a first language's flow and walks it to the motivation step.
    void walkToMotivation(AddLanguageCubit &cubit) {
        // Signing in comes first because open() holds the steps back until the profile has loaded.
        // The target and level picks are plain calls, while the native language pick is a task and
        // has to finish before the target is picked.
        signIn();
        cubit.open();
        ASSERT_TRUE(cubit.state().opened);
        ASSERT_EQ(cubit.state().flow.step, AddLanguageStep::PickNative);
        runTask(cubit.pickNative(u"en"_s));
        EXPECT_EQ(cubit.state().nativeLanguageCode, u"en"_s);
        cubit.pickTarget(u"es"_s);
        cubit.pickLevel(u"A2"_s);
        ASSERT_EQ(cubit.state().flow.step, AddLanguageStep::PickMotivation);
    }

    AppRouter router;
    ActiveLanguagesCubit active;
    QStringList builds;
};

TEST_F(AddLanguageHolder, TheStepsStartOnceTheProfileHasLoaded) {
    auto cubit = holder();
    cubit->open();
    EXPECT_FALSE(cubit->state().opened) << "a loading profile would read as empty";
    // The earlier open() is remembered, so loading the profile starts the steps without a second
    // call.
    signIn();
    EXPECT_TRUE(cubit->state().opened);
    EXPECT_EQ(cubit->state().flow.step, AddLanguageStep::PickNative) << "no native language yet";
    EXPECT_TRUE(cubit->state().flow.isFirstLanguage);
}

TEST_F(AddLanguageHolder, TheCommitWritesTheProfileBuildsTheRoadmapAndAsksForTheRestart) {
    auto cubit = holder();
    walkToMotivation(*cubit);
    // Two commits are refused before the valid one: the first has no motivation, the second has
    // "work" without a profession. Both only shake the motivation step and do not reach the
    // builder.
    runTask(cubit->commit());
    EXPECT_TRUE(cubit->state().flow.shakeMotivation) << "no motivation yet";
    cubit->changeMotivation({.code = u"work"_s});
    runTask(cubit->commit());
    EXPECT_TRUE(cubit->state().flow.shakeMotivation) << "work needs a profession";
    EXPECT_TRUE(builds.isEmpty());

    cubit->changeMotivation({.code = u"work"_s, .profession = u" nurse "_s});
    // Attached after the refused commits, so the list holds states of the accepted commit alone.
    StateRecorder<AddLanguageState> states(*cubit, &AddLanguageCubit::stateChanged);
    runTask(cubit->commit());
    QList<std::optional<QString>> statuses;
    // Neighbouring states with an equal status collapse into one entry: saving, saving, building
    // becomes saving, building. An empty status would be listed too, so the expected three entries
    // also show that a successful commit leaves the last status standing.
    for (const AddLanguageState &state : states.states())
        if (statuses.isEmpty() || statuses.last() != state.flow.statusKey)
            statuses.append(state.flow.statusKey);
    EXPECT_EQ(statuses, (QList<std::optional<QString>>{u"add_language.status.saving"_s,
                                                       u"add_language.status.building"_s,
                                                       u"add_language.status.almost_ready"_s}));
    EXPECT_EQ(builds, QStringList{u"A2 es"_s});
    EXPECT_EQ(active.state().switchStatus.phase, SwitchPhase::RestartPending);
    EXPECT_EQ(active.state().switchStatus.targetCode, u"es"_s);
    const UserProfileState &learner = profile.state();
    EXPECT_EQ(learner.targetLanguageCode, u"es"_s);
    EXPECT_EQ(learner.cefrLevel, u"A2"_s);
    // The spaces around " nurse " are trimmed before the profile is written.
    EXPECT_EQ(learner.profession, u"nurse"_s);
    EXPECT_TRUE(learner.placementPending) << "a first language starts with the placement";
    EXPECT_TRUE(learner.hasCompletedOnboarding());
}

TEST_F(AddLanguageHolder, AFailedRoadmapEndsTheCommitWithItsText) {
    auto cubit = holder(u"generation failed"_s);
    walkToMotivation(*cubit);
    cubit->changeMotivation({.code = u"travel"_s});
    runTask(cubit->commit());
    const AddLanguageFlow &flow = cubit->state().flow;
    // The flow carries a translation key, not the builder's own "generation failed". The commit
    // flag and the status are cleared with it, so the step is no longer shown as busy.
    EXPECT_EQ(flow.errorKey, u"add_language.error.roadmap"_s);
    EXPECT_FALSE(flow.committing);
    EXPECT_FALSE(flow.statusKey);
    EXPECT_NE(active.state().switchStatus.phase, SwitchPhase::RestartPending);
}

TEST_F(AddLanguageHolder, AHolderReleasedWhileTheCommitWaitsEndsTheCommitThere) {
    auto cubit = holder();
    walkToMotivation(*cubit);
    cubit->changeMotivation({.code = u"travel"_s});
    // startTask returns at the first suspension, where runTask would wait for the end. That leaves
    // the commit half done while the cubit is released.
    auto commit = startTask(cubit->commit());
    ASSERT_TRUE(cubit->state().flow.committing);
    ASSERT_FALSE(commit.finished()) << "the first profile write waits on the store";

    cubit.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return commit.finished(); }));
    // Flushing the store first makes the absence checks below meaningful, since a write still
    // queued would otherwise go unnoticed.
    EXPECT_TRUE(runTask(storage.flush()).ok());
    EXPECT_FALSE(profile.state().hasCompletedOnboarding()) << "the later writes never ran";
    EXPECT_TRUE(builds.isEmpty());
    EXPECT_NE(active.state().switchStatus.phase, SwitchPhase::RestartPending);
}

}  // namespace
