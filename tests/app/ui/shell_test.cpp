#include <QLabel>
#include <QPointer>

#include "app/ui/frame_view_fixture.h"
#include "app/ui/vamu_app_shell.h"
#include "app/ui/vamu_sidebar.h"
#include "frame/i18n/transloco.h"
#include "frame/service_registry.h"
#include "frame/shell_routes.h"
#include "frame/ui/navigation_host.h"
#include "ui/frame_button.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/theme.h"
#include "ui/ui_test_support.h"

using namespace Qt::StringLiterals;

namespace {

struct LayoutCase {
    const char *why;
    int width;
    QString path;
    ShellRoutes::Layout layout;
};

TEST(ShellRoutes, LayoutByWidthAndPath) {
    using L = ShellRoutes::Layout;
    const LayoutCase cases[] = {
        {"one pixel short of the desktop frame", 899, u"/dashboard"_s, L::Web},
        {"the desktop frame starts at 900", 900, u"/dashboard"_s, L::Desktop},
        {"a page below an app route", 1400, u"/roadmap/step/2"_s, L::Desktop},
        {"a name that only begins like an app route", 1400, u"/roadmapx"_s, L::Web},
        {"a public route", 1400, u"/login"_s, L::Web},
        {"the lesson, wide", 1400, u"/conversation/s-1"_s, L::Immersive},
        {"the lesson, narrow", 500, u"/conversation/s-1"_s, L::Immersive},
    };
    for (const LayoutCase &row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(ShellRoutes::layoutFor(row.width, row.path), row.layout);
        EXPECT_EQ(ShellRoutes::isShellActive(row.width, row.path), row.layout == L::Desktop);
    }
    EXPECT_FALSE(ShellRoutes::isWideContent(1279));
    EXPECT_TRUE(ShellRoutes::isWideContent(1280));
    EXPECT_TRUE(ShellRoutes::isCollapsedRoute(u"/reading"));
    EXPECT_FALSE(ShellRoutes::isCollapsedRoute(u"/readings"));
}

class ShellTest : public FrameViewFixture {
protected:
    ShellTest() {
        storeFinishedProfile();
        signIn();
    }

    // The shell around a page the navigation host shows, in a window of the width.
    void showAt(int width) {
        shell.resize(width, 700);
        shell.show();
        QCoreApplication::processEvents();
    }

    QStringList activeRoutes() {
        QStringList routes;
        for (FrameButton *item : shell.sidebar()->items())
            if (item->property("active").toBool()) routes << item->property("route").toString();
        return routes;
    }

    RouteFactories factories;
    ServiceRegistry registry;
    NavigationHost *host = new NavigationHost(router, factories, RouteContext{registry, router});
    VamuAppShell shell{services(), host};
};

TEST_F(ShellTest, TheSidebarAppearsFrom900OnAppRoutes) {
    router.go(locationOf(RoutePaths::kDashboard));
    showAt(899);
    EXPECT_FALSE(shell.sidebar()->isVisible());
    EXPECT_FALSE(VamuAppShell::isActive(host->currentScreen()));
    showAt(900);
    EXPECT_TRUE(shell.sidebar()->isVisible());
    EXPECT_TRUE(VamuAppShell::isActive(host->currentScreen()));
    EXPECT_EQ(shell.sidebar()->width(), FrameTokens::Sidebar::kExpandedWidth);
    EXPECT_EQ(activeRoutes(), QStringList{u"/dashboard"_s});
    EXPECT_FALSE(WebContentFrame::isActive(host->currentScreen()));
    showAt(1280);
    EXPECT_TRUE(WebContentFrame::isActive(host->currentScreen()));

    router.go(ConversationArgs{u"s-1"_s}.toLocation());
    EXPECT_EQ(shell.layout(), ShellRoutes::Layout::Immersive);
    EXPECT_FALSE(shell.sidebar()->isVisible());
}

TEST_F(ShellTest, CramModeHighlightsFlashcardsAndNeverHardWords) {
    showAt(1200);
    router.go(FlashcardsArgs{true}.toLocation());
    EXPECT_EQ(activeRoutes(), QStringList{u"/flashcards"_s});
}

TEST_F(ShellTest, ReadingShowsTheNarrowRailWithoutTogglingTheStoredChoice) {
    showAt(1200);
    router.go(locationOf(RoutePaths::kReading));
    EXPECT_TRUE(shell.sidebar()->isCollapsed());
    EXPECT_EQ(shell.sidebar()->toggle(), nullptr);
    EXPECT_EQ(shell.sidebar()->width(), FrameTokens::Sidebar::kCollapsedWidth);
    EXPECT_FALSE(sidebar.state());
    router.go(locationOf(RoutePaths::kDashboard));
    EXPECT_FALSE(shell.sidebar()->isCollapsed());
    EXPECT_NE(shell.sidebar()->toggle(), nullptr);
}

TEST_F(ShellTest, OnlyTheActiveItemIsBoldAndTheOthersAreMuted) {
    router.go(locationOf(RoutePaths::kRoadmap));
    showAt(1200);
    for (FrameButton *item : shell.sidebar()->items()) {
        const auto *label = item->findChild<QLabel *>(u"sidebarItemLabel"_s);
        ASSERT_NE(label, nullptr);
        const bool active = item->property("active").toBool();
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(active, item->property("route").toString() == u"/roadmap"_s);
        EXPECT_EQ(label->font().weight(), active ? QFont::Bold : QFont::Normal);
        EXPECT_FALSE(label->font().family().contains(u"Bold"_s));
        EXPECT_EQ(label->palette().color(QPalette::WindowText),
                  active ? Theme::colors().accentText : Theme::colors().textMuted);
    }
}

TEST_F(ShellTest, ALanguageChangeRelabelsTheRailInPlace) {
    router.go(locationOf(RoutePaths::kDashboard));
    showAt(1200);
    Transloco::setCurrent(AppLocalizations::forLocale(QLocale(u"en"_s)));
    const QPointer<VamuSidebar> rail = shell.sidebar();
    const auto labels = [&] {
        QStringList texts;
        for (FrameButton *item : rail->items()) texts << item->accessibleName();
        return texts;
    };
    EXPECT_TRUE(labels().contains(u"Home"_s));
    const QList<FrameButton *> items = rail->items();

    const auto german = AppLocalizations::forLocale(QLocale(u"de"_s));
    Transloco::setCurrent(german);
    EXPECT_EQ(shell.sidebar(), rail.data());
    EXPECT_EQ(rail->items(), items) << "the items stay";
    QStringList shown;
    for (const QLabel *label : rail->findChildren<QLabel *>(u"sidebarItemLabel"_s))
        shown << label->text();
    EXPECT_TRUE(shown.contains(german->translate("nav.home"))) << shown.join(u", ").toStdString();
    EXPECT_TRUE(labels().contains(german->translate("nav.home")));
    EXPECT_FALSE(labels().contains(u"Home"_s));
    EXPECT_EQ(activeRoutes(), QStringList{u"/dashboard"_s}) << "the active item stays";
    Transloco::setCurrent(nullptr);
}

TEST_F(ShellTest, CollapsingAnimatesOver240MsAndSurvivesARestart) {
    router.go(locationOf(RoutePaths::kDashboard));
    showAt(1200);
    {
        MovingClock clock;
        shell.sidebar()->toggle()->click();
        EXPECT_TRUE(sidebar.state());
        EXPECT_EQ(shell.sidebar()->width(), FrameTokens::Sidebar::kExpandedWidth);
        clock.advance(120);
        const int halfway = shell.sidebar()->width();
        EXPECT_LT(halfway, FrameTokens::Sidebar::kExpandedWidth);
        EXPECT_GT(halfway, FrameTokens::Sidebar::kCollapsedWidth);
        clock.advance(120);
        EXPECT_EQ(shell.sidebar()->width(), FrameTokens::Sidebar::kCollapsedWidth);
    }
    await(storage.flush());

    // A restart reads the store anew.
    LocalStorageService reloaded(dir.filePath(u"prefs.json"_s));
    await(reloaded.load());
    SidebarCubit restarted(reloaded);
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarted.state(); }, 2000));
}

}  // namespace
