// The welcome and add-language flows against the in-process stand-in.
#include <QApplication>
#include <QScopeGuard>
#include <QTest>

#include "account/ui/account_screens_fixture.h"
#include "account/ui/add_language_page.h"
#include "account/ui/flow_widgets.h"
#include "account/ui/language_pill.h"
#include "account/ui/motivation_picker.h"
#include "account/ui/orb_context_chip.h"
#include "account/ui/welcome_page.h"
#include "account/user_profile_cubit.h"
#include "frame/state/active_languages_cubit.h"
#include "frame/state/language_cubit.h"
#include "roadmap/roadmap_cubit.h"
#include "tutor/ui/guest_welcome_page.h"
#include "ui/frame_button.h"
#include "ui/motion.h"
#include "ui/style/theme.h"
#include "ui/ui_test_support.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs the account screens on a manual clock, so greetings and fades move on only when a test
// calls advance. The helpers look widgets up on the current screen at each call, because a pick or
// a redirect may put a new page or grid in place and leave an older pointer stale.
class OnboardingScreens : public AccountScreens {
protected:
    void SetUp() override {
        // The clock goes in before the base builds anything, so whatever it starts already runs on
        // manual time.
        Motion::setClockForTesting(&clock);
        AccountScreens::SetUp();
    }
    void TearDown() override {
        // The base comes down while the clock is still installed. Only then is the pointer
        // cleared, because the clock is a member of this fixture and a pointer left behind would
        // dangle once the fixture is destroyed.
        AccountScreens::TearDown();
        Motion::setClockForTesting(nullptr);
    }

    // The pill of the step on screen (a hidden step keeps its own pills).
    [[nodiscard]] LanguagePill *pill(const QString &code) const {
        for (auto *pill : screen()->findChildren<LanguagePill *>(u"languagePill_"_s + code))
            if (pill->isVisible()) return pill;
        // Null means that no visible pill has this code, so a test that may ask before the step is
        // shown must check before it dereferences the result.
        return nullptr;
    }
    void clickPill(const QString &code) { click(pill(code)); }
    // A new window over the same stack: the page on top is made afresh.
    void reopenWindow() {
        // The new host is built before the assignment destroys the old one, so for a moment both
        // stand on the same router. Pointers to pages of the old window must not be used after
        // this.
        host = std::make_unique<NavigationHost>(*router, routes,
                                                RouteContext{app->registry(), *router});
        host->resize(1000, 760);
        host->show();
    }
    // A missing chip and a chip without text both give an empty string, so the tests use isEmpty()
    // to say that no such chip is shown.
    [[nodiscard]] QString chip(const QString &name) const {
        auto *found = screen()->findChild<OrbContextChip *>(name);
        return found ? found->text() : QString();
    }
    // Signs a new learner up and in; the redirect then opens the add-language flow.
    QString signedInLearner(const QString &email) {
        // The returned id is what later tests need to save roadmaps for this learner or to build
        // storage keys.
        const QString sub = signUpAndSignIn(*app, email);
        EXPECT_TRUE(waitForLocation(u"/add-language"_s)) << location().toStdString();
        return sub;
    }
    // ASSERT macros return void and cannot be used in a function with a result, so a wrong screen
    // is only recorded here and null is returned. Callers assert on the pointer before they go on.
    [[nodiscard]] AddLanguagePage *addLanguage() {
        auto *page = qobject_cast<AddLanguagePage *>(screen());
        EXPECT_NE(page, nullptr);
        // The null test comes first, so that a wrong screen fails at once instead of dereferencing
        // null. Waiting for hasOpened() keeps the caller from reading the flow's step before the
        // page has settled on one.
        EXPECT_TRUE(page && waitUntil([page] { return page->hasOpened(); }));
        return page;
    }

    Motion::ManualClock clock;
};

TEST_F(OnboardingScreens, WelcomeGreetsPicksBothLanguagesAndHandsOverToTheGuestTutor) {
    // The preset is given in upper case, while the location checked after the native pick holds it
    // as "es".
    router->go(WelcomeArgs{u"ES"_s}.toLocation());
    // Looked up at each call, as the pick changes the location. It yields null once another kind
    // of page is on screen, which is why the waits below test it before use.
    const auto welcome = [&] { return qobject_cast<WelcomePage *>(screen()); };
    ASSERT_NE(welcome(), nullptr);
    EXPECT_EQ(welcome()->moment(), WelcomePage::Moment::Hello);
    EXPECT_EQ(chip(u"learningChip"_s), u"Learning: Español"_s) << "the preset shows at once";
    clock.advance(1500ms);
    ASSERT_EQ(welcome()->moment(), WelcomePage::Moment::NativePick);
    EXPECT_EQ(welcome()->grid()->pills().size(), 10);
    EXPECT_FALSE(find(u"backButton"_s)->isVisible());

    clickPill(u"de"_s);
    // Both effects are awaited together, since the step and the interface language need not change
    // in the same turn of the event loop.
    ASSERT_TRUE(waitUntil([&] {
        return welcome() && welcome()->moment() == WelcomePage::Moment::TargetPick &&
               app->get<LanguageCubit>().state().locale.languageCode == u"de"_s;
    })) << "the native pick is the interface language";
    EXPECT_EQ(location(), u"/welcome?target=es&native=de"_s) << "the location holds the pick";
    // The target step offers its own set of pills, eleven against the ten of the native step, so a
    // grid left over from the step before would fail here.
    EXPECT_EQ(welcome()->grid()->pills().size(), 11);
    EXPECT_EQ(welcome()->grid()->pill(u"es"_s)->pillState(), LanguagePillState::Selected);
    EXPECT_FALSE(chip(u"speakingChip"_s).isEmpty());

    click(u"backButton"_s);
    EXPECT_EQ(welcome()->moment(), WelcomePage::Moment::NativePick);
    EXPECT_FALSE(welcome()->targetCode()) << "back clears the target and keeps the native language";
    EXPECT_EQ(welcome()->nativeCode(), u"de"_s);

    // Spanish was the preset target until the back step cleared it. Picking it as the native
    // language now makes the location read native=es and takes it out of the target grid.
    clickPill(u"es"_s);
    ASSERT_TRUE(waitUntil(
        [&] { return welcome() && welcome()->moment() == WelcomePage::Moment::TargetPick; }));
    EXPECT_FALSE(welcome()->grid()->pill(u"es"_s)) << "the native language is no target";
    clickPill(u"de"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location().path() == u"/tutor"_s; }));
    EXPECT_EQ(location(), u"/tutor?guest=1&intent=welcome&native=es&target=de"_s);
    const UserProfileState &profile = app->get<UserProfileCubit>().state();
    EXPECT_EQ(profile.nativeLanguageCode, u"es"_s);
    EXPECT_EQ(profile.targetLanguageCode, u"de"_s);
    // The read gives an optional inside an optional: the outer one is empty when there is no
    // result, the inner one when there is no stored value. value_or(nullopt) folds both into
    // nullopt, so either case fails the comparison.
    const auto pending = runTask(app->storage().getString(u"pendingOnboarding.targetLanguage"_s));
    EXPECT_EQ(pending.value.value_or(std::nullopt), u"de"_s);

    // The guest tutor's way out, in the corner over the conversation or on the recovery panel.
    QAbstractButton *wayOut = nullptr;
    // The page is fetched anew on each poll, as the tutor may not be on screen yet. The corner
    // button is looked at last, so it wins when both ways out are there.
    ASSERT_TRUE(waitUntil([&] {
        auto *tutor = qobject_cast<GuestWelcomePage *>(screen());
        if (!tutor) return false;
        if (tutor->recoveryPanel()) wayOut = tutor->recoveryPanel()->continueButton();
        // The corner button counts only when visible, since a click on a hidden one would prove
        // nothing about what the learner can reach.
        if (tutor->cornerButton() && tutor->cornerButton()->isVisible())
            wayOut = tutor->cornerButton();
        return wayOut != nullptr;
    }));
    click(wayOut);
    ASSERT_TRUE(waitForLocation(u"/signup"_s));
    EXPECT_EQ(location(), u"/signup?source=welcome"_s);
    EXPECT_EQ(find<QLabel>(u"title"_s)->text(), u"Please sign in.\nSee you inside."_s);
}

// Enter on a pill replaces the grid; the keyboard goes on in the new one, on the preset target.
TEST_F(OnboardingScreens, AKeyboardLearnerPicksBothLanguagesWithEnter) {
    router->go(WelcomeArgs{u"ES"_s}.toLocation());
    const auto welcome = [&] { return qobject_cast<WelcomePage *>(screen()); };
    clock.advance(1500ms);
    ASSERT_EQ(welcome()->moment(), WelcomePage::Moment::NativePick);
    // Qt reports a focus widget only for the active window, so without this activation the focus
    // checks below could not succeed.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    LanguagePill *english = pill(u"en"_s);
    ASSERT_NE(english, nullptr);
    english->setFocus(Qt::TabFocusReason);
    QTest::keyClick(english, Qt::Key_Return);
    ASSERT_TRUE(waitUntil(
        [&] { return welcome() && welcome()->moment() == WelcomePage::Moment::TargetPick; }));
    // The pick replaces the grid, so the pill is looked up on every poll and checked for null
    // before it is compared with the focus widget.
    ASSERT_TRUE(waitUntil([&] {
        return pill(u"es"_s) && QApplication::focusWidget() == pill(u"es"_s);
    })) << "the keyboard goes on from the preset target";
    // The key goes to whatever holds the focus, not to a pill found by name, so the hand-over
    // below also proves that the focus was on the Spanish pill.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return router->location().path() == u"/tutor"_s; }));
    EXPECT_EQ(location(), u"/tutor?guest=1&intent=welcome&native=en&target=es"_s);
}

// The chip row under the orb fades a new set of chips in over 300 ms.
TEST_F(OnboardingScreens, TheWelcomeChipsCrossFadeWhenTheirSetChanges) {
    router->go(WelcomeArgs{u"ES"_s}.toLocation());
    const auto welcome = [&] { return qobject_cast<WelcomePage *>(screen()); };
    clock.advance(1500ms);
    clickPill(u"de"_s);
    ASSERT_TRUE(waitUntil(
        [&] { return welcome() && welcome()->moment() == WelcomePage::Moment::TargetPick; }));
    // One pointer serves for the rest of the test, because the back step changes the moment within
    // the same page.
    WelcomePage *page = welcome();
    EXPECT_DOUBLE_EQ(page->chipsOpacity(), 1.0);

    // The fade is measured with reduced motion off. The guard turns it on again however the test
    // ends, because the setting is global and would otherwise leak into later tests.
    Motion::setReduced(false);
    const auto reduced = qScopeGuard([] { Motion::setReduced(true); });
    click(u"backButton"_s);
    EXPECT_TRUE(chip(u"learningChip"_s).isEmpty()) << "the target went with the back step";
    EXPECT_FALSE(chip(u"speakingChip"_s).isEmpty());
    // The new set starts fully transparent. With no time passed on the manual clock the value is
    // exactly 0, and 150 of 300 ms then gives about 0.5.
    EXPECT_DOUBLE_EQ(page->chipsOpacity(), 0.0);
    clock.advance(150ms);
    EXPECT_NEAR(page->chipsOpacity(), 0.5, 0.02);
    clock.advance(150ms);
    EXPECT_DOUBLE_EQ(page->chipsOpacity(), 1.0);
}

// The onboarding background blends into the other theme's over 600 ms.
TEST(OnboardingMotion, TheBackgroundBlendsIntoTheOtherThemeOver600Ms) {
    MovingClock clock;
    // The theme is a process-wide singleton that an earlier test may have left dark, so the start
    // is set before the background is built.
    Theme::instance().setDark(false);
    FlowBackground background;
    background.resize(200, 200);
    background.show();
    EXPECT_DOUBLE_EQ(background.darkness(), 0.0);
    Theme::instance().setDark(true);
    // The switch alone must not jump: the blend still stands at its old value until the clock
    // moves. After 300 of the 600 ms it is near 0.5.
    EXPECT_DOUBLE_EQ(background.darkness(), 0.0);
    clock.advance(300);
    EXPECT_NEAR(background.darkness(), 0.5, 0.02);
    clock.advance(300);
    EXPECT_DOUBLE_EQ(background.darkness(), 1.0);
    // The way back is checked in one step of the full 600 ms, and it also leaves the shared theme
    // light for the tests that follow.
    Theme::instance().setDark(false);
    clock.advance(600);
    EXPECT_DOUBLE_EQ(background.darkness(), 0.0);
}

// The profession region grows to its natural height over 240 ms when "work" is picked and
// shrinks away when another motivation is.
TEST(OnboardingMotion, TheProfessionRegionResizesOver240Ms) {
    MovingClock clock;
    MotivationPicker picker({}, false);
    picker.resize(600, 500);
    picker.show();
    EXPECT_EQ(picker.professionRegionHeight(), 0);

    picker.setSelection(MotivationSelection{u"work"_s, std::nullopt}, false);
    // The height is still 0 right after the pick, so the growth comes from the clock and not from
    // the call itself.
    EXPECT_EQ(picker.professionRegionHeight(), 0);
    clock.advance(120);
    // The halfway height is kept now and compared later, because the natural height is known only
    // when the region is fully open.
    const int half = picker.professionRegionHeight();
    clock.advance(120);
    const int open = picker.professionRegionHeight();
    // This bound gives the halfway check its meaning: a region that never opened would measure 0
    // both times and pass the comparison below. The tolerance of 2 pixels there allows for
    // whole-pixel rounding.
    EXPECT_GT(open, 60);
    EXPECT_NEAR(half, open / 2, 2);
    EXPECT_TRUE(picker.professionField()->isVisible());

    picker.setSelection(MotivationSelection{u"travel"_s, std::nullopt}, false);
    clock.advance(120);
    EXPECT_NEAR(picker.professionRegionHeight(), open / 2, 2);
    clock.advance(120);
    EXPECT_EQ(picker.professionRegionHeight(), 0);
    // At height 0 the field must be hidden too, since a widget that is merely squeezed flat could
    // still take the keyboard focus.
    EXPECT_FALSE(picker.professionField()->isVisible());
}

// Follows the flow in a right-to-left language from the greeting to the guest tutor, checking the
// real positions of the pills as well as the layout direction, since a hand-made arrangement can
// ignore the direction set on its widget.
TEST_F(OnboardingScreens, InArabicTheWelcomeFlowRunsRightToLeftAndSpeaksArabic) {
    InterfaceLocale::apply(QLocale(QLocale::Arabic));
    router->go(WelcomeArgs{}.toLocation());
    const auto welcome = [&] { return qobject_cast<WelcomePage *>(screen()); };
    clock.advance(1500ms);
    ASSERT_EQ(welcome()->moment(), WelcomePage::Moment::NativePick);
    EXPECT_EQ(screen()->layoutDirection(), Qt::RightToLeft);
    PillArrangement *grid = welcome()->grid();
    const QList<LanguagePill *> pills = grid->pills();
    ASSERT_GE(pills.size(), 2);
    EXPECT_GT(pills[0]->x(), pills[1]->x()) << "the first language leads at the right";
    // The first pill must also reach into the right half. A row in the right order but pushed
    // against the left edge would pass the check above alone.
    EXPECT_GT(pills[0]->geometry().right(), grid->width() / 2);

    // Arabic is picked as the native language too, so the pick keeps the interface in Arabic for
    // the tutor page checked below.
    clickPill(u"ar"_s);
    ASSERT_TRUE(waitUntil(
        [&] { return welcome() && welcome()->moment() == WelcomePage::Moment::TargetPick; }));
    clickPill(u"de"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location().path() == u"/tutor"_s; }));
    QLabel *consent = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The single equals sign is meant: the label found is stored for the checks below, and a
        // null one keeps the wait going.
        return screen() && (consent = screen()->findChild<QLabel *>(u"guestConsentText"_s));
    }));
    EXPECT_EQ(screen()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(consent->text(), u"يعالج شريكنا للذكاء الاصطناعي صوتك لإجراء هذه المحادثة."_s);
}

// Walks a learner without any language through native language, target, level and motivation, then
// through the commit, and checks what each layer holds afterwards: the flow, the profile, the
// roadmap and its cached copy.
TEST_F(OnboardingScreens, TheFirstLanguageIsCommittedAndTheAppAsksToRestartIntoIt) {
    const QString sub = signedInLearner(u"first@example.com"_s);
    AddLanguagePage *page = addLanguage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->flow().step, AddLanguageStep::PickNative);
    EXPECT_FALSE(find(u"backChip"_s)->isVisible());
    clickPill(u"en"_s);
    ASSERT_TRUE(waitUntil([&] { return page->flow().step == AddLanguageStep::PickLanguage; }));
    EXPECT_EQ(chip(u"speakingChip"_s), u"Speaking: English"_s);
    clickPill(u"es"_s);
    EXPECT_EQ(page->flow().step, AddLanguageStep::PickProficiency);
    EXPECT_EQ(find<QLabel>(u"flowTitle"_s)->text(), u"How much do you already know?"_s);
    // A first language is asked for by coarse cards, and the A2 card is what ends up as the
    // profile's level. A further language uses the CEFR pills instead.
    click(u"coarseCard_A2"_s);
    ASSERT_EQ(page->flow().step, AddLanguageStep::PickMotivation);
    EXPECT_TRUE(chip(u"levelChip"_s).isEmpty()) << "no level chip for a first language";

    auto *picker = find<MotivationPicker>(u"motivationPicker"_s);
    click(u"buildButton"_s);
    EXPECT_TRUE(page->flow().shakeMotivation) << "nothing picked yet";
    click(u"motivationPill_work"_s);
    EXPECT_FALSE(page->flow().shakeMotivation);
    EXPECT_TRUE(picker->professionField()->isVisible());
    // The empty press above may already have counted, so the checks compare with this value
    // instead of a fixed number.
    const int shakes = picker->shakeCount();
    click(u"buildButton"_s);
    EXPECT_EQ(picker->shakeCount(), shakes + 1) << "no profession yet";
    click(u"buildButton"_s);
    EXPECT_EQ(picker->shakeCount(), shakes + 1)
        << "pressing again without typing does not shake again";
    // The padding is deliberate: the profile must hold "nurse" after the commit, without the
    // spaces.
    type(u"professionField"_s, u"  nurse  "_s);
    EXPECT_FALSE(page->flow().shakeMotivation);

    ActiveLanguagesCubit &active = app->get<ActiveLanguagesCubit>();
    click(u"buildButton"_s);
    EXPECT_TRUE(page->flow().committing);
    EXPECT_FALSE(find(u"backChip"_s)->isVisible());
    // The chip is hidden, so back() is called directly. The page itself must refuse the step, as
    // other ways such as the Escape key do not go through the chip.
    page->back();
    EXPECT_EQ(page->flow().step, AddLanguageStep::PickMotivation) << "no back during a commit";
    // The commit waits on the roadmap's generation, polled at the cloud's pace: a loaded
    // machine needs more than the usual limit.
    ASSERT_TRUE(
        waitUntil([&] { return active.state().switchStatus.phase == SwitchPhase::RestartPending; },
                  std::chrono::seconds(45)))
        << "error: " << page->flow().errorKey.value_or(QString()).toStdString();
    EXPECT_EQ(active.state().switchStatus.targetCode, u"es"_s);
    EXPECT_EQ(active.state().currentCode, u"es"_s);

    const UserProfileState &profile = app->get<UserProfileCubit>().state();
    EXPECT_EQ(profile.targetLanguageCode, u"es"_s);
    EXPECT_EQ(profile.cefrLevel, u"A2"_s);
    EXPECT_EQ(profile.motivation, u"work"_s);
    EXPECT_EQ(profile.profession, u"nurse"_s);
    EXPECT_TRUE(profile.hasCompletedOnboarding());
    EXPECT_TRUE(profile.placementPending);
    const std::optional<Roadmap> &roadmap = app->get<RoadmapCubit>().state().roadmap;
    ASSERT_TRUE(roadmap);
    EXPECT_EQ(roadmap->targetLanguage, u"es"_s);
    EXPECT_FALSE(roadmap->steps.isEmpty());
    // The cache key joins the learner's id and the language code, so each learner and language has
    // a separate entry.
    const auto cached = runTask(app->storage().getString(u"roadmap_obj_"_s + sub + u"_es"_s));
    EXPECT_TRUE(cached.value.value_or(std::nullopt).has_value()) << "the roadmap is cached";
    EXPECT_EQ(active.state().languages.size(), 1);
}

// Gives the learner two roadmaps first, so that the same flow opens for a further language: it
// skips the native step, dims what is already learned and asks for an exact level.
TEST_F(OnboardingScreens, AFurtherLanguageDimsTheOnesLearnedAndAsksForACefrLevel) {
    const QString sub = signedInLearner(u"polyglot@example.com"_s);
    IRoadmapRepository &roadmaps = app->get<IRoadmapRepository>();
    Roadmap spanish = draftRoadmap(sub);
    // The draft is turned into a Spanish roadmap, and the helper below saves the second one. The
    // two account for the dimmed "es" and "de" pills.
    spanish.targetLanguage = u"es"_s;
    ASSERT_TRUE(runTask(roadmaps.saveRoadmap(spanish)).ok());
    saveRoadmap(roadmaps, sub);
    // With the native language known, the flow can open on PickLanguage instead of PickNative.
    ASSERT_TRUE(runTask(app->get<UserProfileCubit>().setNativeLanguage(u"en"_s)).ok());
    ASSERT_TRUE(runTask(app->get<ActiveLanguagesCubit>().loadFromRoadmaps()).ok());
    // The page opened by the redirect was made before the roadmaps were stored, so a fresh one is
    // needed to start from the reloaded languages.
    reopenWindow();
    AddLanguagePage *page = addLanguage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->flow().step, AddLanguageStep::PickLanguage);
    EXPECT_FALSE(page->flow().isFirstLanguage);
    LanguagePill *german = pill(u"de"_s);
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->pillState(), LanguagePillState::Dimmed);
    EXPECT_FALSE(german->isEnabled()) << "a dimmed pill takes no tap";
    EXPECT_EQ(pill(u"es"_s)->pillState(), LanguagePillState::Dimmed);

    clickPill(u"fr"_s);
    ASSERT_EQ(page->flow().step, AddLanguageStep::PickProficiency);
    EXPECT_EQ(find<QLabel>(u"flowTitle"_s)->text(), u"What's your level?"_s);
    click(u"cefrPill_B2"_s);
    EXPECT_EQ(page->flow().step, AddLanguageStep::PickMotivation);
    EXPECT_EQ(chip(u"levelChip"_s), u"Level: B2"_s);
    QTest::keyClick(screen(), Qt::Key_Escape);
    EXPECT_EQ(page->flow().step, AddLanguageStep::PickProficiency);
}

// Has no check after the release: it passes if the pending events run out without touching freed
// objects, so it tells most under a memory checker.
TEST_F(OnboardingScreens, ReleasingTheAppWhileTheCommitWaitsOnTheProfileTouchesNothingAfterwards) {
    signedInLearner(u"released@example.com"_s);
    AddLanguagePage *page = addLanguage();
    ASSERT_NE(page, nullptr);
    clickPill(u"en"_s);
    ASSERT_TRUE(waitUntil([&] { return page->flow().step == AddLanguageStep::PickLanguage; }));
    clickPill(u"es"_s);
    click(u"coarseCard_A2"_s);
    click(u"motivationPill_travel"_s);
    click(u"buildButton"_s);
    // This must hold right after the click, with no event loop in between, or the release below
    // would not hit a commit in flight.
    ASSERT_TRUE(page->flow().committing) << "the first profile write waits on the store";

    // A restart releases the page, its holders and the composition with the write in flight;
    // the store then ends the write, and the commit must not go on into the freed profile.
    host.reset();
    // The window goes first because it was built on the app's registry, and its pages must not
    // outlive the cubits they use.
    app.reset();
    // Deferred deletions are sent explicitly, because processEvents() alone does not reliably
    // deliver them here. One round can queue work for the next, hence several.
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace
