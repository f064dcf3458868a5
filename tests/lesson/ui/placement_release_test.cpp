// The chains that settle a placement wait on preference writes that complete after the page or
// the whole composition is gone; each must end there instead of resuming into freed objects
// (the sanitizers name any that does).
#include <QPointer>

#include "account/ui/placement_lifesaver.h"
#include "data/storage/local_storage_service.h"
#include "lesson/ui/lesson_page_fixture.h"
#include "lesson/ui/placement_calibration_sheet.h"
#include "ui/frame_button.h"

using namespace Qt::StringLiterals;

namespace {

class PlacementReleaseTest : public LessonPageTest {
protected:
    // A placement lesson at its calibration, both answers given.
    PlacementCalibrationSheet *answeredCalibration() {
        UserProfileCubit &profile = registry()->get<UserProfileCubit>();
        EXPECT_TRUE(runTask(profile.markPlacementPending()).ok());
        LessonFlowPage *lesson = openLesson();
        if (!lesson) return nullptr;
        lesson->lesson().setStep(LessonStep::Summary);
        QCoreApplication::processEvents();
        auto *sheet = qobject_cast<PlacementCalibrationSheet *>(lesson->content());
        if (!sheet) return nullptr;
        click(sheet->option(FeelAnswer::hard));
        click(sheet->option(SelfAnswer::justStarting));
        return sheet->canContinue() ? sheet : nullptr;
    }

    // Restarts while the chain just started waits for its first write, and lets that write
    // land for nobody.
    void restartNow() {
        QPointer<MyApp> first = app();
        RestartWidget::restartApp(first->currentView());
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, kPatience));
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen() != nullptr; }, kPatience));
        ASSERT_TRUE(runTask(registry()->get<LocalStorageService>().flush()).ok());
        QCoreApplication::processEvents();
    }

    // The new composition reads the learner's profile from the device.
    bool newProfileLoads() {
        UserProfileCubit &profile = registry()->get<UserProfileCubit>();
        return QTest::qWaitFor([&] { return !profile.state().isLoading; }, kPatience);
    }
};

TEST_F(PlacementReleaseTest, ARestartWhileTheLifesaverSavesTheLevelEndsTheChain) {
    ASSERT_TRUE(runTask(registry()->get<UserProfileCubit>().markPlacementPending()).ok());
    LessonFlowPage *lesson = openLesson();
    ASSERT_NE(lesson, nullptr);
    click(lesson->lifesaver());
    AlertDialog *help = dialog();
    ASSERT_NE(help, nullptr);
    click(help->button(u"easier"_s));

    restartNow();
    EXPECT_TRUE(newProfileLoads());
}

TEST_F(PlacementReleaseTest, ARestartWhileTheCalibrationIsAppliedEndsTheChain) {
    PlacementCalibrationSheet *sheet = answeredCalibration();
    ASSERT_NE(sheet, nullptr);
    click(sheet->continueButton());

    restartNow();
    EXPECT_TRUE(newProfileLoads());
}

TEST_F(PlacementReleaseTest, LeavingThePageWhileTheCalibrationIsAppliedEndsTheChain) {
    PlacementCalibrationSheet *sheet = answeredCalibration();
    ASSERT_NE(sheet, nullptr);
    QPointer<LessonFlowPage> lesson = page();
    click(sheet->continueButton());

    router().pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lesson.isNull(); }, kPatience));
    // The writes belong to the learner's profile, which stays: they finish, and the chain
    // that waited on them ends with its page.
    UserProfileCubit &profile = registry()->get<UserProfileCubit>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !profile.state().placementPending; }, kPatience));
    ASSERT_TRUE(runTask(registry()->get<LocalStorageService>().flush()).ok());
    QCoreApplication::processEvents();
    EXPECT_EQ(path(), u"/roadmap"_s);
}

}  // namespace
