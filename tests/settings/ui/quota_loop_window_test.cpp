// The quota loop in the application's own window, against the in-process stand-in: spending
// the learner's budget opens the limit screen, whose call to action asks for more credit.
#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QTest>

#include "account/user_profile_cubit.h"
#include "app/ui/my_app.h"
#include "app/ui/page_wrapper.h"
#include "app/ui/restart_widget.h"
#include "data/auth/auth_repository.h"
#include "data/quota/quota_signal.h"
#include "data/roadmap/roadmap_repository.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "frame/ui/navigation_host.h"
#include "journey/app_window_fixture.h"
#include "settings/quota/quota_cubit.h"
#include "settings/ui/limit_reached_page.h"

using namespace Qt::StringLiterals;

namespace {

// Milliseconds for each wait, 20 seconds in all. It is an upper bound, as every wait ends as soon
// as its condition holds.
constexpr int kQuotaLoopWindowPatience = 20'000;

class QuotaLoopWindowTest : public AppWindowTest {
protected:
    void SetUp() override {
        AppWindowTest::SetUp();
        const QString email = u"quota-loop@example.com"_s;
        {
            // A separate app instance on the same cloud creates the account and its roadmap. The
            // inner scope destroys it before the window opens, so the window meets an existing
            // learner and no second client is running.
            JourneyApp otherDevice(cloud);
            userId = signUpAndSignIn(otherDevice, email);
            ASSERT_TRUE(saveRoadmap(otherDevice.get<IRoadmapRepository>(), userId).id);
        }
        // A fatal failure inside a helper returns from that helper alone; this macro also stops
        // SetUp.
        ASSERT_NO_FATAL_FAILURE(openWindow());
        ASSERT_NO_FATAL_FAILURE(signInToWindow(email));
    }

    // Searches the current screen and skips hidden widgets, since pages lower in the stack or
    // hidden controls may share the name. Gives null while there is no screen.
    template <typename T = QWidget>
    [[nodiscard]] T *visible(const QString &name) const {
        if (!screen()) return nullptr;
        for (T *found : screen()->findChildren<T *>(name))
            if (found->isVisible()) return found;
        return nullptr;
    }
    // Looks the button up again on each poll, so one that was rebuilt or enabled late is still the
    // one clicked.
    void tap(const QString &name) {
        QAbstractButton *button = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (button = visible<QAbstractButton>(name)) && button->isEnabled(); },
            kQuotaLoopWindowPatience))
            << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    QString shownAnswer() const {
        auto *answer = visible<QLabel>(u"keepGoingAnswer"_s);
        return answer ? answer->text() : QString();
    }
    void spend(double usd) {
        cloud.hook(u"quotaSpent"_s, {{u"sub"_s, userId}, {u"spentUsd"_s, usd}});
    }

    QString userId;
};

TEST_F(QuotaLoopWindowTest, ASpentBudgetOpensTheLimitScreenAndTheLearnerAsksForMore) {
    const QuotaCubit &quota = registry()->get<QuotaCubit>();
    // The quota may not have been loaded yet, and an empty state passes as well as one within
    // budget.
    EXPECT_FALSE(quota.state() && quota.state()->isExceeded());

    // A refused request signals; the holder reads the spent budget and the frame opens the
    // limit screen over the dashboard.
    spend(5.0);
    QuotaSignal::instance().signalIfExceeded(u"Monthly AI quota exceeded"_s);
    ASSERT_TRUE(waitForPath(u"/limit-reached"_s));
    EXPECT_NE(qobject_cast<LimitReachedPage *>(screen()), nullptr);
    // Two entries mean that the limit screen was pushed over the dashboard and did not replace it,
    // which "done" relies on further down.
    EXPECT_EQ(router().stack().size(), 2);

    tap(u"keepGoingButton"_s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !shownAnswer().isEmpty(); }, kQuotaLoopWindowPatience));
    EXPECT_EQ(shownAnswer(), Transloco::tr("quota.limit_reached.request_sent"));
    const QJsonObject sent = cloud.hook(u"creditRequests"_s, {{u"sub"_s, userId}});
    EXPECT_EQ(sent.value(u"requests"_s).toArray(),
              (QJsonArray{QJsonObject{{u"platform"_s, u"desktop"_s}}}));

    // Done goes back; a second visit's request is answered as already asked.
    tap(u"doneButton"_s);
    ASSERT_TRUE(waitForPath(u"/dashboard"_s));
    // Pushed directly, without a new signal, because this part is about the second answer and not
    // about how the screen opens.
    router().push(locationOf(RoutePaths::kLimitReached));
    ASSERT_TRUE(waitForPath(u"/limit-reached"_s));
    tap(u"keepGoingButton"_s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !shownAnswer().isEmpty(); }, kQuotaLoopWindowPatience));
    EXPECT_EQ(shownAnswer(), Transloco::tr("quota.limit_reached.request_already"));
}

}  // namespace
