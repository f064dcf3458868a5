/*
 * Follows a change of learning language from the tap to the restart. A LanguageSwitcher, as a list
 * of tiles or as a pill with a menu, asks for confirmation in a sheet; ActiveLanguagesCubit then
 * goes through its switch phases, and LanguageSwitchingOverlay shows progress or failure over the
 * page. RestartWidget counts the restarts that a successful switch causes. The tests start with
 * German as the current language and French as the other, and the last one changes the interface
 * language instead, with the pill's menu open.
 */
#include "app/ui/language_switching.h"

#include <QLabel>

#include "app/ui/frame_view_fixture.h"
#include "app/ui/language_switching_overlay.h"
#include "app/ui/restart_widget.h"
#include "frame/i18n/app_localizations.h"
#include "frame/i18n/transloco.h"
#include "support/state_recorder.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;

namespace {

class LanguageSwitchingTest : public FrameViewFixture {
protected:
    // Members are initialised before this body runs, so root already exists when the two languages
    // are loaded.
    LanguageSwitchingTest() { learnGermanAndFrench(); }

    // Finds a tile by its languageCode property rather than its label, and gives null when the
    // list has no such tile.
    QAbstractButton *tileFor(const QWidget &list, const QString &code) {
        for (auto *tile : list.findChildren<QAbstractButton *>(u"languageTile"_s))
            if (tile->property("languageCode") == code) return tile;
        return nullptr;
    }

    // A switcher of the variant, alone in the shown window.
    LanguageSwitcher *showSwitcher(QWidget &window, LanguageSwitcher::Variant variant) {
        window.resize(800, 700);
        // The window is the switcher's parent and deletes it, so tests must not keep the returned
        // pointer beyond the window's life.
        auto *switcher = new LanguageSwitcher(variant, activeLanguages, router, &window);
        window.show();
        return switcher;
    }

    static QString text(const QWidget &root, const QString &name) {
        auto *label = root.findChild<QLabel *>(name);
        // A missing label reads as empty text, so a comparison with expected words fails instead
        // of crashing.
        return label ? label->text() : QString();
    }

    // The page with the overlay over it, inside the widget that restarts the tree.
    LanguageSwitchingOverlay *overlay() {
        // Asks root for its child on each call, since a restart may have put another one there.
        // The result is null if the child is not an overlay.
        return qobject_cast<LanguageSwitchingOverlay *>(root.child());
    }

    // Each run of this builder makes a fresh page and overlay over the same cubit, so the state of
    // the switch outlives the widgets.
    RestartWidget root{[this](QWidget *) {
        return new LanguageSwitchingOverlay(new QLabel(u"page"_s), activeLanguages);
    }};
};

TEST_F(LanguageSwitchingTest, TheCurrentLanguageOpensNothingAndAnotherAsksFirst) {
    QWidget window;
    auto *list = showSwitcher(window, LanguageSwitcher::Variant::MenuItem);
    ASSERT_NE(tileFor(*list, u"de"_s), nullptr);
    // click() does nothing on a disabled button, which is how the current language opens no sheet.
    EXPECT_FALSE(tileFor(*list, u"de"_s)->isEnabled());
    tileFor(*list, u"de"_s)->click();
    EXPECT_TRUE(WindowOverlay::openOn(&window).isEmpty());

    // Recording starts before the first tap, so an empty list after Cancel proves that neither the
    // tap nor the cancelling emitted a state.
    StateRecorder<ActiveLanguagesState> recorder(activeLanguages,
                                                 &ActiveLanguagesCubit::stateChanged);
    tileFor(*list, u"fr"_s)->click();
    QList<WindowOverlay *> sheets = WindowOverlay::openOn(&window);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(text(*sheets[0], u"sheetTitle"_s), u"Switch to French?"_s);
    // Dismissing it (a tap outside does the same as Cancel) switches nothing.
    named(*sheets[0], u"sheetCancel"_s)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.states().isEmpty());

    // Cancelling leaves the tile usable. Finding exactly one overlay after this tap also shows
    // that the first sheet no longer counts as open.
    tileFor(*list, u"fr"_s)->click();
    sheets = WindowOverlay::openOn(&window);
    ASSERT_EQ(sheets.size(), 1);
    named(*sheets[0], u"sheetSwitch"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return activeLanguages.state().switchStatus.phase == SwitchPhase::RestartPending; },
        3000));
    // The recorder is still empty when the switch is confirmed, so its first entry is the first
    // phase of this switch.
    EXPECT_EQ(recorder.states().first().switchStatus.phase, SwitchPhase::Switching);
    EXPECT_EQ(profile.state().targetLanguageCode, u"fr"_s);
}

TEST_F(LanguageSwitchingTest, TheOverlayShowsTheSwitchAndRestartsWhenItIsReady) {
    root.resize(900, 700);
    root.show();
    EXPECT_FALSE(overlay()->isShowing());
    activeLanguages.switchTo(u"fr"_s);  // runs up to its first wait
    // Nothing is awaited between the call and this check, so the overlay has to appear during the
    // synchronous part of switchTo().
    EXPECT_TRUE(overlay()->isShowing());
    EXPECT_EQ(text(*overlay()->layer(), u"switchTitle"_s), u"Preparing your French journey…"_s);
    EXPECT_FALSE(overlay()->layer()->findChild<PulsingFlag *>()->isAnimating());
    // A second request while it switches is ignored.
    activeLanguages.switchTo(u"de"_s);
    // Exactly one restart, with French as the current language afterwards, shows that the request
    // for German neither replaced the running switch nor queued another.
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.restartCount() == 1; }, 3000));
    EXPECT_EQ(activeLanguages.state().currentCode, u"fr"_s);
}

TEST_F(LanguageSwitchingTest, AFailedSwitchRollsBackAndOffersCancelAndRetry) {
    root.resize(900, 700);
    root.show();
    // Storage breaks only after the fixture has loaded its languages, so the switch itself is what
    // fails.
    breakStorage();
    await(activeLanguages.switchTo(u"fr"_s));
    ASSERT_EQ(activeLanguages.state().switchStatus.phase, SwitchPhase::Error);
    // The profile is back on German and no restart has happened, so a failed switch leaves the
    // learner where they were.
    EXPECT_EQ(profile.state().targetLanguageCode, u"de"_s);
    EXPECT_EQ(root.restartCount(), 0);
    QWidget *layer = overlay()->layer();
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(text(*layer, u"switchTitle"_s), u"Couldn't switch to French"_s);
    // Needed beside the comparison below, because text() gives an empty string for a missing label
    // and two empty strings would match.
    EXPECT_FALSE(text(*layer, u"switchSubtitle"_s).isEmpty());
    EXPECT_EQ(text(*layer, u"switchSubtitle"_s),
              *activeLanguages.state().switchStatus.errorMessage);

    named(*layer, u"switchCancel"_s)->click();
    // Cancel puts the whole status back to its default, error message included, and the overlay
    // hides its layer.
    EXPECT_EQ(activeLanguages.state().switchStatus, SwitchStatus{});
    EXPECT_FALSE(overlay()->isShowing());
    EXPECT_FALSE(overlay()->layer()->isVisible());

    // Retry goes back through idle into a new switch, which fails the same way.
    await(activeLanguages.switchTo(u"fr"_s));
    // Attached after the second failure, so the list holds only what the retry emits.
    StateRecorder<ActiveLanguagesState> recorder(activeLanguages,
                                                 &ActiveLanguagesCubit::stateChanged);
    named(*overlay()->layer(), u"switchRetry"_s)->click();
    // The phase is still Error just before the click. The wait would end at once if the click did
    // not move it on before returning, and the list of phases below would then come up short.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return activeLanguages.state().switchStatus.phase == SwitchPhase::Error; }, 3000));
    QList<SwitchPhase> phases;
    for (const ActiveLanguagesState &state : recorder.states()) phases << state.switchStatus.phase;
    EXPECT_EQ(phases,
              (QList<SwitchPhase>{SwitchPhase::Idle, SwitchPhase::Switching, SwitchPhase::Error}));
}

TEST_F(LanguageSwitchingTest, AnUnknownCodeIsShownInCapitals) {
    // A code without a known name falls back to the code in upper case, so "xx" reads "XX" while
    // "fr" reads "French".
    EXPECT_EQ(LanguageSwitching::displayName(u"xx"_s), u"XX"_s);
    EXPECT_EQ(LanguageSwitching::displayName(u"fr"_s), u"French"_s);
}

TEST_F(LanguageSwitchingTest, ThePillOffersEveryLanguageButTheCurrentAndAddingOne) {
    QWidget window;
    auto *pill = showSwitcher(window, LanguageSwitcher::Variant::Pill);
    named(*pill, u"learningLanguagePill"_s)->click();
    QList<WindowOverlay *> menus = WindowOverlay::openOn(&window);
    ASSERT_EQ(menus.size(), 1);
    const auto items = menus[0]->findChildren<QAbstractButton *>(u"menuItem"_s);
    // Two learning languages plus the entry for adding one make three items.
    ASSERT_EQ(items.size(), 3);
    EXPECT_FALSE(items[0]->isEnabled());  // German, the current one
    EXPECT_EQ(items[2]->property("menuValue").toString(), LanguageSwitcher::kAddLanguageValue);
    items[1]->click();
    // Lets the menu's choice be handled before the sheets are counted; a single overlay here means
    // the menu has gone and the sheet has taken its place.
    QCoreApplication::processEvents();
    // The choice asks for confirmation; nothing switches yet.
    QList<WindowOverlay *> sheets = WindowOverlay::openOn(&window);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0]->objectName(), u"languageSwitchSheet"_s);
    EXPECT_EQ(activeLanguages.state().switchStatus, SwitchStatus{});
}

// A language change while the pill's menu is open keeps the pill and its menu and words both
// again; a menu opened afterwards is in the new language too.
TEST_F(LanguageSwitchingTest, ThePillAndItsOpenMenuFollowALanguageChange) {
    QWidget window;
    auto *switcher = showSwitcher(window, LanguageSwitcher::Variant::Pill);
    // A QPointer turns null when its widget is deleted, so a pill or menu that was rebuilt shows
    // up as a failed check instead of a dangling pointer.
    const QPointer<QAbstractButton> pill = named(*switcher, u"learningLanguagePill"_s);
    ASSERT_NE(pill, nullptr);
    pill->click();
    const QList<WindowOverlay *> menus = WindowOverlay::openOn(&window);
    ASSERT_EQ(menus.size(), 1);
    const QPointer<WindowOverlay> menu = menus[0];
    // The entry that offers a new language, with its label.
    const auto addEntry = [](const QWidget &root) -> QAbstractButton * {
        for (auto *item : root.findChildren<QAbstractButton *>(u"menuItem"_s))
            if (item->property("menuValue").toString() == LanguageSwitcher::kAddLanguageValue)
                return item;
        return nullptr;
    };
    // The fixture starts in en_US and each locale differs from the one before it, so every round
    // is a real change. Arabic also brings a right-to-left language into the run.
    for (const QString &locale : {u"de_DE"_s, u"ar_SA"_s, u"en_US"_s}) {
        SCOPED_TRACE(locale.toStdString());
        const auto table = AppLocalizations::forLocale(QLocale(locale));
        ASSERT_NE(table, nullptr);
        InterfaceLocale::apply(QLocale(locale));
        QCoreApplication::processEvents();
        ASSERT_TRUE(menu) << "the open menu stays";
        ASSERT_FALSE(menu->isClosing());
        ASSERT_EQ(named(*switcher, u"learningLanguagePill"_s), pill.data()) << "the pill stays";
        const QString learnNew = table->translate("language_switch.learn_new");
        QAbstractButton *entry = addEntry(*menu);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->accessibleName(), learnNew);
        QStringList labels;
        // The entry carries its words twice, as its accessible name and in a child label, and both
        // have to follow the change.
        for (const QLabel *label : entry->findChildren<QLabel *>()) labels << label->text();
        EXPECT_TRUE(labels.contains(learnNew)) << labels.join(u" | ").toStdString();
        EXPECT_EQ(pill->toolTip(), table->translate("language_switch.pill_tooltip"));
        // Only the sentence around the name is translated: the expected text has "German" filled
        // in for all three locales.
        EXPECT_EQ(pill->accessibleName(),
                  table->translate("language_switch.pill_semantics", {{u"name"_s, u"German"_s}}));
    }

    // The loop ended in English, so Arabic is applied again to tell a menu worded in the current
    // language from one worded in the starting language.
    InterfaceLocale::apply(QLocale(u"ar_SA"_s));
    menu->close();
    // Waits until the closed menu is really deleted, so that the next click on the pill opens a
    // new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isNull(); }));
    pill->click();
    const QList<WindowOverlay *> reopened = WindowOverlay::openOn(&window);
    ASSERT_EQ(reopened.size(), 1);
    QAbstractButton *entry = addEntry(*reopened[0]);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(
        entry->accessibleName(),
        AppLocalizations::forLocale(QLocale(u"ar_SA"_s))->translate("language_switch.learn_new"));
    reopened[0]->close();
    // The interface locale is set through a static call and not held by the fixture, so English is
    // put back before the test ends.
    InterfaceLocale::apply(QLocale(u"en_US"_s));
}

}  // namespace
