// The tutor screen in the application's own window against the stand-in's live tutor, with
// the microphone played by the test.
#include <QApplication>
#include <QTest>
#include <memory>

#include "account/ui/auth_widgets.h"
#include "app/ui/my_app.h"
#include "app/ui/page_wrapper.h"
#include "app/ui/restart_widget.h"
#include "data/roadmap/roadmap_repository.h"
#include "frame/coach/coach_marks.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "frame/ui/coach_tour.h"
#include "journey/app_window_fixture.h"
#include "localcloud/fault_injection.h"
#include "localcloud/live/live_tutor_endpoint.h"
#include "roadmap/roadmap_cubit.h"
#include "tutor/tutor_audio_service.h"
#include "tutor/tutor_cubit.h"
#include "tutor/ui/guest_welcome_page.h"
#include "tutor/ui/session_recap_sheet.h"
#include "tutor/ui/session_start_notification.h"
#include "tutor/ui/tutor_screen_widgets.h"
#include "tutor/ui/tutor_view.h"
#include "ui/frame_button.h"
#include "ui/glass_container.h"

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for one wait. QTest::qWaitFor returns as soon as its condition
// holds, so the full 20 seconds are spent by a failing wait alone.
constexpr int kPatience = 20'000;

// Drives the real window through its router and reads the results from the page and the audio
// engine. The page and the engine are looked up anew at each use, because navigation replaces the
// screen and a kept pointer could outlive it.
class TutorWindowTest : public AppWindowTest {
protected:
    // A fatal failure while the window opens skips the test body, but GoogleTest still runs
    // TearDown. That is why TearDown checks the registry and the router before it uses them.
    void SetUp() override {
        AppWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(openWindow());
    }
    void TearDown() override {
        // Leaving the page ends the session; the start's last waits run out before the window
        // goes, so no wait of the session is left hanging on an engine that is gone.
        if (registry() && app()->state().router() && path() == RoutePaths::kTutor) {
            // Navigation comes before the wait: it is what takes the tutor page off the screen,
            // and the engine is then watched until it has left both Connected and Connecting.
            router().go(locationOf(RoutePaths::kRoadmap));
            // find may give null, which the wait below counts as already ended. The result of that
            // wait is dropped, so a slow hang-up delays the teardown but does not fail the test.
            TutorAudioService *engine = registry()->find<TutorAudioService>();
            (void)QTest::qWaitFor(
                [&] {
                    return !engine || (engine->connectionState() != ConnectionState::Connected &&
                                       engine->connectionState() != ConnectionState::Connecting);
                },
                kPatience);
            QTest::qWait(1500);
        }
        // The window has to go before the base class takes down what it set up.
        root.reset();
        AppWindowTest::TearDown();
    }

    // A learner with a German roadmap, signed in to the window.
    void signInLearner() {
        const QString email = u"tutor-page@example.com"_s;
        {
            // Shares the test's cloud with the window, so the account and the roadmap made here
            // are there when the window signs in. The block ends this second app before that
            // happens.
            JourneyApp otherDevice(cloud);
            const QString userId = signUpAndSignIn(otherDevice, email);
            const Roadmap roadmap = saveRoadmap(otherDevice.get<IRoadmapRepository>(), userId);
            ASSERT_TRUE(roadmap.id);
            // Kept as a plain string for the tests that open a roadmap conversation; the line
            // above has made sure that there is an id to read.
            roadmapId = *roadmap.id;
        }
        ASSERT_NO_FATAL_FAILURE(signInToWindow(email));
    }

    // Finds the tutor's view in either of its two homes: a learner's TutorPage is the screen
    // itself, while a guest's is held inside the GuestWelcomePage and may not be there yet. On
    // other screens the result is null.
    [[nodiscard]] TutorView *view() const {
        if (auto *page = qobject_cast<TutorPage *>(screen())) return page->view();
        if (auto *guest = qobject_cast<GuestWelcomePage *>(screen()))
            return guest->tutorPage() ? guest->tutorPage()->view() : nullptr;
        return nullptr;
    }
    TutorView *waitForView() {
        // Does not stop the test when the time runs out; the function then returns null, so
        // callers have to check the result.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view() != nullptr; }, kPatience))
            << path().toStdString();
        return view();
    }
    // Reads through view() without a check, so it may be called only while a tutor view is on
    // screen.
    [[nodiscard]] const TutorState &tutorState() const { return view()->cubit().tutorState(); }
    bool waitForConnection(ConnectionState state) {
        // The view is tested first, so the engine is not asked for before the page is there. The
        // state is sampled between events and must be equal to the wanted one: a state that comes
        // and goes between two samples is missed.
        return QTest::qWaitFor([&] { return view() && engine().connectionState() == state; },
                               kPatience);
    }
    [[nodiscard]] TutorAudioService &engine() const { return registry()->get<TutorAudioService>(); }
    static void click(QAbstractButton *button) {
        ASSERT_NE(button, nullptr);
        // A hidden or disabled button fails here, by name, instead of showing up later as a wait
        // that runs out. The ASSERTs return from this helper alone; the calling test carries on.
        ASSERT_TRUE(button->isVisible() && button->isEnabled())
            << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // The learner speaks once the tutor has handed over the microphone.
    void speakWhenAsked() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // All three must hold at once: the engine has the microphone on, the test's
                // microphone has a capture to feed, and the tutor is not in the middle of a reply
                // that the speech would cut into.
                return engine().microphoneEnabled() && microphone->capture &&
                       !engine().modelResponding();
            },
            kPatience));
        microphone->speak();
    }
    // To be called before openTutor in tests that want the session to connect by itself, since an
    // unseen tour keeps the engine idle. runTask waits for the result, so the mark is stored when
    // this returns.
    void markTourSeen() {
        ASSERT_TRUE(
            runTask(registry()->get<ICoachMarks>().markSeen(CoachTours::kTutor.toString())).ok());
    }
    void openTutor(const TutorArgs &args) {
        // The tutor is pushed on top of the roadmap, so there is a page beneath it to return to.
        // Going there first also takes away a tutor page left from an earlier visit.
        router().go(locationOf(RoutePaths::kRoadmap));
        ASSERT_TRUE(waitForPath(u"/roadmap"_s));
        (void)router().push(args.toLocation());
        ASSERT_NE(waitForView(), nullptr);
    }

    // Set by signInLearner; empty in the guest tests, which do not sign in.
    QString roadmapId;
};

}  // namespace

TEST_F(TutorWindowTest, ARoadmapConversationToursOnceStartsByItselfAndEndsOnTheRoadmap) {
    signInLearner();
    // Set before the page opens, so it is in force when the session connects. One spoken turn is
    // then enough to reach the outcome.
    cloud.hook(u"liveTutor"_s, {{u"outcomeTurn"_s, 1}});
    TutorArgs args;
    args.roadmapId = roadmapId;
    // The first step of the roadmap, the same one whose status is checked at the end.
    args.stepIndex = 0;
    args.topic = u"Greetings"_s;
    openTutor(args);

    ASSERT_TRUE(
        QTest::qWaitFor([] { return CoachTourMixin::currentTour() != nullptr; }, kPatience));
    EXPECT_EQ(CoachTourMixin::currentTour()->currentTarget()->identify, u"avatar"_s);
    EXPECT_EQ(engine().connectionState(), ConnectionState::Idle) << "the session waits";
    // Skipping releases the waiting session and also counts as having seen the tour, which the
    // second visit at the end relies on.
    CoachTourMixin::currentTour()->skip();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return view()->startNotification()->isShowing(); }, kPatience));

    ASSERT_TRUE(waitForConnection(ConnectionState::Connected));
    // The learner's turn; the status follows it.
    speakWhenAsked();
    // The reply may be over before the status is sampled, so a recap already on screen is accepted
    // in place of the two status texts.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString status = view()->statusLabel()->text();
            return status == Transloco::tr("tutor.thinking") ||
                   status == Transloco::tr("tutor.speaking") || view()->recapSheet();
        },
        kPatience));

    // The goal met ends the conversation by itself once the reply is spoken; the recap shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view() && view()->recapSheet(); }, kPatience));
    // recapSheet() gives the widget around the sheet, so the sheet itself is searched for among
    // its children.
    auto *sheet = view()->recapSheet()->findChild<SessionRecapSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->recap().goalMet, SessionGoalMet::Yes);
    click(sheet->doneButton());
    ASSERT_TRUE(waitForPath(u"/roadmap"_s));
    const RoadmapState &roadmap = registry()->get<RoadmapCubit>().state();
    // Guards steps.first() below, which must not be called on an empty list.
    ASSERT_TRUE(roadmap.roadmap && !roadmap.roadmap->steps.isEmpty());
    EXPECT_EQ(roadmap.roadmap->steps.first().status, u"completed"_s);

    // The tour is seen: the next visit starts at once.
    openTutor(args);
    ASSERT_TRUE(waitForConnection(ConnectionState::Connected));
    // Checked after the connection is up: on the first visit the tour held the session at Idle, so
    // a connected engine shows that nothing held it this time.
    EXPECT_EQ(CoachTourMixin::currentTour(), nullptr);
}

TEST_F(TutorWindowTest, TheVoiceAndTheCorrectionChosenBeforeATalkReachTheSession) {
    signInLearner();
    // Without this the tour would come first and the wait for the connection would run out.
    markTourSeen();
    openTutor(TutorArgs{});
    ASSERT_TRUE(waitForConnection(ConnectionState::Connected));
    // The greeting reaches the card beside the tutor's picture.
    const QString greeting = localcloud::LiveTutorEndpoint::greeting(u"de"_s);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return view()->transcriptCard()->isVisible() &&
                   view()->transcriptText()->text() == greeting;
        },
        kPatience))
        << view()->transcriptText()->text().toStdString() << " lines "
        << tutorState().transcripts.size() << " engine " << engine().lastTranscript().toStdString();
    EXPECT_FALSE(view()->voiceSelector()->isEnabled()) << "not while connected";
    click(view()->leftButton());  // hangs up, the screen stays
    // Hanging up ends in Disconnected, not in the Idle of a session that has not started.
    ASSERT_TRUE(waitForConnection(ConnectionState::Disconnected));
    EXPECT_EQ(path(), u"/tutor"_s);

    // Possible only now: the selector is disabled during a session, and click would fail on it.
    click(view()->voiceSelector());
    ASSERT_TRUE(view()->voicePicker()->isVisible());
    click(view()->voicePicker()->findChild<FrameButton *>(u"voiceRow_Kore"_s));
    EXPECT_FALSE(view()->voicePicker()->isVisible()) << "a choice closes the picker";
    EXPECT_EQ(tutorState().selectedVoice->name, u"Kore"_s);
    // Read before the toggle, so the test holds whichever way the setting starts.
    const bool corrections = tutorState().correctionMode;
    click(view()->correctionToggle());
    EXPECT_EQ(tutorState().correctionMode, !corrections);

    click(view()->talkButton());
    ASSERT_TRUE(waitForConnection(ConnectionState::Connected));
    // Checked before it is dereferenced. The arguments belong to the session just started, so they
    // show that the choices went beyond the page's own state.
    ASSERT_TRUE(engine().sessionArguments());
    EXPECT_EQ(engine().sessionArguments()->fields().voiceName, u"Kore"_s);
    EXPECT_EQ(engine().sessionArguments()->fields().correctionMode, !corrections);
}

TEST_F(TutorWindowTest, ADroppedLinkShowsTheReconnectBannerUntilItIsBack) {
    signInLearner();
    markTourSeen();
    openTutor(TutorArgs{});
    ASSERT_TRUE(waitForConnection(ConnectionState::Connected));
    EXPECT_FALSE(view()->banner()->isVisible());
    // Set once the link is up and the banner is known to be hidden, so the banner seen next comes
    // from this drop. The link is closed 50 ms on.
    cloud.hook(u"liveTutor"_s,
               {{u"closeAfterMs"_s, 50}, {u"code"_s, 1011}, {u"reason"_s, u"broke"_s}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->banner()->isVisible(); }, kPatience));
    EXPECT_FALSE(view()->bannerButton()->isEnabled()) << "a reconnection is not tappable";
    EXPECT_EQ(view()->bannerButton()->graphicsEffect(), nullptr) << "nor faded to grey";
    // Built with the page's own key and parameters, so the check holds in any language. The first
    // attempt out of five is expected.
    const QString attempt =
        Transloco::tr("tutor.reconnectingAttempt", {{"current", "1"}, {"total", "5"}});
    EXPECT_EQ(view()->statusLabel()->text(), attempt);
    // Both are required: the banner must be gone and the engine connected again, so a banner that
    // merely hides while the link stays down does not pass.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !view()->banner()->isVisible() &&
                   engine().connectionState() == ConnectionState::Connected;
        },
        kPatience));
}

TEST_F(TutorWindowTest, AGuestTalksUnderTheConsentLineAndIsHandedToSignUp) {
    // For a guest the same single turn leads to the sign-up page, where the learner's test ends on
    // a recap.
    cloud.hook(u"liveTutor"_s, {{u"outcomeTurn"_s, 1}});
    router().go(TutorArgs::guestWelcome(u"en"_s, u"es"_s).toLocation());
    TutorView *guest = waitForView();
    ASSERT_NE(guest, nullptr);
    EXPECT_TRUE(guest->consentLine()->isVisible());
    EXPECT_FALSE(guest->correctionToggle()->isVisible());
    EXPECT_FALSE(guest->voiceSelector()->isVisible());
    auto *page = qobject_cast<GuestWelcomePage *>(screen());
    EXPECT_TRUE(page->cornerButton()->isVisible());
    ASSERT_TRUE(waitForConnection(ConnectionState::Connected));
    speakWhenAsked();
    ASSERT_TRUE(waitForPath(u"/signup"_s));
    // path() leaves out the query, so the whole location is compared here to see that the source
    // travels with it.
    EXPECT_EQ(AppLocation::text(router().location()), u"/signup?source=welcome"_s);
}

TEST_F(TutorWindowTest, AGuestWhoseSessionIsRefusedGetsTheWayToSignUp) {
    localcloud::FaultInjection refused;
    refused.operation = u"StartGuestSession"_s;
    // Enough refusals that a few repeated requests would fail as well and could not bring the
    // session up.
    refused.count = 10;
    refused.kind = localcloud::FaultKind::HttpStatus;
    refused.status = 503;
    // The fault must be in place before the navigation below, as the page asks for its session
    // once it opens. The local fault is moved from and not used again.
    cloud.inject(std::move(refused));
    router().go(TutorArgs::guestWelcome(u"en"_s, u"es"_s).toLocation());
    GuestTutorRecoveryPanel *panel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *page = qobject_cast<GuestWelcomePage *>(screen());
            // Assigned from inside the wait, so after the ASSERT the pointer is the panel found by
            // the last sample.
            panel = page ? page->recoveryPanel() : nullptr;
            return panel != nullptr;
        },
        kPatience));
    EXPECT_EQ(panel->findChild<QLabel *>(u"guestRecoveryTitle"_s)->text(),
              u"Real-time tutor unavailable"_s);
    click(panel->continueButton());
    ASSERT_TRUE(waitForPath(u"/signup"_s));
    EXPECT_EQ(AppLocation::text(router().location()), u"/signup?source=welcome"_s);
}

// The recovery cover over a failed live link takes the keyboard: the learner starts on its way
// out, and Tab never lands on the tutor's controls beneath it.
TEST_F(TutorWindowTest, AGuestWhoseLiveLinkFailsLeavesByTheKeyboard) {
    // Here the guest session itself is granted and the live link is what fails, so a tutor page
    // exists beneath the panel. The wait below asks for both.
    cloud.hook(u"liveTutor"_s, {{u"refuseTokens"_s, 20}});
    router().go(TutorArgs::guestWelcome(u"en"_s, u"es"_s).toLocation());
    GuestWelcomePage *page = nullptr;
    GuestTutorRecoveryPanel *panel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            page = qobject_cast<GuestWelcomePage *>(screen());
            panel = page && page->tutorPage() ? page->recoveryPanel() : nullptr;
            return panel != nullptr;
        },
        kPatience));
    FrameButton *continueButton = panel->continueButton();
    // Focus may arrive after the panel does, so it is waited for before the Tab walk begins.
    ASSERT_TRUE(QTest::qWaitFor([&] { return continueButton->hasFocus(); }, kPatience));
    // Tab is sent to whichever widget has the focus, so the walk follows the real order. Twelve
    // positions are checked, the starting one included.
    for (int i = 0; i < 12; ++i) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_FALSE(page->tutorPage()->isAncestorOf(focused))
            << "Tab reached " << focused->objectName().toStdString() << " under the cover";
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    // The walk may have ended on another control, so the focus is put back before Return is
    // pressed.
    continueButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(continueButton, Qt::Key_Return);
    ASSERT_TRUE(waitForPath(u"/signup"_s));
}
