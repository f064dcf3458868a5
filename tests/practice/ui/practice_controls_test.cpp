#include "practice/ui/practice_controls.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "core/diagnostics.h"
#include "practice/ui/flying_animation_overlay.h"
#include "ui/motion.h"
#include "ui/style/vamu_colors.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

TEST(PracticeWordDisplayTest, AHiddenWordKeepsABoxForItsLength) {
    EXPECT_EQ(PracticeWordDisplay::hiddenBox(u"casa"_s), QSize(48, 22));
    PracticeWordDisplay hidden(u"casa"_s, PracticeWordState::initial, true, false);
    EXPECT_EQ(hidden.sizeHint(), QSize(56, 38));
    PracticeWordDisplay shown(u"casa"_s, PracticeWordState::initial, false, false);
    EXPECT_NE(shown.sizeHint(), hidden.sizeHint());
    EXPECT_EQ(shown.accessibleName(), u"casa"_s);
}

TEST(PulseRippleButtonTest, TheGlyphFollowsTheAttempt) {
    using Glyph = PulseRippleButton::Glyph;
    struct Row {
        const char *why;
        bool recording;
        bool processing;
        std::optional<PulseButtonResult> result;
        Glyph glyph;
        bool ripple;
    };
    const Row rows[] = {
        {"idle", false, false, std::nullopt, Glyph::mic, false},
        {"recording ripples", true, false, std::nullopt, Glyph::stop, true},
        {"processing", false, true, std::nullopt, Glyph::processing, false},
        {"a result wins over recording, without ripple", true, false, PulseButtonResult::success,
         Glyph::success, false},
        {"retry", false, false, PulseButtonResult::retry, Glyph::retry, false},
        {"processing wins over a result", false, true, PulseButtonResult::retry, Glyph::processing,
         false},
    };
    PulseRippleButton button;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        button.setLook(row.recording, row.processing, row.result);
        EXPECT_EQ(button.glyph(), row.glyph);
        EXPECT_EQ(button.isRippling(), row.ripple);
    }
}

// Real motion on a hand-moved clock for one test.
struct MovingMotion {
    MovingMotion() {
        Motion::setClockForTesting(&clock);
        Motion::setReduced(false);
    }
    ~MovingMotion() {
        Motion::setReduced(true);
        Motion::setClockForTesting(nullptr);
    }
    Motion::ManualClock clock;
};

TEST(PracticeWordDisplayTest, ASpokenWordTurnsGreenOver300Ms) {
    MovingMotion motion;
    const QColor ink(0x1B, 0x22, 0x38);
    const QColor green(0x10, 0xB9, 0x81);
    PracticeWordDisplay word(u"casa"_s, PracticeWordState::initial, false, false);
    EXPECT_EQ(word.colour(), ink);
    word.setState(PracticeWordState::spoken);
    EXPECT_EQ(word.colour(), ink);
    motion.clock.advance(150ms);
    EXPECT_EQ(word.colour(), lerpColor(ink, green, 0.5));
    motion.clock.advance(150ms);
    EXPECT_EQ(word.colour(), green);
    // Back again, from where it is.
    word.setState(PracticeWordState::initial);
    motion.clock.advance(300ms);
    EXPECT_EQ(word.colour(), ink);
}

TEST(PulseRippleButtonTest, TheGlyphCrossFadesOver200MsAndTheFillOver250Ms) {
    MovingMotion motion;
    using Glyph = PulseRippleButton::Glyph;
    PulseRippleButton button;
    EXPECT_EQ(button.glyphShown(), 1.0);
    button.setLook(false, false, PulseButtonResult::success);
    EXPECT_EQ(button.glyph(), Glyph::success);
    EXPECT_EQ(button.glyphShown(), 0.0);
    EXPECT_EQ(button.fill(), QColor(0xEF, 0x44, 0x44));
    motion.clock.advance(100ms);
    EXPECT_NEAR(button.glyphShown(), 0.5, 0.001);
    motion.clock.advance(25ms);
    EXPECT_EQ(button.fill(), lerpColor(QColor(0xEF, 0x44, 0x44), QColor(0x10, 0xB9, 0x81), 0.5));
    motion.clock.advance(75ms);
    EXPECT_EQ(button.glyphShown(), 1.0);
    motion.clock.advance(50ms);
    EXPECT_EQ(button.fill(), QColor(0x10, 0xB9, 0x81));
    // The same look again starts nothing.
    button.setLook(false, false, PulseButtonResult::success);
    EXPECT_EQ(button.glyphShown(), 1.0);
}

TEST(PracticePhaseHeaderTest, SixStarsWithTheEarnedOnesLit) {
    PracticePhaseHeader header(false);
    header.setValues(MasteryPhase::fade, 3, 6, 120, 2);
    EXPECT_EQ(header.litStars(), 3);
    EXPECT_EQ(header.starsText(), u"3/6"_s);
    EXPECT_EQ(header.xpChip()->text(), u"+120 XP"_s);
    EXPECT_EQ(header.phaseText(), u"PRACTICE.PHASE_HEADER.FADE"_s.toUpper())
        << "no table in force: the key, upper-cased";
}

TEST(DrillProgressBarTest, PillsJumpOnlyWithATapAction) {
    QList<int> tapped;
    DrillProgressBar bar(false, [&](int index) { tapped.append(index); });
    bar.resize(300, 20);
    bar.setValues(4, 1, {1, 2});
    ASSERT_EQ(bar.pills().size(), 4);
    bar.show();
    QTest::mouseClick(bar.pills()[2], Qt::LeftButton);
    EXPECT_EQ(tapped, QList<int>{2});
    EXPECT_EQ(bar.pills()[0]->focusPolicy(), Qt::StrongFocus);
    bar.setValues(2, 0, {});
    EXPECT_EQ(bar.pills().size(), 2);

    DrillProgressBar display(false, {});
    display.setValues(3, 0, {});
    for (QAbstractButton *pill : display.pills()) {
        EXPECT_FALSE(pill->isEnabled());
        EXPECT_EQ(pill->focusPolicy(), Qt::NoFocus);
    }
}

TEST(DrillProgressBarTest, APillMovesToItsNewLookOver180Ms) {
    DrillProgressBar bar(false, {});
    bar.setValues(3, 0, {});
    const DrillProgressBar::PillLook current = bar.lookOf(0);
    const DrillProgressBar::PillLook waiting = bar.lookOf(1);
    EXPECT_EQ(current.fill, QColor(0x4F, 0x46, 0xE5)) << "a new pill starts in its look";
    MovingMotion motion;
    bar.setValues(3, 1, {0});
    const QColor green(0x10, 0xB9, 0x81);
    EXPECT_EQ(bar.lookOf(0).fill, current.fill);
    EXPECT_EQ(bar.lookOf(1).fill, waiting.fill);
    motion.clock.advance(90ms);
    EXPECT_EQ(bar.lookOf(0).fill, lerpColor(current.fill, green, 0.5));
    EXPECT_EQ(bar.lookOf(1).border, lerpColor(waiting.border, current.border, 0.5));
    EXPECT_DOUBLE_EQ(bar.lookOf(1).borderWidth, 1.1);
    motion.clock.advance(90ms);
    EXPECT_EQ(bar.lookOf(0).fill, green);
    EXPECT_EQ(bar.lookOf(0).glow.alpha(), 0) << "the glow goes with the current place";
    EXPECT_EQ(bar.lookOf(1).fill, current.fill);
    EXPECT_EQ(bar.lookOf(1).glow, current.glow);
}

TEST(DrillNavIconTest, WithoutAnActionItIsInactive) {
    int pressed = 0;
    DrillNavIcon next(
        Icon::chevronRight, [&] { ++pressed; }, u"Next sentence"_s, false);
    DrillNavIcon previous(Icon::chevronLeft, {}, u"Back"_s, false);
    EXPECT_TRUE(next.isEnabled());
    EXPECT_FALSE(previous.isEnabled());
    EXPECT_EQ(next.accessibleName(), u"Next sentence"_s);
    next.show();
    QTest::keyClick(&next, Qt::Key_Space);
    EXPECT_EQ(pressed, 1);
}

struct FlightFixture : ::testing::Test {
    FlightFixture() {
        window.resize(400, 400);
        from = new QWidget(&window);
        from->setGeometry(10, 10, 20, 20);
        to = new QWidget(&window);
        to->setGeometry(300, 300, 20, 20);
        window.show();
    }
    QWidget window;
    QWidget *from;
    QWidget *to;
};

TEST_F(FlightFixture, AControlNotOnScreenEndsTheFlightAtOnce) {
    diag::ScopedCapture log;
    to->hide();
    int done = 0;
    FlyingAnimationOverlay::show(from, 3, from, to, Icon::star, [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(FlyingAnimationOverlay::flyingOn(&window).isEmpty());
    EXPECT_TRUE(log.contains(u"FlyingAnimationOverlay: Keys not found"));
}

TEST_F(FlightFixture, ThreeStarsFlyForElevenHundredMilliseconds) {
    Motion::ManualClock clock;
    Motion::setClockForTesting(&clock);
    Motion::setReduced(false);
    int done = 0;
    FlyingAnimationOverlay::show(from, 3, from, to, Icon::star, [&] { ++done; });
    const QList<FlyingAnimationOverlay *> flying = FlyingAnimationOverlay::flyingOn(&window);
    ASSERT_EQ(flying.size(), 1);
    const QList<FlyingItem> &items = flying.first()->items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[2].delay, 200ms);
    EXPECT_EQ(items[0].start, QPointF(20, 20));
    EXPECT_EQ(items[0].end, QPointF(310, 310));
    EXPECT_TRUE(flying.first()->testAttribute(Qt::WA_TransparentForMouseEvents));
    clock.advance(1090ms);
    EXPECT_EQ(done, 0);
    clock.advance(20ms);
    EXPECT_EQ(done, 1);
    Motion::setReduced(true);
    Motion::setClockForTesting(nullptr);
}

}  // namespace
