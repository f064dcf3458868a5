/*
 * Checks the panel shown when the tutor's quota is used up: its texts, its credit request button
 * and where its back button leads. The fixture signs in a user with a finished profile, builds a
 * router that starts on the dashboard and hands it to the panel together with the credit request
 * cubit. The tests then press the back button and read the router's location.
 */
#include "tutor/ui/tutor_quota_panel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "app/frame_fixture.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "settings/quota/quota_cubit.h"
#include "ui/frame_button.h"

using namespace Qt::StringLiterals;

namespace {

class TutorQuotaPanelTest : public FrameFixture {
protected:
    void SetUp() override {
        storeFinishedProfile();
        signIn();
        router = std::make_unique<AppRouter>(bloc, profile, locationOf(RoutePaths::kDashboard));
        panel = std::make_unique<TutorQuotaPanel>(requests, *router);
        panel->resize(430, 600);
        panel->show();
    }

    SettableQuotaRepository *repository = nullptr;
    // The lambda keeps a plain pointer to the repository before the cubit takes ownership. Members
    // are initialised in the order they are declared, so repository has to stand above quota, or
    // its nullptr would overwrite that pointer.
    QuotaCubit quota{[this] {
                         auto made = std::make_unique<SettableQuotaRepository>();
                         repository = made.get();
                         return made;
                     }(),
                     time};
    CreditRequestCubit requests{quota};
    std::unique_ptr<AppRouter> router;
    // Declared last and so destroyed first, while the router and the cubit it was given still
    // exist.
    std::unique_ptr<TutorQuotaPanel> panel;
};

}  // namespace

TEST_F(TutorQuotaPanelTest, ShowsTheLimitTextsAndTheCreditRequest) {
    EXPECT_EQ(panel->findChild<QLabel *>(u"tutorQuotaTitle"_s)->text(),
              Transloco::tr("quota.limit_reached.title"));
    EXPECT_EQ(panel->findChild<QLabel *>(u"tutorQuotaBody"_s)->text(),
              Transloco::tr("quota.limit_reached.body"));
    EXPECT_NE(panel->cta(), nullptr);
    EXPECT_EQ(panel->backButton()->accessibleName(), Transloco::tr("common.back"));
}

TEST_F(TutorQuotaPanelTest, BackGoesToThePreviousPageOrToTheDashboard) {
    router->go(locationOf(RoutePaths::kRoadmap));
    router->push(locationOf(RoutePaths::kTutor));
    QTest::mouseClick(panel->backButton(), Qt::LeftButton);
    EXPECT_EQ(AppLocation::path(router->location()), RoutePaths::kRoadmap.toString());

    // go leaves no page beneath, unlike the push above, so back has to fall to the dashboard.
    router->go(locationOf(RoutePaths::kTutor));  // opened as the first screen
    panel->backButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(panel->backButton(), Qt::Key_Space);
    EXPECT_EQ(AppLocation::path(router->location()), RoutePaths::kDashboard.toString());
}
