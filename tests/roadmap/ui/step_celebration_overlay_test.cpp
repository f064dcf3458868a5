// The app-wide celebration layer: banners one at a time in arrival order, each as long as its
// motion, with the sound of its kind, over a page that stays usable.
#include "roadmap/ui/step_celebration_overlay.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "core/diagnostics.h"
#include "frame/i18n/transloco.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/ui/celebration_style.h"
#include "speech/audio_player_sound_player.h"
#include "speech/sound_service.h"
#include "support/fake_audio_player.h"
#include "ui/ui_test_support.h"

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace {

// In these tests the star belongs to stepDone; sub-steps, satellites and the main lesson are
// expected to play the chime.
const QUrl kChime(u"qrc:/res/sounds/chime-success.mp3"_s);
const QUrl kStar(u"qrc:/res/sounds/cling.mp3"_s);

// Drives a real overlay with a real service and a fake audio player. A test builds the window,
// emits through the service, calls deliver so the overlay receives the events, and then moves a
// clock by hand. The clock is created before build, so the overlay runs on it from the start.
class StepCelebrationOverlayTest : public ::testing::Test {
protected:
    StepCelebrationOverlayTest() {
        auto fake = std::make_unique<FakeAudioPlayer>();
        // Ownership moves into the sound service below; this pointer stays usable as long as
        // sounds lives, and lets tests read what was played or make playing fail.
        player = fake.get();
        sounds = std::make_unique<SoundService>(
            std::make_unique<AudioPlayerSoundPlayer>(std::move(fake)));
        // The expected titles are English, so the table is fixed here instead of following the
        // machine's locale.
        Transloco::setCurrent(AppLocalizations::forLocale(QLocale(u"en_US"_s)));
    }
    ~StepCelebrationOverlayTest() override {
        // The window owns the overlay through its layout. Deleting it in the destructor's body
        // takes the overlay down while service and sounds, which are members, still exist. After a
        // test that closed the window itself the pointer is null and the delete does nothing.
        delete window;
        Transloco::setCurrent(nullptr);
    }

    // A page with a button across its top, under the overlay, in a window of its own.
    StepCelebrationOverlay &build(bool show = true) {
        // The button covers the upper 400 of the window's 600 pixels, so the banner at the top
        // centre lies over it. The fixed seed makes the choice of decorations the same on every
        // run. With show false the window stays hidden and the overlay does not listen until
        // showAndListen is called.
        window = new QWidget;
        auto *page = new QWidget;
        button = new QPushButton(u"Under the praise"_s, page);
        button->setGeometry(0, 0, 800, 400);
        overlay = new StepCelebrationOverlay(
            page, [this] { return &service; }, [this] { return sounds.get(); },
            std::make_unique<SeededRandomSource>(7u));
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(overlay);
        window->resize(800, 600);
        if (show) showAndListen();
        return *overlay;
    }

    // Being exposed is not enough: an event emitted before the overlay listens is lost, so this
    // also waits up to 2 s for isListening.
    void showAndListen() {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->isListening(); }, 2000));
    }

    // Lets the service deliver what was emitted.
    static void deliver() { QCoreApplication::processEvents(); }

    // Empty when no banner is up, so a missing banner shows as a failed comparison rather than a
    // null dereference.
    [[nodiscard]] QString shownTitle() const {
        return overlay->praise() ? overlay->praise()->title() : QString();
    }

    StepCelebrationService service;
    FakeAudioPlayer *player = nullptr;
    std::unique_ptr<SoundService> sounds;
    QWidget *window = nullptr;
    StepCelebrationOverlay *overlay = nullptr;
    QPushButton *button = nullptr;
};

// What one banner of a sequence showed.
struct Shown {
    QString title;
    QUrl sound;
    bool operator==(const Shown &) const = default;
};

// GoogleTest finds this overload by its name and argument type and uses it to print readable
// titles and sounds when the lists differ.
void PrintTo(const Shown &shown, std::ostream *out) {
    *out << shown.title.toStdString() << " / " << shown.sound.toString().toStdString();
}

TEST_F(StepCelebrationOverlayTest, EventsOfEveryKindPlayOneAfterAnotherForTheirMotionsLength) {
    // Under MovingClock the banner's progress follows the time, as the 0.5 below checks. The tests
    // on HandClock see a banner that stands still and check only when it starts and ends.
    MovingClock clock;
    build();
    service.celebrateSubStep(u"focusDrill"_s);
    service.emit({CelebrationKind::stepDone, u"celebration.step_done"_s, std::nullopt});
    service.celebrateSatellite(u"reading"_s);
    service.celebrateMain();
    deliver();

    QList<Shown> shown;
    while (overlay->currentEvent()) {
        // The first of the four events is shown at once, so this count runs 3, 2, 1, 0 over the
        // loop.
        const qsizetype waitingBefore = overlay->waitingCount();
        const auto decoration = *overlay->currentDecoration();
        const qint64 duration = StepCelebrationOverlay::durationOf(decoration.animation).count();
        // The nth banner is paired with the nth sound. If a sound is missing, value gives an empty
        // QUrl, which fails the final comparison instead of reading past the list.
        shown.append({shownTitle(), player->played().value(shown.size())});
        EXPECT_EQ(overlay->praise()->decoration(), decoration);

        // The banner moves with the clock and is still there a moment before its end...
        clock.advance(duration / 2);
        EXPECT_NEAR(overlay->praise()->progress(), 0.5, 0.01);
        // Together with the first half this stops 1 ms before the end, also for an odd length:
        // with 3000 ms it is 1500 + 1499, and the last advance adds the missing 1.
        clock.advance(duration - duration / 2 - 1);
        EXPECT_EQ(shownTitle(), shown.last().title);
        EXPECT_EQ(overlay->waitingCount(), waitingBefore);
        // ...and the next one starts the moment it ends.
        clock.advance(1);
        // The last banner starts with nothing waiting, and the maximum keeps its expected count at
        // 0 instead of -1.
        EXPECT_EQ(overlay->waitingCount(), std::max<qsizetype>(0, waitingBefore - 1));
    }
    EXPECT_EQ(shown, (QList<Shown>{{u"Focus drill done!"_s, kChime},
                                   {u"Step complete!"_s, kStar},
                                   {u"Reading complete!"_s, kChime},
                                   {u"Lesson complete!"_s, kChime}}));
    EXPECT_EQ(overlay->praise(), nullptr);
    EXPECT_FALSE(overlay->controller().isTicking());
}

TEST_F(StepCelebrationOverlayTest, EachMotionRunsItsOwnLength) {
    HandClock clock;
    build();
    const struct {
        CelebrationPraiseAnimation animation;
        qint64 ms;
    } rows[] = {{CelebrationPraiseAnimation::scaleSlideUp, 3000},
                {CelebrationPraiseAnimation::confettiBurst, 2600},
                {CelebrationPraiseAnimation::sideSwing, 2800}};
    for (const auto &row : rows) {
        SCOPED_TRACE(static_cast<int>(row.animation));
        // Set before the event is emitted, because the decoration is picked when the banner
        // starts. Without it the motion would come from the seeded choice, and a row could not
        // test its own length.
        overlay->setNextDecorationForTesting(
            {CelebrationPraiseTables::icons().at(0), Tokens::kViolet, row.animation});
        service.celebrateMain();
        deliver();
        // An assertion, since the next line dereferences the decoration of a running banner.
        ASSERT_TRUE(overlay->currentEvent());
        EXPECT_EQ(overlay->currentDecoration()->animation, row.animation);
        // Both sides of the limit are checked: a 2600 ms motion is still there at 2599 and gone at
        // 2600.
        clock.advance(row.ms - 1);
        EXPECT_TRUE(overlay->currentEvent());
        clock.advance(1);
        EXPECT_FALSE(overlay->currentEvent());
    }
}

TEST_F(StepCelebrationOverlayTest, WithReducedMotionABannerStandsStillForItsWholeRun) {
    HandClock clock;
    build();
    service.celebrateMain();
    deliver();
    const auto animation = overlay->currentDecoration()->animation;
    EXPECT_TRUE(overlay->controller().isStill());
    // A still banner is drawn at one fixed progress for its whole run. That progress has to be one
    // where the pose shows the pill, or the banner would take up its time with nothing to see.
    EXPECT_EQ(overlay->praise()->progress(), CelebrationPraise::restProgress(animation));
    const PraisePose pose = CelebrationPraise::poseAt(animation, overlay->praise()->progress());
    EXPECT_TRUE(pose.showsPill());
    clock.advance(StepCelebrationOverlay::durationOf(animation).count() - 1);
    EXPECT_TRUE(overlay->praise());
}

TEST_F(StepCelebrationOverlayTest, AnEventArrivingDuringABannerWaitsForItsEnd) {
    HandClock clock;
    build();
    service.celebrateSubStep(u"practice"_s);
    deliver();
    const qint64 first =
        StepCelebrationOverlay::durationOf(overlay->currentDecoration()->animation).count();
    // The second event comes 500 ms before the end, for example at 2300 of 2800. It must neither
    // cut the first banner short nor play its sound early, so one chime is heard up to here.
    clock.advance(first - 500);
    service.celebrateSatellite(u"listening"_s);
    deliver();
    EXPECT_EQ(shownTitle(), u"Practice done!"_s);
    EXPECT_EQ(overlay->waitingCount(), 1);
    EXPECT_EQ(player->played(), QList<QUrl>{kChime});

    clock.advance(500);
    EXPECT_EQ(shownTitle(), u"Listening complete!"_s);
    EXPECT_EQ(overlay->waitingCount(), 0);
    EXPECT_EQ(player->played(), (QList<QUrl>{kChime, kChime}));
    // The second banner has its whole run from its own start.
    const qint64 second =
        StepCelebrationOverlay::durationOf(overlay->currentDecoration()->animation).count();
    clock.advance(second - 1);
    EXPECT_EQ(shownTitle(), u"Listening complete!"_s);
    clock.advance(1);
    EXPECT_FALSE(overlay->currentEvent());
}

TEST_F(StepCelebrationOverlayTest, ConsecutiveBannersNeverShareIconColourOrMotion) {
    HandClock clock;
    build();
    // Events of a single kind, so the differences between neighbours come from the choice of
    // decoration and not from the event.
    for (int i = 0; i < 30; ++i) service.celebrateMain();
    deliver();
    std::optional<CelebrationPraiseDecoration> previous;
    int shown = 0;
    while (overlay->currentEvent()) {
        const CelebrationPraiseDecoration decoration = *overlay->currentDecoration();
        // Only direct neighbours are compared, 29 pairs in all; an icon, colour or motion may
        // return after one banner in between.
        if (previous) {
            EXPECT_NE(decoration.icon, previous->icon);
            EXPECT_NE(decoration.color, previous->color);
            EXPECT_NE(decoration.animation, previous->animation);
        }
        previous = decoration;
        ++shown;
        // Advancing by exactly this banner's length brings up the next one at once, so the loop
        // counts every event and ends when the queue is empty.
        clock.advance(StepCelebrationOverlay::durationOf(decoration.animation).count());
    }
    EXPECT_EQ(shown, 30);
}

TEST_F(StepCelebrationOverlayTest, AnEventBeforeTheFirstFrameIsNotShown) {
    HandClock clock;
    build(false);
    service.celebrateMain();
    deliver();
    // The early event was already delivered while nobody listened. It is dropped rather than
    // queued, so starting to listen brings up neither a banner nor a sound. The satellite event
    // that follows shows that listening itself works.
    showAndListen();
    EXPECT_FALSE(overlay->currentEvent());
    EXPECT_TRUE(player->played().isEmpty());

    service.celebrateSatellite(u"conversation"_s);
    deliver();
    EXPECT_EQ(shownTitle(), u"Conversation complete!"_s);
}

TEST_F(StepCelebrationOverlayTest, AHiddenOverlayHoldsItsBannerAndStopsItsTimers) {
    MovingClock clock;
    build();
    service.celebrateMain();
    deliver();
    const qint64 duration =
        StepCelebrationOverlay::durationOf(overlay->currentDecoration()->animation).count();
    clock.advance(duration / 4);
    EXPECT_TRUE(overlay->controller().isTicking());

    // Hiding freezes the banner at its progress, and the time spent hidden does not count towards
    // its length, even ten times that length.
    window->hide();
    EXPECT_FALSE(overlay->controller().isTicking());
    const qreal heldAt = overlay->praise()->progress();
    clock.advance(10 * duration);
    EXPECT_TRUE(overlay->currentEvent());
    EXPECT_EQ(overlay->praise()->progress(), heldAt);
    // An event while hidden waits too.
    service.celebrateMain();
    deliver();
    EXPECT_EQ(overlay->waitingCount(), 1);

    window->show();
    // Showing the window resumes the ticking directly, without a round of the event loop.
    EXPECT_TRUE(overlay->controller().isTicking());
    // What is left is the length minus the quarter already shown: of 2800 ms, 700 ran before
    // hiding, so the banner holds for another 2099 and ends with the 1 ms after that.
    clock.advance(duration - duration / 4 - 1);
    EXPECT_EQ(overlay->waitingCount(), 1);
    clock.advance(1);
    EXPECT_EQ(overlay->waitingCount(), 0);
    // The event that came while the window was hidden now has its turn.
    EXPECT_TRUE(overlay->currentEvent());
}

TEST_F(StepCelebrationOverlayTest, AClosedOverlayStopsAndHearsNothingMore) {
    MovingClock clock;
    build();
    service.celebrateMain();
    service.celebrateMain();
    deliver();
    // One banner is running and one is waiting when the overlay goes. Neither the waiting event
    // nor the one emitted afterwards may play, which leaves the first chime alone. The overlay and
    // button pointers dangle from here on and must not be used.
    delete window;
    // Keeps the fixture's destructor from deleting the window a second time.
    window = nullptr;
    // Longer than any of the motions, so a surviving timer would have fired by now.
    clock.advance(10'000);
    service.celebrateMain();
    deliver();
    clock.advance(10'000);
    EXPECT_EQ(player->played(), QList<QUrl>{kChime});
}

TEST_F(StepCelebrationOverlayTest, ASoundThatCannotPlayIsOnlyLogged) {
    HandClock clock;
    build();
    // The failure is set before the event, because the sound is requested when the banner starts.
    // The banner must appear all the same, and the failure shows up as a log line.
    player->failWith(u"No audio device"_s);
    diag::ScopedCapture log;
    service.emit({CelebrationKind::stepDone, u"celebration.step_done"_s, std::nullopt});
    deliver();
    EXPECT_EQ(shownTitle(), u"Step complete!"_s);
    EXPECT_TRUE(log.contains(u"[SoundService] Error playing star win: "));
}

TEST_F(StepCelebrationOverlayTest, ClicksOnThePraiseReachThePageBelow) {
    HandClock clock;
    build();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    service.celebrateMain();
    deliver();
    CelebrationPraise *praise = overlay->praise();
    ASSERT_TRUE(praise);
    // paintedRect is in the banner's own coordinates and is mapped to the window below. Its centre
    // is a point the banner really paints, so the click lands on the praise and not beside it.
    const QRect painted = praise->paintedRect(praise->progress());
    ASSERT_FALSE(painted.isEmpty());
    const QPoint onPill = praise->mapTo(window, painted.center());
    ASSERT_EQ(window->childAt(onPill), button);

    // The click goes to the native window, so Qt finds the receiving widget itself. A click sent
    // straight to the button would pass even if the overlay swallowed the mouse.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, onPill);
    EXPECT_EQ(clicks, 1);
}

TEST_F(StepCelebrationOverlayTest, TheBannerStandsAtTheTopCentreWithinTheInsets) {
    HandClock clock;
    build();
    service.celebrateMain();
    deliver();
    const CelebrationPraise *praise = overlay->praise();
    // The anchor is a point inside the banner, so its offset is added to the widget's position. In
    // the 800 px wide window it must lie at x = 400.
    const QPoint anchor = praise->pos() + praise->anchorOffset();
    EXPECT_EQ(anchor, QPoint(overlay->width() / 2, CelebrationStyle::kOverlayInsets.top()));

    // A narrow window keeps 16 px free on either side.
    window->resize(200, 600);
    // Lets the layout and the overlay react to the new size before the pill is measured; at most
    // 200 - 2 * 16 = 168 px are left for it.
    QCoreApplication::processEvents();
    EXPECT_LE(praise->pillLayout().size.width(), 200 - 32);
}

struct TitleRow {
    const char *why;
    CelebrationEvent event;
    // False installs no translation table at all, which is a different case from a table that
    // lacks the key.
    bool translations;
    QString title;
};

// The activity is looked up under its own key first, and the result is put into the satellite's
// text: reading becomes "Reading", then "Reading complete!". An activity without an entry leaves
// its key in that place, and with no table the outer key is returned whole. titleFor is static, so
// no overlay is needed.
TEST(StepCelebrationTitle, TranslatesTheKeyWithItsActivityTranslatedFirst) {
    const TitleRow rows[] = {
        {"a lesson step",
         {CelebrationKind::subStep, u"celebration.sub_step.focusDrill_done"_s, {}},
         true,
         u"Focus drill done!"_s},
        {"a satellite names its activity",
         {CelebrationKind::satellite, u"celebration.satellite_done"_s,
          QMap<QString, QString>{{u"type"_s, u"reading"_s}}},
         true,
         u"Reading complete!"_s},
        {"an unknown activity keeps its key",
         {CelebrationKind::satellite, u"celebration.satellite_done"_s,
          QMap<QString, QString>{{u"type"_s, u"juggling"_s}}},
         true,
         u"celebration.activity.juggling complete!"_s},
        {"no table gives the key",
         {CelebrationKind::satellite, u"celebration.satellite_done"_s,
          QMap<QString, QString>{{u"type"_s, u"reading"_s}}},
         false,
         u"celebration.satellite_done"_s},
    };
    for (const TitleRow &row : rows) {
        SCOPED_TRACE(row.why);
        Transloco::setCurrent(row.translations ? AppLocalizations::forLocale(QLocale(u"en_US"_s))
                                               : nullptr);
        EXPECT_EQ(StepCelebrationOverlay::titleFor(row.event), row.title);
    }
    // The table is global, and this test has no fixture to clear it for the tests that follow.
    Transloco::setCurrent(nullptr);
}

}  // namespace
