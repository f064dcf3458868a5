// The application started as a learner starts it, against the in-process stand-in: it
// shows the routed pages, signed out and signed in.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "account/sign_in_client.h"
#include "account/sign_in_current_user.h"
#include "account/ui/login_page.h"
#include "account/user_profile_cubit.h"
#include "app/ui/header.h"
#include "app/ui/my_app.h"
#include "app/ui/page_wrapper.h"
#include "app/ui/restart_widget.h"
#include "app/ui/root_gate_page.h"
#include "dashboard/ui/dashboard_page.h"
#include "dashboard/ui/home_page.h"
#include "data/graphql/cloud_clients.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/state/language_cubit.h"
#include "frame/state/theme_cubit.h"
#include "journey/app_window_fixture.h"
#include "journey/journey_fixture.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/ui/step_celebration_overlay.h"
#include "ui/style/theme.h"

using namespace Qt::StringLiterals;

namespace {

// The window is a RestartWidget whose child, a MyApp, is replaced on a restart. The helpers
// therefore start from the root on each call and return null or false while the tree is still
// being built, which lets the waiting loops poll them from the first moment.
class AppStart : public AppWindowTest {
protected:
    // Pointers taken from an earlier result must not be used after a restart. The result is null
    // when the child is not a MyApp.
    static MyApp *app(RestartWidget &root) { return qobject_cast<MyApp *>(root.child()); }

    // The screen the window shows on top of the routed pages, once the app is published.
    static QWidget *screen(RestartWidget &root) {
        MyApp *current = app(root);
        // The application is built before its pages are published, and until then there is no host
        // to ask.
        if (!current || !current->published()) return nullptr;
        return current->published()->host().currentScreen();
    }

    // The page "/" shows a visitor once the sign-in state has settled.
    static HomePage *landingPage(RestartWidget &root) {
        // The gate shows different views at "/", so finding the gate alone does not prove that the
        // landing page is there. A null screen passes through the cast as null.
        auto *gate = qobject_cast<RootGatePage *>(screen(root));
        return gate ? qobject_cast<HomePage *>(gate->currentView()) : nullptr;
    }

    static bool showsDashboard(RestartWidget &root) {
        QWidget *shown = screen(root);
        // The dashboard can be the routed page itself or the view inside the root gate, so the
        // gate is unwrapped first.
        if (auto *gate = qobject_cast<RootGatePage *>(shown)) shown = gate->currentView();
        return qobject_cast<DashboardPage *>(shown) != nullptr;
    }
};

TEST_F(AppStart, SignedOutTheRootShowsTheLandingPage) {
    // The factory is kept as a function because the root calls it again for each rebuild. All
    // trees it makes share the fixture's environment.
    RestartWidget root([this](QWidget *parent) { return new MyApp(environment, parent); });
    root.resize(1000, 700);
    root.show();
    // Start-up is asynchronous, so the test waits up to ten seconds for the settled page rather
    // than reading the first one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return landingPage(root) != nullptr; }, 10000));
    auto *gate = qobject_cast<RootGatePage *>(screen(root));
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->view(), RootGateView::Home);
    EXPECT_EQ(AppLocation::text(app(root)->state().router()->location()), u"/"_s);
    HomePage *home = landingPage(root);
    for (const char *section : {"hero", "languages", "features", "how-it-works"})
        EXPECT_TRUE(home->section(QString::fromLatin1(section))->isVisible()) << section;
    EXPECT_NE(home->findChild<Header *>(), nullptr);

    // The landing page's start enters the welcome flow.
    auto *start = home->findChild<QAbstractButton *>(u"heroStart"_s);
    ASSERT_NE(start, nullptr);
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return AppLocation::text(app(root)->state().router()->location()) == u"/welcome"_s; },
        5000));
    // Returns to the start, so that the private page is requested from the root and not from
    // within the welcome flow.
    app(root)->state().router()->go(locationOf(RoutePaths::kRoot));

    // A private page sends the visitor to the sign-in page.
    app(root)->state().router()->go(locationOf(RoutePaths::kRoadmap));
    // Read without waiting: the redirect is settled before go() returns.
    EXPECT_EQ(AppLocation::text(app(root)->state().router()->location()), u"/login"_s);
    EXPECT_NE(qobject_cast<LoginPage *>(screen(root)), nullptr);
}

TEST_F(AppStart, SigningInRebindsTheAppToTheLearnerAndLandsOnTheDashboard) {
    // A learner whose onboarding on another device left a roadmap in the cloud.
    const QString email = u"start@example.com"_s;
    QString userId;
    {
        // The other device lives in its own scope and is gone before the window starts. What
        // passes between the two is the data in the shared cloud.
        JourneyApp otherDevice(cloud);
        userId = signUpAndSignIn(otherDevice, email);
        saveRoadmap(otherDevice.get<IRoadmapRepository>(), userId);
    }

    RestartWidget root([this](QWidget *parent) { return new MyApp(environment, parent); });
    root.resize(1000, 700);
    root.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return landingPage(root) != nullptr; }, 10000));
    // This reference belongs to the first tree's registry. The sign-in leads to a rebuild, so it
    // must not be used after the restart below.
    IAuthRepository &auth = app(root)->state().registry()->get<IAuthRepository>();
    // The password has to match the one signUpAndSignIn registered for the account.
    const auto signedIn = runTask(auth.signIn(email, u"Journey-Password-42"_s));
    ASSERT_TRUE(signedIn.ok()) << signedIn.errorText().toStdString();

    // Started signed out, the local data belonged to the guest: the tree is rebuilt for the
    // learner, whose profile comes back from the roadmap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.restartCount() == 1; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsDashboard(root); }, 10000));
    // Looked up after the restart, since the MyApp used for signing in has been replaced.
    MyApp &rebuilt = *app(root);
    EXPECT_EQ(rebuilt.state().reactions()->ownerSub(), userId);
    const UserProfileState &profile = rebuilt.state().registry()->get<UserProfileCubit>().state();
    // Nothing in this window chose a language, so German can only have come from the stored
    // roadmap.
    EXPECT_EQ(profile.targetLanguageCode, u"de"_s);
    EXPECT_TRUE(profile.hasCompletedOnboarding());
    // Checked again once the dashboard is up, to show that the rebuilt tree did not ask for
    // another restart.
    EXPECT_EQ(root.restartCount(), 1);
}

TEST_F(AppStart, AStartWithTheLearnerSignedInBuildsTheTreeOnce) {
    const QString email = u"again@example.com"_s;
    {
        JourneyApp otherDevice(cloud);
        saveRoadmap(otherDevice.get<IRoadmapRepository>(), signUpAndSignIn(otherDevice, email));
    }
    {
        // The first window is closed at the end of this scope. The session outlives it through the
        // shared environment, which is what the second start depends on.
        RestartWidget first([this](QWidget *parent) { return new MyApp(environment, parent); });
        first.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return landingPage(first) != nullptr; }, 10000));
        IAuthRepository &auth = app(first)->state().registry()->get<IAuthRepository>();
        ASSERT_TRUE(runTask(auth.signIn(email, u"Journey-Password-42"_s)).ok());
        ASSERT_TRUE(QTest::qWaitFor([&] { return showsDashboard(first); }, 10000));
    }

    // The next start finds the session: its first tree is already the learner's.
    RestartWidget root([this](QWidget *parent) { return new MyApp(environment, parent); });
    root.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsDashboard(root); }, 10000));
    // A missing restart cannot be waited for, so a needless one gets 200 ms to show itself before
    // the count is read.
    QTest::qWait(200);
    EXPECT_EQ(root.restartCount(), 0);
}

// The root follows the learner's theme and interface language: a language change keeps the
// published application and its pages and shows them in that language, right to left for
// Arabic.
TEST_F(AppStart, ALanguageChangeKeepsThePagesAndShowsThemInThatLanguage) {
    RestartWidget root([this](QWidget *parent) { return new MyApp(environment, parent); });
    root.resize(1000, 700);
    root.show();
    // Hides the fixture's function of the same name, which is why the call inside has to be
    // qualified with the class.
    const auto app = [&] { return AppStart::app(root); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return landingPage(root) != nullptr; }, 10000));
    // QPointer turns null when its object is destroyed. A rebuilt application or page would
    // therefore fail the comparisons below, even if a new object took the old address.
    QPointer<PageWrapper> before = app()->published();
    QPointer<QWidget> page = screen(root);
    LanguageCubit &language = app()->state().registry()->get<LanguageCubit>();

    language.changeLanguage(u"ar"_s);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }, 5000));
    // The direction of the application changes first. Events still pending are handled before the
    // widgets are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(app()->published(), before.data()) << "the application is not built anew";
    EXPECT_EQ(screen(root), page.data()) << "the page stays";
    EXPECT_EQ(app()->published()->layoutDirection(), Qt::RightToLeft);
    // The expected text is read from the Arabic table directly, so the check does not depend on
    // the wording of the translation.
    EXPECT_EQ(Transloco::tr("nav.home"),
              AppLocalizations::forLocale(QLocale(u"ar_SA"_s))->translate("nav.home"));
    const QString arabicTitle =
        AppLocalizations::forLocale(QLocale(u"ar_SA"_s))->translate("home.hero_title");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up on each poll, because the texts may be replaced while the page updates.
            HomePage *home = landingPage(root);
            if (!home) return false;
            const QList<QLabel *> labels = home->findChildren<QLabel *>();
            return std::any_of(labels.begin(), labels.end(), [&](const QLabel *label) {
                // isVisibleTo(home) asks whether the label would show along with the page, so a
                // hidden label holding the right text does not count.
                return label->isVisibleTo(home) && label->text() == arabicTitle;
            });
        },
        5000))
        << "the landing page shows its texts in the new language";
    EXPECT_EQ(root.restartCount(), 0);

    language.changeLanguage(u"de"_s);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QGuiApplication::layoutDirection() == Qt::LeftToRight; }, 5000));
    // A left-to-right language after Arabic shows that the direction is set both ways and not
    // merely switched on.
    EXPECT_EQ(Transloco::tr("header.menu"), u"Menü"_s);

    ThemeCubit &theme = app()->state().registry()->get<ThemeCubit>();
    theme.setTheme(ThemeMode::Dark);
    ASSERT_TRUE(QTest::qWaitFor([] { return Theme::isDark(); }, 5000));
    // Theme and language are shared by the whole process, so the test ends on the light theme and
    // English for the tests that follow.
    theme.setTheme(ThemeMode::Light);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Theme::isDark(); }, 5000));
    language.changeLanguage(u"en"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Transloco::tr("header.menu") == u"Menu"_s; }, 5000));
}

// The one celebration layer lies above the routed pages and shows what the app-wide hub raises.
TEST_F(AppStart, ACelebrationShowsAboveTheRoutedPage) {
    RestartWidget root([this](QWidget *parent) { return new MyApp(environment, parent); });
    root.resize(1000, 700);
    root.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return landingPage(root) != nullptr; }, 10000));
    auto *overlay = root.findChild<StepCelebrationOverlay *>();
    ASSERT_NE(overlay, nullptr);
    // The layer is an ancestor of the page host, not a sibling: it encloses the routed pages and
    // can therefore draw over them.
    EXPECT_TRUE(overlay->isAncestorOf(&app(root)->published()->host()));
    // A celebration raised before the layer listens could go unseen, so this wait has to come
    // before the call to the service.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isListening(); }, 5000));

    app(root)->state().registry()->get<StepCelebrationService>().celebrateMain();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->praise() != nullptr; }, 5000));
    EXPECT_EQ(overlay->praise()->title(), u"Lesson complete!"_s);
}

}  // namespace
