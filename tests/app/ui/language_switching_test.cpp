#include "app/ui/language_switching.h"

#include <QLabel>

#include "app/ui/frame_view_fixture.h"
#include "app/ui/language_switching_overlay.h"
#include "app/ui/restart_widget.h"
#include "support/state_recorder.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;

namespace {

class LanguageSwitchingTest : public FrameViewFixture {
protected:
    LanguageSwitchingTest() { learnGermanAndFrench(); }

    QAbstractButton *tileFor(const QWidget &list, const QString &code) {
        for (auto *tile : list.findChildren<QAbstractButton *>(u"languageTile"_s))
            if (tile->property("languageCode") == code) return tile;
        return nullptr;
    }

    static QString text(const QWidget &root, const QString &name) {
        auto *label = root.findChild<QLabel *>(name);
        return label ? label->text() : QString();
    }

    // The page with the overlay over it, inside the widget that restarts the tree.
    LanguageSwitchingOverlay *overlay() {
        return qobject_cast<LanguageSwitchingOverlay *>(root.child());
    }

    RestartWidget root{[this](QWidget *) {
        return new LanguageSwitchingOverlay(new QLabel(u"page"_s), activeLanguages);
    }};
};

TEST_F(LanguageSwitchingTest, TheCurrentLanguageOpensNothingAndAnotherAsksFirst) {
    QWidget window;
    window.resize(800, 700);
    auto *list =
        new LanguageSwitcher(LanguageSwitcher::Variant::MenuItem, activeLanguages, router, &window);
    window.show();
    ASSERT_NE(tileFor(*list, u"de"_s), nullptr);
    EXPECT_FALSE(tileFor(*list, u"de"_s)->isEnabled());
    tileFor(*list, u"de"_s)->click();
    EXPECT_TRUE(WindowOverlay::openOn(&window).isEmpty());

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

    tileFor(*list, u"fr"_s)->click();
    sheets = WindowOverlay::openOn(&window);
    ASSERT_EQ(sheets.size(), 1);
    named(*sheets[0], u"sheetSwitch"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return activeLanguages.state().switchStatus.phase == SwitchPhase::RestartPending; },
        3000));
    EXPECT_EQ(recorder.states().first().switchStatus.phase, SwitchPhase::Switching);
    EXPECT_EQ(profile.state().targetLanguageCode, u"fr"_s);
}

TEST_F(LanguageSwitchingTest, TheOverlayShowsTheSwitchAndRestartsWhenItIsReady) {
    root.resize(900, 700);
    root.show();
    EXPECT_FALSE(overlay()->isShowing());
    activeLanguages.switchTo(u"fr"_s);  // runs up to its first wait
    EXPECT_TRUE(overlay()->isShowing());
    EXPECT_EQ(text(*overlay()->layer(), u"switchTitle"_s), u"Preparing your French journey…"_s);
    EXPECT_FALSE(overlay()->layer()->findChild<PulsingFlag *>()->isAnimating());
    // A second request while it switches is ignored.
    activeLanguages.switchTo(u"de"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.restartCount() == 1; }, 3000));
    EXPECT_EQ(activeLanguages.state().currentCode, u"fr"_s);
}

TEST_F(LanguageSwitchingTest, AFailedSwitchRollsBackAndOffersCancelAndRetry) {
    root.resize(900, 700);
    root.show();
    breakStorage();
    await(activeLanguages.switchTo(u"fr"_s));
    ASSERT_EQ(activeLanguages.state().switchStatus.phase, SwitchPhase::Error);
    EXPECT_EQ(profile.state().targetLanguageCode, u"de"_s);
    EXPECT_EQ(root.restartCount(), 0);
    QWidget *layer = overlay()->layer();
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(text(*layer, u"switchTitle"_s), u"Couldn't switch to French"_s);
    EXPECT_FALSE(text(*layer, u"switchSubtitle"_s).isEmpty());
    EXPECT_EQ(text(*layer, u"switchSubtitle"_s),
              *activeLanguages.state().switchStatus.errorMessage);

    named(*layer, u"switchCancel"_s)->click();
    EXPECT_EQ(activeLanguages.state().switchStatus, SwitchStatus{});
    EXPECT_FALSE(overlay()->isShowing());
    EXPECT_FALSE(overlay()->layer()->isVisible());

    // Retry goes back through idle into a new switch, which fails the same way.
    await(activeLanguages.switchTo(u"fr"_s));
    StateRecorder<ActiveLanguagesState> recorder(activeLanguages,
                                                 &ActiveLanguagesCubit::stateChanged);
    named(*overlay()->layer(), u"switchRetry"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return activeLanguages.state().switchStatus.phase == SwitchPhase::Error; }, 3000));
    QList<SwitchPhase> phases;
    for (const ActiveLanguagesState &state : recorder.states()) phases << state.switchStatus.phase;
    EXPECT_EQ(phases,
              (QList<SwitchPhase>{SwitchPhase::Idle, SwitchPhase::Switching, SwitchPhase::Error}));
}

TEST_F(LanguageSwitchingTest, AnUnknownCodeIsShownInCapitals) {
    EXPECT_EQ(LanguageSwitching::displayName(u"xx"_s), u"XX"_s);
    EXPECT_EQ(LanguageSwitching::displayName(u"fr"_s), u"French"_s);
}

TEST_F(LanguageSwitchingTest, ThePillOffersEveryLanguageButTheCurrentAndAddingOne) {
    QWidget window;
    window.resize(800, 600);
    auto *pill =
        new LanguageSwitcher(LanguageSwitcher::Variant::Pill, activeLanguages, router, &window);
    window.show();
    named(*pill, u"learningLanguagePill"_s)->click();
    QList<WindowOverlay *> menus = WindowOverlay::openOn(&window);
    ASSERT_EQ(menus.size(), 1);
    const auto items = menus[0]->findChildren<QAbstractButton *>(u"menuItem"_s);
    ASSERT_EQ(items.size(), 3);
    EXPECT_FALSE(items[0]->isEnabled());  // German, the current one
    EXPECT_EQ(items[2]->property("menuValue").toString(), LanguageSwitcher::kAddLanguageValue);
    items[1]->click();
    QCoreApplication::processEvents();
    // The choice asks for confirmation; nothing switches yet.
    QList<WindowOverlay *> sheets = WindowOverlay::openOn(&window);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0]->objectName(), u"languageSwitchSheet"_s);
    EXPECT_EQ(activeLanguages.state().switchStatus, SwitchStatus{});
}

}  // namespace
