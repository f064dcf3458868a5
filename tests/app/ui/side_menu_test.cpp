#include "app/ui/side_menu.h"

#include "app/ui/footer.h"
#include "app/ui/frame_view_fixture.h"
#include "app/ui/language_switching.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;

namespace {

class SideMenuTest : public FrameViewFixture {
protected:
    // A window of the width with the side menu open on it.
    SideMenu *openAt(int width) {
        window.resize(width, 800);
        window.show();
        WindowOverlay *drawer = SideMenu::open(&window, services());
        QCoreApplication::processEvents();
        return drawer->findChild<SideMenu *>();
    }

    QWidget window;
};

TEST_F(SideMenuTest, AccountRowsOnlyNarrowerThan850) {
    SideMenu *narrow = openAt(849);
    ASSERT_NE(narrow, nullptr);
    EXPECT_TRUE(narrow->showsAccountRows());
    EXPECT_NE(narrow->findChild<LanguageSwitcher *>(), nullptr);
    EXPECT_NE(named(*narrow, u"sideMenuDashboard"_s), nullptr);
    delete WindowOverlay::containing(narrow);

    SideMenu *wide = openAt(850);
    EXPECT_FALSE(wide->showsAccountRows());
    EXPECT_EQ(wide->findChild<LanguageSwitcher *>(), nullptr);
    EXPECT_EQ(named(*wide, u"sideMenuDashboard"_s), nullptr);
    EXPECT_NE(named(*wide, u"externalTile_privacy"_s), nullptr);
}

TEST_F(SideMenuTest, ExternalEntriesCloseTheDrawerAndOpenTheBrowser) {
    const FrameLinks links = FrameLinks::fromBuildSettings();
    const struct {
        const char16_t *tile;
        QUrl address;
    } rows[] = {{u"externalTile_privacy", links.privacyPageUrl},
                {u"externalTile_deleteAccount", links.deleteAccountPageUrl},
                {u"externalTile_mail", links.supportMailUrl()}};
    for (const auto &row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.tile).toStdString());
        SideMenu *menu = openAt(1000);
        QPointer<WindowOverlay> drawer = WindowOverlay::containing(menu);
        named(*menu, QString::fromUtf16(row.tile))->click();
        EXPECT_EQ(launcher.opened.value(launcher.opened.size() - 1), row.address);
        EXPECT_TRUE(!drawer || drawer->isClosing());
        flushDeletes();
        EXPECT_TRUE(drawer.isNull());
    }
    EXPECT_EQ(links.supportMailUrl().toEncoded(),
              "mailto:" + links.supportEmailAddress.toUtf8() + "?subject=Vamu%20support%20request");
}

TEST_F(SideMenuTest, WithoutLanguagesTheListHoldsOnlyTheCaptionAndAdding) {
    LanguageSwitcher list(LanguageSwitcher::Variant::MenuItem, activeLanguages, router);
    EXPECT_TRUE(list.findChildren<QAbstractButton *>(u"languageTile"_s).isEmpty());
    EXPECT_NE(named(list, u"addLanguageTile"_s), nullptr);
    named(list, u"addLanguageTile"_s)->click();
    EXPECT_EQ(AppLocation::path(router.location()), u"/add-language"_s);
}

TEST_F(SideMenuTest, TheFooterPutsItsSectionsSideBySideFrom768) {
    Footer footer(services());
    footer.resize(767, 400);
    footer.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(footer.isSideBySide());
    footer.resize(768, 400);
    QCoreApplication::processEvents();
    EXPECT_TRUE(footer.isSideBySide());

    // Quick links are plain text; support links open the maker's pages.
    const auto links = footer.findChildren<QAbstractButton *>(u"footerLink"_s);
    ASSERT_EQ(links.size(), 4);
    links[2]->click();
    EXPECT_EQ(launcher.opened, QList<QUrl>{FrameLinks::fromBuildSettings().privacyPageUrl});
}

}  // namespace
