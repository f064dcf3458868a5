/*
 * Runs the tutor screen's effects and its recap sheet in a real window and checks what they show,
 * when they move and when they come to rest. Two clocks are moved by hand: MovingClock drives the
 * animations, while ManualTime tells XpBubblesOverlay and ScoreCelebration when something arrives,
 * and advancing one leaves the other where it stands. Random choices come from seeded sources, so
 * that a run can be repeated. The recap tests find the sheet's parts by object name, so renaming a
 * part there breaks them here.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "core/random_source.h"
#include "frame/i18n/transloco.h"
#include "roadmap/ui/celebration_praise.h"
#include "roadmap/ui/celebration_praise_controller.h"
#include "support/manual_time.h"
#include "tutor/ui/pulsing_ripple.h"
#include "tutor/ui/score_celebration.h"
#include "tutor/ui/session_recap_sheet.h"
#include "tutor/ui/session_start_notification.h"
#include "tutor/ui/suggestions_overlay.h"
#include "tutor/ui/voice_halo.h"
#include "tutor/ui/xp_bubbles_overlay.h"
#include "tutor/ui/xp_counter.h"
#include "ui/frame_button.h"
#include "ui/glass_container.h"
#include "ui/ui_test_support.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace {

// Every timer under root, of Qt and of the motion clock, that would fire.
int activeTimers(const QObject *root) {
    int active = 0;
    for (const QTimer *timer : root->findChildren<QTimer *>())
        if (timer->isActive()) ++active;
    // Motion::Timer is searched for separately because the motion clock's timers are not found as
    // QTimer. Both searches go down through all descendants, so root may be a single view or the
    // whole window.
    for (const Motion::Timer *timer : root->findChildren<Motion::Timer *>())
        if (timer->isActive()) ++active;
    return active;
}

TutorTip tip(const QString &original, const QString &corrected, const QString &explanation) {
    TutorTip made;
    made.originalSentence = original;
    made.correctedSentence = corrected;
    made.explanation = explanation;
    return made;
}

// Gives each test its own shown window. Views made with new take it as their parent, so it deletes
// them when the fixture goes, after the test's own locals.
class TutorEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests count on this size: the bubbles' starting height is worked out from 860, and the
        // recap sheet's limit from the window's height.
        window.resize(420, 860);
        window.show();
    }
    QWidget window;
};

QStringList labelTexts(const QWidget *root, const QString &name) {
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>(name)) texts.append(label->text());
    return texts;
}

// The halo painted on a transparent image of its view's size at ratio, through a painter
// whose world is turned by transform.
QImage paintedHalo(VoiceHaloPainter &halo, const VoiceHaloPainter::Frame &frame, qreal ratio,
                   const QTransform &transform = {}) {
    // The bleed is added on both sides, so that what is painted beyond the halo's own square still
    // lands in the image.
    const QSize side(VoiceHalo::kSide + 2 * VoiceHalo::kBleed,
                     VoiceHalo::kSide + 2 * VoiceHalo::kBleed);
    // The image is allocated in device pixels, and the ratio set on it lets the painter go on
    // working in logical units. At ratio 2 it has twice as many pixels each way, with the centre
    // at the same logical point.
    QImage image(side * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setWorldTransform(transform);
    halo.paint(painter, QRectF(QPointF(0, 0), side).center(), frame, ratio);
    return image;
}

// The result is the worst single channel of the worst pixel, so one stray pixel counts in full and
// is not averaged away. Both images must have the same size, since the loops run over the bounds
// of a.
int largestChannelDifference(const QImage &a, const QImage &b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

}  // namespace

TEST_F(TutorEffectsTest, RecapShowsItsSectionsByTheRecapsContent) {
    // The expected outcome per recap: the flags say whether a part exists at all, the numbers how
    // many of it there are.
    struct Case {
        const char *name;
        SessionRecap recap;
        const char *titleKey;
        bool xpChip;
        bool exchangesChip;
        int words;
        bool tipCard;
        int mistakes;
        int strengths;
    };
    SessionRecap full;
    full.goalMet = SessionGoalMet::Yes;
    full.totalXp = 12;
    full.meaningfulExchanges = 4;
    full.usedTargetWords = {u"casa"_s, u"perro"_s};
    full.topFocusArea = u"Past tense endings"_s;
    full.tips = {tip(u"Yo es"_s, u"Yo soy"_s, u"ser, first person"_s)};
    full.strengths = {u"Clear greetings"_s, u"Good pace"_s};
    // Partial earns the default title just as No does below; of the goals tried here, Yes alone
    // gives the complete one. With no XP set, the XP chip has to be absent.
    SessionRecap exchangeOnly;
    exchangeOnly.goalMet = SessionGoalMet::Partial;
    exchangeOnly.meaningfulExchanges = 1;
    SessionRecap emptyFocus;
    emptyFocus.goalMet = SessionGoalMet::No;
    // The focus area is set here, but to an empty string, which must count as no focus area: the
    // tip card stays away.
    emptyFocus.topFocusArea = QString();
    emptyFocus.totalXp = 3;
    const Case cases[] = {
        {"everything", full, "tutor.recap.title_complete", true, true, 2, true, 1, 2},
        {"one exchange", exchangeOnly, "tutor.recap.title_default", false, true, 0, false, 0, 0},
        {"empty focus area", emptyFocus, "tutor.recap.title_default", true, false, 0, false, 0, 0},
    };
    for (const Case &c : cases) {
        SessionRecapSheet sheet(c.recap);
        EXPECT_EQ(sheet.findChild<QLabel *>(u"recapTitle"_s)->text(), Transloco::tr(c.titleKey))
            << c.name;
        EXPECT_EQ(sheet.findChild<QWidget *>(u"recapXpChip"_s) != nullptr, c.xpChip) << c.name;
        EXPECT_EQ(sheet.findChild<QWidget *>(u"recapExchangesChip"_s) != nullptr, c.exchangesChip)
            << c.name;
        EXPECT_EQ(sheet.findChildren<QWidget *>(u"recapWordChip"_s).size(), c.words) << c.name;
        EXPECT_EQ(sheet.findChild<QWidget *>(u"recapNewWordsTitle"_s) != nullptr, c.words > 0)
            << c.name;
        EXPECT_EQ(sheet.findChild<QWidget *>(u"recapTip"_s) != nullptr, c.tipCard) << c.name;
        // The mistakes section is always there, with its "none" line when there are none.
        EXPECT_NE(sheet.findChild<QWidget *>(u"recapMistakesTitle"_s), nullptr) << c.name;
        EXPECT_EQ(sheet.findChildren<QWidget *>(u"recapMistakeCard"_s).size(), c.mistakes)
            << c.name;
        EXPECT_EQ(sheet.findChild<QWidget *>(u"recapNoMistakes"_s) != nullptr, c.mistakes == 0)
            << c.name;
        EXPECT_EQ(labelTexts(&sheet, u"recapStrength"_s).size(), c.strengths) << c.name;
        EXPECT_NE(sheet.doneButton(), nullptr) << c.name;
    }
    // The table compared counts; this second sheet checks that the texts themselves arrive, and
    // the strengths in their given order.
    SessionRecapSheet sheet(full);
    EXPECT_EQ(labelTexts(&sheet, u"recapStrength"_s),
              (QStringList{u"Clear greetings"_s, u"Good pace"_s}));
    EXPECT_EQ(labelTexts(&sheet, u"recapTipText"_s), QStringList{u"Past tense endings"_s});
    EXPECT_NE(sheet.findChild<QWidget *>(u"recapIconComplete"_s), nullptr);
}

TEST_F(TutorEffectsTest, MistakeCardsShowOnlyTheirNonEmptyTexts) {
    SessionRecap recap;
    // One tip lacks its original, one lacks everything and one lacks its explanation. The empty
    // tip still takes up a card, so there are three cards and the indexes below match the tips.
    recap.tips = {tip(QString(), u"Fixed"_s, u"Why"_s), tip(QString(), QString(), QString()),
                  tip(u"Wrong"_s, u"Right"_s, QString())};
    SessionRecapSheet sheet(recap);
    const QList<QWidget *> cards = sheet.findChildren<QWidget *>(u"recapMistakeCard"_s);
    ASSERT_EQ(cards.size(), 3);
    const auto texts = [&](int card, const QString &name) { return labelTexts(cards[card], name); };
    EXPECT_TRUE(texts(0, u"recapMistakeOriginal"_s).isEmpty());
    EXPECT_EQ(texts(0, u"recapMistakeCorrected"_s), QStringList{u"Fixed"_s});
    EXPECT_EQ(texts(0, u"recapMistakeExplanation"_s), QStringList{u"Why"_s});
    EXPECT_TRUE(cards[1]->findChildren<QLabel *>().isEmpty()) << "an empty card";
    const QList<QLabel *> struck = cards[2]->findChildren<QLabel *>(u"recapMistakeOriginal"_s);
    ASSERT_EQ(struck.size(), 1);
    // The wrong sentence is struck out by the label's font, not by markup in its text, so the font
    // is what has to be asked.
    EXPECT_TRUE(struck[0]->font().strikeOut());
    EXPECT_TRUE(texts(2, u"recapMistakeExplanation"_s).isEmpty());
}

TEST_F(TutorEffectsTest, RecapSheetClosesOnlyByItsButtonAndStaysWithinItsShareOfTheHeight) {
    SessionRecap recap;
    recap.meaningfulExchanges = 3;
    // Twenty long tips are more than the height limit can hold, which forces the middle part to
    // scroll. With a few short ones the checks on height and scrolling would prove nothing.
    for (int i = 0; i < 20; ++i)
        recap.tips.append(tip(u"Original %1"_s.arg(i), u"Corrected %1"_s.arg(i),
                              u"A longer explanation of what went wrong the %1th time"_s.arg(i)));
    int closed = 0;
    WindowOverlay *overlay = showSessionRecapSheet(&window, recap, [&] { ++closed; });
    auto *sheet = overlay->findChild<SessionRecapSheet *>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }));
    // Handles the events still waiting after the sheet appears, so that the geometry read below is
    // settled.
    QApplication::processEvents();

    // 82% of 860 is 705.2; the extra 1 allows for rounding to whole pixels.
    EXPECT_LE(overlay->panel()->cardRect().height(), window.height() * 0.82 + 1);
    EXPECT_GT(sheet->middle()->verticalScrollBar()->maximum(), 0) << "twenty tips scroll";
    const QRect done = sheet->doneButton()->geometry();
    EXPECT_TRUE(sheet->rect().contains(done)) << "the done button stays in view";

    // The point (5, 5) lies near the window's corner, outside the card, so this is a tap on the
    // overlay's surroundings.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(overlay, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(overlay->isClosing()) << "neither a tap outside nor Escape closes it";
    EXPECT_EQ(closed, 0);

    // The overlay deletes itself some time after the click, so a plain pointer would dangle. The
    // QPointer turns null at that moment, which is what the wait looks for before the callback is
    // counted.
    QPointer<WindowOverlay> watch(overlay);
    sheet->doneButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }));
    EXPECT_EQ(closed, 1);
}

TEST_F(TutorEffectsTest, RecapSheetReportsItsClosingWhenItsViewGoes) {
    // The sheet is opened for a child of the window, so that this view can be deleted while the
    // window lives on.
    auto *context = new QWidget(&window);
    context->show();
    SessionRecap recap;
    recap.meaningfulExchanges = 1;
    int closed = 0;
    showSessionRecapSheet(context, recap, [&] { ++closed; });
    delete context;
    // The callback need not have run by the time delete returns, so the test lets events run until
    // it has. A caller that waits for the recap to close is thus told even when its view is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed == 1; }));
}

TEST_F(TutorEffectsTest, SuggestionBubblesLetEveryClickThroughAndRestWhenFaded) {
    MovingClock moving;
    auto *beneath = new QPushButton(u"beneath"_s, &window);
    // The button fills the window and is created before the overlay, so it lies beneath it
    // wherever a bubble may float.
    beneath->setGeometry(0, 0, 420, 860);
    beneath->show();
    int clicks = 0;
    QObject::connect(beneath, &QPushButton::clicked, [&] { ++clicks; });
    SeededRandomSource random(7);
    auto *overlay = new SuggestionsOverlay(random, &window);
    overlay->setGeometry(window.rect());
    overlay->show();
    overlay->setInputs({u"Hola"_s, u"¿Qué tal?"_s}, true, 206, 300);
    ASSERT_EQ(overlay->bubbleCount(), 2);
    EXPECT_TRUE(overlay->isTicking());
    // Part of the way into the fade-in, the first bubble is visible and its size is known. Both
    // are needed before its drawn rectangle can serve as a target for the click.
    moving.clock.advance(milliseconds(600));
    const SuggestionBubble &first = overlay->field().bubbles()[0];
    ASSERT_GT(first.opacity, 0);
    ASSERT_TRUE(first.size) << "measured";

    // Through the window, so that the click goes to whatever lies under the point.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      overlay->drawnRect(first).center().toPoint());
    EXPECT_EQ(clicks, 1) << "the control beneath the bubble took the click";

    // Passing equal inputs again must not restart the bubbles: had the set been rebuilt, the age
    // would have gone back to its start.
    overlay->setInputs({u"Hola"_s, u"¿Qué tal?"_s}, true, 206, 300);
    EXPECT_EQ(overlay->field().bubbles()[0].age, first.age) << "the same list keeps its set";

    // Switching the visibility off fades the bubbles before they are removed. After 500 ms the set
    // is empty, and the overlay has to have stopped its ticking as well.
    overlay->setInputs({u"Hola"_s, u"¿Qué tal?"_s}, false, 206, 300);
    moving.clock.advance(milliseconds(500));
    EXPECT_EQ(overlay->bubbleCount(), 0);
    EXPECT_FALSE(overlay->isTicking());
    EXPECT_EQ(activeTimers(overlay), 0);
}

TEST_F(TutorEffectsTest, AtRestNoEffectRunsATimerOrPaints) {
    MovingClock moving;
    ManualTime time;
    SeededRandomSource random(3);
    auto *halo = new VoiceHalo(&window);
    auto *ripple = new PulsingRipple(&window);
    auto *suggestions = new SuggestionsOverlay(random, &window);
    auto *xp = new XpBubblesOverlay(time, random, &window);
    auto *celebration = new ScoreCelebration(time, random, &window);
    auto *counter = new XpCounter(&window);
    auto *start = new SessionStartNotification(&window);
    for (QWidget *view : std::initializer_list<QWidget *>{suggestions, xp, start, celebration})
        view->setGeometry(window.rect());
    // The views were added to a window already on show, and Qt leaves such children hidden until
    // they are shown themselves.
    for (QWidget *view : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) view->show();
    halo->setActivity(true, false);
    ripple->setListening(true);
    suggestions->setInputs({}, false, 206, 300);
    counter->setTotalXp(0);
    QApplication::processEvents();

    // Awake: loudness, a grant, a praise, the start card.
    halo->addAmplitude(0.3);
    ripple->addAmplitude(0.3);
    xp->addXp(5);
    celebration->receive({u"Great!"_s, {}});
    start->setShowing(true);
    EXPECT_TRUE(halo->isTicking());
    EXPECT_TRUE(ripple->isTicking());
    EXPECT_TRUE(xp->isTicking());
    EXPECT_TRUE(celebration->controller().isTicking());
    EXPECT_TRUE(start->isAnimating());

    // Quiet values bring the loudness to rest; the grant, the praise and the card run out.
    for (int i = 0; i < 30; ++i) {
        halo->addAmplitude(0);
        ripple->addAmplitude(0);
        moving.clock.advance(milliseconds(120));
    }
    // The start card stays up until it is told to go, so it gets its own second to slide out.
    start->setShowing(false);
    moving.clock.advance(milliseconds(1000));
    EXPECT_FALSE(halo->isTicking());
    EXPECT_FALSE(ripple->isTicking());
    EXPECT_FALSE(xp->isTicking());
    EXPECT_EQ(xp->bubbleCount(), 0);
    EXPECT_FALSE(celebration->controller().isTicking());
    EXPECT_FALSE(start->isAnimating());
    EXPECT_FALSE(counter->isAnimating());
    EXPECT_FALSE(suggestions->isTicking());
    // Covers every view in the window at once, including a timer that an isTicking() might fail to
    // report.
    EXPECT_EQ(activeTimers(&window), 0);

    QApplication::processEvents();
    // The counters are put in place after the pending events are handled, so that a repaint left
    // over from the animations is not counted against the five seconds at rest.
    PaintCounter paints(halo);
    PaintCounter ripplePaints(ripple);
    moving.clock.advance(milliseconds(5000));
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(ripplePaints.count, 0);
}

TEST_F(TutorEffectsTest, TheHaloHoldsStillWhenTheLoudnessStopsComingAndAfterAnHour) {
    MovingClock moving;
    auto *halo = new VoiceHalo(&window);
    halo->show();
    // One value of 1 brings the level to 0.5, not straight to 1. The ticking then ends with no
    // further value, and the level is not drawn down to zero.
    halo->addAmplitude(1);
    ASSERT_TRUE(halo->isTicking());
    moving.clock.advance(milliseconds(1500));
    EXPECT_FALSE(halo->isTicking()) << "a stream gone quiet for a second";
    EXPECT_DOUBLE_EQ(halo->level(), 0.5) << "the loudness stays as the values left it";

    // Each value wakes the halo for another second, so 3601 rounds carry its time past one hour.
    // It has to stand at exactly 3600 and stop, even though loud values are still coming in.
    for (int second = 0; second < 3601; ++second) {
        halo->addAmplitude(1);
        moving.clock.advance(milliseconds(1000));
    }
    EXPECT_DOUBLE_EQ(halo->time(), 3600);
    EXPECT_FALSE(halo->isTicking()) << "the clock stops at its end";
}

TEST(VoiceHaloPainterTest, KeepsItsPictureUntilTheFrameOrThePixelRatioChanges) {
    VoiceHaloPainter halo;
    const VoiceHaloPainter::Frame frame{1.5, 0.4, true, false};
    const QImage first = paintedHalo(halo, frame, 1);
    // A QImage's cache key changes when its pixels are drawn on or replaced, so an equal key shows
    // that the kept picture was reused. Comparing the painted images alone could not tell this
    // from an identical redraw.
    const qint64 kept = halo.keptImage().cacheKey();
    EXPECT_EQ(paintedHalo(halo, frame, 1), first) << "the same frame puts the same picture up";
    EXPECT_EQ(halo.keptImage().cacheKey(), kept) << "without drawing it again";

    VoiceHaloPainter::Frame later = frame;
    // One sixtieth of a second, a single frame at 60 Hz, is enough to make the kept picture out of
    // date.
    later.time += 1.0 / 60;
    EXPECT_NE(paintedHalo(halo, later, 1), first);
    EXPECT_NE(halo.keptImage().cacheKey(), kept) << "a new time draws the rings afresh";

    const qint64 laterKept = halo.keptImage().cacheKey();
    // The frame is unchanged, so the ratio alone must cause the new drawing. A picture kept at
    // ratio 1 would look blurred on a screen of ratio 2.
    paintedHalo(halo, later, 2);
    EXPECT_NE(halo.keptImage().cacheKey(), laterKept) << "another screen draws afresh";
    EXPECT_EQ(halo.keptImage().devicePixelRatio(), 2);
}

TEST(VoiceHaloPainterTest, TheUnscaledDrawLandsWhereAScaledDrawWould) {
    // A world scaled by a hair takes the resampling draw; the plain one copies pixels.
    const QTransform hair = QTransform::fromScale(1.0001, 1.0001);
    // The ratio 1.5 matters most for placement, since logical positions can then fall between
    // device pixels.
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        for (const VoiceHaloPainter::Frame &frame :
             {VoiceHaloPainter::Frame{0, 0, false, false},
              VoiceHaloPainter::Frame{2.25, 0.8, true, false}}) {
            // Two painters are used so that neither can put up a picture kept by the other.
            VoiceHaloPainter copied;
            VoiceHaloPainter scaled;
            // A small difference, 6 of 255 per channel, is allowed for the resampling and the
            // slight scale. A picture shifted by a whole pixel should differ by more along the
            // edges of the rings.
            EXPECT_LE(largestChannelDifference(paintedHalo(copied, frame, ratio),
                                               paintedHalo(scaled, frame, ratio, hair)),
                      6)
                << "ratio " << ratio << ", time " << frame.time;
        }
    }
}

TEST_F(TutorEffectsTest, ThePraiseIgnoresTheSameTextWithinFiveSeconds) {
    ManualTime time;
    SeededRandomSource random(11);
    auto *celebration = new ScoreCelebration(time, random, &window);
    celebration->setGeometry(0, 80, 420, 200);
    celebration->show();
    celebration->receive({u"Great!"_s, {}});
    CelebrationPraise *first = celebration->banner();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->title(), u"Great!"_s);
    const CelebrationPraiseDecoration firstLook = first->decoration();

    // The repeat at 4900 ms is dropped and does not restart the wait: 100 ms later, exactly five
    // seconds after the first praise, the same text is accepted.
    time.advance(milliseconds(4900));
    celebration->receive({u"Great!"_s, {}});
    EXPECT_EQ(celebration->banner(), first) << "the banner on show carries on";

    time.advance(milliseconds(100));
    celebration->receive({u"Great!"_s, {}});
    ASSERT_NE(celebration->banner(), nullptr);
    // A new praise must not look like the one before it, so its decoration is compared with the
    // last one shown.
    EXPECT_NE(celebration->banner()->decoration(), firstLook);
    const CelebrationPraiseDecoration second = celebration->banner()->decoration();
    // A different text does not have to wait: it replaces the banner at once, with no time passing
    // in between.
    celebration->receive({u"Nice"_s, {}});
    EXPECT_EQ(celebration->banner()->title(), u"Nice"_s);
    EXPECT_NE(celebration->banner()->decoration(), second);
    EXPECT_EQ(celebration->controller().duration(),
              ScoreCelebration::durationOf(celebration->banner()->decoration().animation));
}

TEST_F(TutorEffectsTest, XpBubblesStartByTheirSpacingAndLeaveAfterThreeSeconds) {
    MovingClock moving;
    ManualTime time;
    SeededRandomSource random(5);
    auto *overlay = new XpBubblesOverlay(time, random, &window);
    overlay->setGeometry(window.rect());
    overlay->show();
    // The grants come at 0, 200 and 450 ms. The first starts at 860 × 0.6 = 516, the other two at
    // 516 − 80 = 436, so the shift does not add up from bubble to bubble.
    overlay->addXp(5);
    time.advance(milliseconds(200));
    overlay->addXp(3);
    time.advance(milliseconds(250));
    overlay->addXp(2);
    ASSERT_EQ(overlay->bubbleCount(), 3);
    const double base = 860 * 0.6;
    EXPECT_DOUBLE_EQ(overlay->bubbles()[0].start.y(), base);
    EXPECT_DOUBLE_EQ(overlay->bubbles()[1].start.y(), base - 80);
    EXPECT_DOUBLE_EQ(overlay->bubbles()[2].start.y(), base - 80);
    EXPECT_NE(overlay->bubbles()[0].id, overlay->bubbles()[1].id);

    moving.clock.advance(milliseconds(1500));
    const QRectF midway = overlay->bubbleRect(overlay->bubbles()[0]);
    // After 1500 ms, half of its life, the bubble's top edge should be at 516 − 300 = 216, and its
    // centre half its height below that. The further 1600 ms take it past three seconds.
    EXPECT_NEAR(midway.center().y(), base - 300 + midway.height() / 2, 1) << "risen 300 px";
    moving.clock.advance(milliseconds(1600));
    EXPECT_EQ(overlay->bubbleCount(), 0);
    EXPECT_FALSE(overlay->isTicking());
}

TEST_F(TutorEffectsTest, TheCounterAnimatesOnlyWhenTheTotalChanges) {
    MovingClock moving;
    auto *counter = new XpCounter(&window);
    counter->show();
    // Setting the total to 0 at the start is no change and must not animate, so a session opens
    // with the counter still.
    counter->setTotalXp(0);
    EXPECT_FALSE(counter->isAnimating());
    counter->setTotalXp(12);
    EXPECT_TRUE(counter->isAnimating());
    // The text shows the new total at once, while the animation is still running.
    EXPECT_EQ(counter->text(), u"12 XP"_s);
    moving.clock.advance(milliseconds(320));
    EXPECT_FALSE(counter->isAnimating());
    counter->setTotalXp(12);
    EXPECT_FALSE(counter->isAnimating());
}

TEST_F(TutorEffectsTest, TheStartCardReversesFromWhereItStands) {
    MovingClock moving;
    auto *card = new SessionStartNotification(&window);
    card->setGeometry(window.rect());
    card->setMessage(u"Starting…"_s);
    card->show();
    EXPECT_TRUE(card->cardRect().isEmpty());
    card->setShowing(true);
    moving.clock.advance(milliseconds(300));
    // Caught between 0.3 and 0.7, the card is clearly under way, so a jump to either end on
    // turning round would show in the next check.
    const qreal midway = card->progress();
    ASSERT_GT(midway, 0.3);
    ASSERT_LT(midway, 0.7);
    card->setShowing(false);
    EXPECT_DOUBLE_EQ(card->progress(), midway) << "no jump when it turns";
    // Checked in two steps: after 150 ms the card is on its way back but not yet there, and after
    // 400 ms more it is at rest.
    moving.clock.advance(milliseconds(150));
    EXPECT_LT(card->progress(), midway);
    EXPECT_GT(card->progress(), 0);
    moving.clock.advance(milliseconds(400));
    EXPECT_DOUBLE_EQ(card->progress(), 0);
    EXPECT_FALSE(card->isAnimating());
    // A card at progress 0 has an empty rectangle, the same as before it was first shown.
    EXPECT_TRUE(card->cardRect().isEmpty());

    card->setShowing(true);
    moving.clock.advance(milliseconds(700));
    EXPECT_DOUBLE_EQ(card->progress(), 1);
    EXPECT_DOUBLE_EQ(card->cardRect().top(), SessionStartNotification::kCardTop);
}
