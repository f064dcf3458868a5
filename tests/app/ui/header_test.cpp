/*
 * Checks how the header lays itself out by width, where its buttons lead, and how its pills and
 * switches follow the state behind them. Most tests build one widget over the fixture's cubits,
 * click it and then read the router, a cubit or the open overlays. The last test puts a header and
 * a footer on one page and changes the language under them. Theme and Transloco hold state outside
 * the fixture, so the tests that change them set them back at the end.
 */
#include "app/ui/header.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/footer.h"
#include "app/ui/frame_view_fixture.h"
#include "app/ui/header_controls.h"
#include "frame/i18n/app_localizations.h"
#include "frame/i18n/transloco.h"
#include "ui/flag_icon.h"
#include "ui/style/theme.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;

namespace {

class HeaderTest : public FrameViewFixture {
protected:
    // Processing events after the resize lets the header settle for the new width before a test
    // looks for its children. It can be called again on the same header to cross the breakpoint.
    void showAt(Header &header, int width) {
        header.resize(width, 64);
        header.show();
        QCoreApplication::processEvents();
    }
};

TEST_F(HeaderTest, SectionNavigationOnlyWiderThan1200) {
    Header header(services(), {});
    // The breakpoint is exclusive: 1200 still gives the menu button, and 1201 is the first width
    // with section buttons and the XP pill.
    showAt(header, 1200);
    EXPECT_FALSE(header.isWide());
    ASSERT_NE(header.menuButton(), nullptr);
    EXPECT_TRUE(header.findChildren<HeaderNavButton *>().isEmpty());
    EXPECT_EQ(header.findChild<HeaderStreakPill *>(), nullptr);

    showAt(header, 1201);
    EXPECT_TRUE(header.isWide());
    // The two layouts exclude each other, so menuButton() is null once the header is wide and
    // callers must not rely on it there.
    EXPECT_EQ(header.menuButton(), nullptr);
    EXPECT_EQ(header.findChildren<HeaderNavButton *>().size(), 4);
    EXPECT_NE(header.findChild<HeaderStreakPill *>(), nullptr);
    EXPECT_EQ(header.findChildren<HeaderIconLink *>().size(), 2);
}

TEST_F(HeaderTest, TheMenuButtonOpensTheSideMenuUnlessThePageTakesIt) {
    Header own(services(), {});
    showAt(own, 800);
    own.menuButton()->click();
    // With no onMenuPressed callback the header opens the side menu itself, as one overlay.
    EXPECT_EQ(WindowOverlay::openOn(&own).size(), 1);

    int taken = 0;
    Header page(services(), {.onMenuPressed = [&] { ++taken; }});
    showAt(page, 800);
    page.menuButton()->click();
    // A callback replaces the side menu rather than adding to it: it runs once and no overlay
    // opens.
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(WindowOverlay::openOn(&page).isEmpty());
}

TEST_F(HeaderTest, SectionButtonsScrollOnHomeAndNavigateElsewhere) {
    QStringList scrolled;
    Header header(services(), {.onNavigateToSection = [&](const QString &id) { scrolled << id; }});
    showAt(header, 1400);
    // The indexes used below follow the order of the buttons: 0 is hero, 1 is languages and 2 is
    // features.
    const auto buttons = header.findChildren<HeaderNavButton *>();
    ASSERT_EQ(buttons.size(), 4);

    // The root shows the landing page too, but only "/home" scrolls.
    buttons[1]->click();
    EXPECT_TRUE(scrolled.isEmpty());
    EXPECT_EQ(AppLocation::text(router.location()), u"/home?section=languages"_s);

    // The first click moved the router to "/home?section=languages". The path is now "/home", so
    // this click calls the callback with "features" instead of navigating.
    buttons[2]->click();
    EXPECT_EQ(scrolled, QStringList{u"features"_s});

    // A section in the query decides which button is active; a bare "/home" counts as hero, which
    // is why button 0 lights up after the router goes there.
    EXPECT_FALSE(HeaderNavButton::isActiveAt(u"/home?section=features"_s, u"hero"_s));
    EXPECT_TRUE(HeaderNavButton::isActiveAt(u"/home"_s, u"hero"_s));
    router.go(locationOf(RoutePaths::kHome));
    EXPECT_TRUE(buttons[0]->isActive());
    EXPECT_FALSE(buttons[1]->isActive());
}

TEST_F(HeaderTest, TheXpPillFollowsProgressAndFallsBackToTheBritishFlag) {
    HeaderStreakPill pill(progress, profile);
    EXPECT_EQ(pill.shownXp(), 0);
    EXPECT_EQ(FlagIcon::flagCodeFor(pill.flagCode()), u"gb"_s);
    progress.publish(120);
    EXPECT_EQ(pill.shownXp(), 120);
    progress.publish(135);
    // Published values are totals, not gains: 120 followed by 135 shows 135, not 255.
    EXPECT_EQ(pill.shownXp(), 135);
}

TEST_F(HeaderTest, TheThemeSwitchGoesToTheOtherBrightness) {
    HeaderThemeSwitcher switcher(theme);
    await(theme.setTheme(ThemeMode::System));
    // In System mode the cubit's state does not tell which brightness is on screen, so the test
    // fixes it in the shared Theme: light leads to Dark, and dark to Light.
    Theme::instance().setDark(false);
    switcher.click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return theme.state().themeMode == ThemeMode::Dark; }, 2000));
    Theme::instance().setDark(true);
    switcher.click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return theme.state().themeMode == ThemeMode::Light; }, 2000));
    Theme::instance().setDark(false);
}

TEST_F(HeaderTest, TheLanguagePillListsTheTwelveLanguagesAndChangesTheInterface) {
    HeaderLanguagePill pill(language);
    pill.resize(160, 36);
    pill.show();
    EXPECT_EQ(pill.shownName(), u"English"_s);
    pill.click();
    QList<WindowOverlay *> menus = WindowOverlay::openOn(&pill);
    ASSERT_EQ(menus.size(), 1);
    QList<QAbstractButton *> items;
    // The object name keeps other buttons in the overlay out of the count.
    for (auto *item : menus[0]->findChildren<QAbstractButton *>(u"menuItem"_s)) items << item;
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items[9]->accessibleName(), u"Shqip"_s);
    items[1]->click();  // Deutsch
    // The new name arrives after the click returns, so the test waits for it, up to two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pill.shownName() == u"Deutsch"_s; }, 2000));
    EXPECT_EQ(language.state().locale.languageCode, u"de"_s);
}

}  // namespace

// A change of language words the header and footer again without making their controls anew,
// so a control with the keyboard's focus keeps it.
TEST_F(HeaderTest, ALanguageChangeRewordsTheHeaderAndFooterInPlace) {
    // Starting from English makes the later switch to German a real change of table.
    Transloco::setCurrent(AppLocalizations::forLocale(QLocale(u"en"_s)));
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    auto *header = new Header(services(), {.showBackButton = true});
    auto *footer = new Footer(services());
    column->addWidget(header);
    column->addWidget(footer);
    // At 1400 the header is past its breakpoint, so the section buttons exist and one can take the
    // focus.
    page.resize(1400, 900);
    page.show();
    QCoreApplication::processEvents();
    // Collects the buttons and labels as pointers, so comparing two lists tells whether the same
    // objects are still there, in the same order, whatever their texts say.
    const auto controls = [&] {
        QList<QObject *> found;
        for (QWidget *widget : page.findChildren<QWidget *>())
            if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLabel *>(widget))
                found << widget;
        return found;
    };
    const QList<QObject *> before = controls();
    const auto navButtons = header->findChildren<HeaderNavButton *>();
    ASSERT_EQ(navButtons.size(), 4);
    navButtons[1]->setFocus(Qt::TabFocusReason);

    const auto german = AppLocalizations::forLocale(QLocale(u"de"_s));
    Transloco::setCurrent(german);
    QCoreApplication::processEvents();

    EXPECT_EQ(controls(), before) << "no control was made anew";
    EXPECT_TRUE(navButtons[1]->hasFocus());
    const auto named = [&](const QString &name) {
        QStringList names;
        for (QAbstractButton *button : page.findChildren<QAbstractButton *>(name))
            names << button->accessibleName();
        return names;
    };
    const struct {
        const char *key;
        QString objectName;
    } rows[] = {
        {"header.nav.languages", u"headerNavButton"_s},
        {"header.settings", u"headerIconLink"_s},
        {"common.back", u"headerBack"_s},
        {"footer.privacy_policy", u"footerLink"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.key);
        const QString word = german->translate(row.key);
        // If both languages had the same word, the check below would pass without any rewording.
        ASSERT_NE(word, AppLocalizations::forLocale(QLocale(u"en"_s))->translate(row.key));
        EXPECT_TRUE(named(row.objectName).contains(word))
            << named(row.objectName).join(u", ").toStdString();
    }
    const auto *rights = footer->findChild<QLabel *>(u"footerRights"_s);
    ASSERT_NE(rights, nullptr);
    EXPECT_TRUE(rights->text().endsWith(german->translate("footer.all_rights_reserved")));
    Transloco::setCurrent(nullptr);
}
