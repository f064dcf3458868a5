/*
 * Tests the limit screen with a real router and real cubits over a settable quota repository, and
 * then the playback notice on a bare widget. In the page tests a tap on the call to action sends a
 * credit request through CreditRequestCubit, and the answer decides which buttons and texts are
 * visible. The repository can delay, answer or fail that request, and has to be set up before the
 * tap. Leaving the page is judged by the router's location and stack.
 */
#include "settings/ui/limit_reached_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "app/frame_fixture.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "settings/quota/quota_cubit.h"
#include "settings/ui/quota_playback_notice.h"
#include "ui/snack_bar.h"

using namespace Qt::StringLiterals;

namespace {

class LimitReachedPageTest : public FrameFixture {
protected:
    // Profile and sign-in come first because the router is handed both the bloc and the profile
    // when it is created at the dashboard.
    void SetUp() override {
        storeFinishedProfile();
        signIn();
        router = std::make_unique<AppRouter>(bloc, profile, locationOf(RoutePaths::kDashboard));
    }

    // Hands ownership to the caller but leaves a raw pointer in handle, so a test can still adjust
    // the repository. The pointer is good only while the new owner keeps the object.
    static std::unique_ptr<IQuotaRepository> makeRepository(SettableQuotaRepository *&handle) {
        auto made = std::make_unique<SettableQuotaRepository>();
        handle = made.get();
        return made;
    }

    LimitReachedPage &show() {
        page = std::make_unique<LimitReachedPage>(requests, *router);
        page->resize(800, 900);
        page->show();
        return *page;
    }
    template <typename T = QWidget>
    T *child(const QString &name) {
        return page->findChild<T *>(name);
    }
    // Asks for visibility relative to the page, so the result does not depend on whether the page
    // itself is on screen. A missing widget counts as not shown.
    bool shown(const QString &name) {
        QWidget *found = child(name);
        return found && found->isVisibleTo(page.get());
    }
    void tap(const QString &name) {
        auto *button = child<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    QString answerText() {
        auto *answer = child<QLabel>(u"keepGoingAnswer"_s);
        return answer && answer->isVisible() ? answer->text() : QString();
    }

    // Must stay declared before quota: makeRepository writes this pointer while quota is being
    // initialised, and a later declaration would set it back to null afterwards.
    SettableQuotaRepository *repository = nullptr;
    QuotaCubit quota{makeRepository(repository), time};
    CreditRequestCubit requests{quota};
    std::unique_ptr<AppRouter> router;
    // Declared last so that it is destroyed first, before the router and the cubit it refers to.
    std::unique_ptr<LimitReachedPage> page;
};

TEST_F(LimitReachedPageTest, NotNowBeforeAskingNoWayOutWhileAskingAndDoneWithTheAnswer) {
    TestGate gate;
    // The repository keeps a pointer to this local gate, so the request has to be let through
    // before the test returns.
    repository->creditGate = &gate;
    show();
    EXPECT_TRUE(shown(u"notNowButton"_s));
    EXPECT_FALSE(shown(u"doneButton"_s));

    tap(u"keepGoingButton"_s);
    // The closed gate holds the request in its loading phase, which gives the checks below a
    // stable moment without any way out.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return requests.state().phase == CreditRequestState::Phase::loading; }));
    EXPECT_FALSE(child<QAbstractButton>(u"keepGoingButton"_s)->isEnabled());
    EXPECT_FALSE(shown(u"notNowButton"_s));
    EXPECT_FALSE(shown(u"doneButton"_s));

    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(u"doneButton"_s); }));
    EXPECT_EQ(answerText(), Transloco::tr("quota.limit_reached.request_sent"));
    EXPECT_FALSE(shown(u"notNowButton"_s));
    EXPECT_FALSE(shown(u"keepGoingButton"_s));
    EXPECT_EQ(repository->platforms, QStringList{u"desktop"_s});
}

TEST_F(LimitReachedPageTest, AnAskedRecentlyAnswerAndAFailureShowTheirOwnTexts) {
    // With this answer the page shows the "already asked" text in place of "sent".
    repository->creditAnswer = {true, false, true};
    show();
    tap(u"keepGoingButton"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(u"doneButton"_s); }));
    EXPECT_EQ(answerText(), Transloco::tr("quota.limit_reached.request_already"));

    // A fresh screen whose request fails offers only "done".
    SettableQuotaRepository *failing = nullptr;
    // A second repository and cubit keep the failure apart from the fixture's own, whose request
    // has already been answered.
    QuotaCubit failingQuota{makeRepository(failing), time};
    failing->creditFailure = u"offline"_s;
    CreditRequestCubit failingRequests{failingQuota};
    page = std::make_unique<LimitReachedPage>(failingRequests, *router);
    page->show();
    tap(u"keepGoingButton"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(u"doneButton"_s); }));
    auto *failure = child<QLabel>(u"keepGoingFailure"_s);
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(), Transloco::tr("quota.limit_reached.request_error"));
    EXPECT_FALSE(shown(u"notNowButton"_s));
    // The page member would outlive the local cubits it refers to, so it has to go before they do.
    page.reset();
}

TEST_F(LimitReachedPageTest, LeavingGoesBackOrToTheDashboard) {
    // The go and push leave two entries, the roadmap with the limit screen above it. "Not now"
    // removes the upper one, hence a stack of one.
    router->go(locationOf(RoutePaths::kRoadmap));
    router->push(locationOf(RoutePaths::kLimitReached));
    show();
    tap(u"notNowButton"_s);
    EXPECT_EQ(AppLocation::path(router->location()), RoutePaths::kRoadmap.toString());
    EXPECT_EQ(router->stack().size(), 1);

    router->go(locationOf(RoutePaths::kLimitReached));  // opened as the first screen
    // The same page is still in use, since it works on the same router and has made no request.
    // With nothing beneath the limit screen, leaving falls back to the dashboard.
    tap(u"notNowButton"_s);
    EXPECT_EQ(AppLocation::path(router->location()), RoutePaths::kDashboard.toString());
}

TEST_F(LimitReachedPageTest, TheCallToActionIsReachedAndPressedFromTheKeyboard) {
    show();
    page->activateWindow();
    page->setFocus();
    auto *button = child<QAbstractButton>(u"keepGoingButton"_s);
    // Focus was given to the page, not the button, so this waits for the page to pass it on to its
    // call to action.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
    EXPECT_FALSE(button->accessibleName().isEmpty());
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(u"doneButton"_s); }));
}

TEST(QuotaPlaybackNotice, ASecondNoticeReplacesTheFirstAndNoHostShowsNothing) {
    QWidget page;
    page.resize(600, 400);
    // The notice is requested from a nested widget, so the host has to be found through its
    // parent.
    QWidget inner(&page);
    showQuotaPlaybackNotice(&inner);  // no host yet
    EXPECT_EQ(page.findChildren<QWidget *>(u"quotaPlaybackNotice"_s).size(), 0);

    SnackBarHost *host = SnackBarHost::install(&page);
    page.show();
    showQuotaPlaybackNotice(&inner);
    QWidget *first = host->currentBar();
    showQuotaPlaybackNotice(&inner);
    ASSERT_NE(host->currentBar(), nullptr);
    EXPECT_NE(host->currentBar(), first);
    EXPECT_EQ(host->currentBar()->objectName(), u"quotaPlaybackNotice"_s);
    // A replaced bar may be waiting for its deferred deletion, which no running event loop carries
    // out here; this forces it so that the count below sees the surviving bar alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page.findChildren<QWidget *>(u"quotaPlaybackNotice"_s).size(), 1);
    auto *title = host->currentBar()->findChild<QLabel *>(u"quotaNoticeTitle"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), Transloco::tr("quota.playback_notice.title"));
}

}  // namespace
