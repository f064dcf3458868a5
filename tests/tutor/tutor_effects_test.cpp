/*
 * Checks the motion, timing and drawing figures of the tutor's visual effects against values
 * worked out by hand. Table-driven tests feed their cases to static figure functions or to freshly
 * built objects, so no state leaks from one case into the next. Time comes in as plain seconds or
 * as a DateTime and chance comes in through ScriptedRandom, which makes the results repeatable.
 * The bubble tests start with the single physics steps and then cover the field that combines
 * them, where the order is show or update, restartClock, then tick with rising times.
 */
#include <gtest/gtest.h>

#include <QtMath>
#include <deque>

#include "core/random_source.h"
#include "tutor/tutor_effects_bubbles.h"
#include "tutor/tutor_effects_celebrations.h"
#include "tutor/tutor_effects_halo.h"

using namespace Qt::StringLiterals;

namespace {

// Hands out the given reals in turn (then the last one again) and always the first index, so
// a test can work out every position by hand.
class ScriptedRandom final : public RandomSource {
public:
    // Pass at least one value: nextDouble reads the front of the queue without checking that there
    // is one.
    explicit ScriptedRandom(std::deque<double> values) : _values(std::move(values)) {}
    // Index 0 is valid for any non-zero bound, and ignoring the bound makes a shuffle or pick
    // built on this source come out the same in each run.
    std::uint32_t nextInt(std::uint32_t) override { return 0; }
    double nextDouble() override {
        const double value = _values.front();
        // Keeping the last value means the queue never runs dry, so {0.5} acts as a constant
        // source however many draws the code under test makes.
        if (_values.size() > 1) _values.pop_front();
        return value;
    }

private:
    std::deque<double> _values;
};

// The size stays unset, so the positions expected below rest on the fallback box of 230 by 52
// pixels. With a delay of 0 the bubble counts as started even at age 0.
SuggestionBubble bubbleAt(QPointF position, QPointF velocity = {}, double delay = 0) {
    SuggestionBubble bubble;
    bubble.text = u"hi"_s;
    bubble.position = position;
    bubble.velocity = velocity;
    bubble.delay = delay;
    return bubble;
}

// Absolute slack for results that reach the same number by a different order of floating-point
// operations.
constexpr double kTolerance = 1e-6;

// Compares the coordinates separately, so a failure shows which axis is off; the label tells which
// table case was running.
void expectPoint(QPointF actual, QPointF expected, const char *what) {
    EXPECT_NEAR(actual.x(), expected.x(), kTolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), kTolerance) << what;
}

}  // namespace

// Order matters in the expected velocities: the upward pull is added before damping, the sideways
// wobble after it. In the second case x is 12 damped by 1 − 0.8/30, plus an undamped 30 × 1/30 =
// 1.
TEST(SuggestionPhysicsTest, IntegrateDampsPullsUpAndWobbles) {
    struct Case {
        const char *name;
        QPointF velocity;
        double age;
        double phase;
        double wobble;
        double dt;
        QPointF expectedVelocity;
    };
    const Case cases[] = {
        // damp 0.92; no wobble at phase 0, age 0; the pull of 18 px/s² is damped too.
        {"a tenth of a second", {0, -10}, 0, 0, 20, 0.1, {0, (-10 - 1.8) * 0.92}},
        {"a full wobble at a capped step",
         {12, -20},
         0,
         M_PI / 2,
         30,
         1.0 / 30,
         {12 * (1 - 0.8 / 30) + 30.0 / 30, (-20 - 18.0 / 30) * (1 - 0.8 / 30)}},
        // The wobble follows the bubble's age: sin(1 × 1.5 + 0) × 25 × 0.05.
        {"the wobble at an age", {0, 0}, 1, 0, 25, 0.05, {std::sin(1.5) * 25 * 0.05, -0.9 * 0.96}},
        // A step long enough makes the damping factor clamp at 0.
        {"damping clamps at zero", {50, -50}, 0, 0, 20, 2, {0, 0}},
    };
    for (const Case &c : cases) {
        SuggestionBubble bubble = bubbleAt({100, 200}, c.velocity);
        bubble.age = c.age;
        bubble.phase = c.phase;
        bubble.wobble = c.wobble;
        SuggestionPhysics::integrate(bubble, c.dt);
        expectPoint(bubble.velocity, c.expectedVelocity, c.name);
        // The position advances with the new velocity, not the one the bubble had before the step.
        // Swapping the two updates would fail here although the velocity check still passed.
        expectPoint(bubble.position, QPointF(100, 200) + c.expectedVelocity * c.dt, c.name);
    }
}

// At rest v = (v − 18 dt)(1 − 0.8 dt), which solves to −22.5 × (1 − 0.8 dt), about −22.2 at 60
// frames a second. After 600 frames roughly 0.007 of the gap is left, so the tolerance of 0.01 is
// close to the limit and fewer frames would fail.
TEST(SuggestionPhysicsTest, AFreeBubbleSettlesAtAboutTwentyTwoPixelsASecondUpwards) {
    SuggestionBubble bubble = bubbleAt({0, 0});
    for (int frame = 0; frame < 600; ++frame) SuggestionPhysics::integrate(bubble, 1.0 / 60);
    EXPECT_NEAR(bubble.velocity.y(), -22.5 * (1 - 0.8 / 60), 0.01);
}

// Each bubble moves by half the overlap, on the axis where the overlap is smaller. The velocity
// components on that axis are swapped and scaled by 0.7, while the other axis keeps its speed. In
// "stacked" the overlap of 16 gives 8 pixels each, and A takes −20 × 0.7 = −14 upwards.
TEST(SuggestionPhysicsTest, CollisionsSeparateAlongTheSmallerOverlapAndTradeDampedVelocities) {
    struct Case {
        const char *name;
        SuggestionBubble a;
        SuggestionBubble b;
        QPointF expectedA;
        QPointF expectedB;
        QPointF expectedVelocityA;
        QPointF expectedVelocityB;
    };
    const Case cases[] = {
        // Boxes widened by 6: A [−6, 236], B [234, 476] overlap by 2 sideways, 76 vertically.
        {"side by side",
         bubbleAt({0, 0}, {10, -5}),
         bubbleAt({240, 0}, {-4, -8}),
         {-1, 0},
         {241, 0},
         {-4 * 0.7, -5},
         {10 * 0.7, -8}},
        // Heights widened by 12: A [−12, 64], B [48, 124] overlap by 16 vertically.
        {"stacked",
         bubbleAt({0, 0}, {1, -10}),
         bubbleAt({10, 60}, {2, -20}),
         {0, -8},
         {10, 68},
         {1, -20 * 0.7},
         {2, -10 * 0.7}},
        // Equal centres push A down (the x overlap, 242, is the larger).
        {"a tie",
         bubbleAt({0, 0}, {0, -10}),
         bubbleAt({0, 0}, {0, -20}),
         {0, 38},
         {0, -38},
         {0, -14},
         {0, -7}},
        // Edges that touch do not collide.
        {"touching",
         bubbleAt({0, 0}, {3, 3}),
         bubbleAt({242, 0}, {4, 4}),
         {0, 0},
         {242, 0},
         {3, 3},
         {4, 4}},
        // A bubble still within its delay takes no part.
        {"not started",
         bubbleAt({0, 0}, {3, 3}),
         bubbleAt({0, 0}, {4, 4}, 0.5),
         {0, 0},
         {0, 0},
         {3, 3},
         {4, 4}},
    };
    for (const Case &c : cases) {
        // The list holds copies, so the table entries stay untouched while resolveCollisions
        // changes the bubbles in place.
        QList<SuggestionBubble> bubbles{c.a, c.b};
        SuggestionPhysics::resolveCollisions(bubbles);
        expectPoint(bubbles[0].position, c.expectedA, c.name);
        expectPoint(bubbles[1].position, c.expectedB, c.name);
        expectPoint(bubbles[0].velocity, c.expectedVelocityA, c.name);
        expectPoint(bubbles[1].velocity, c.expectedVelocityB, c.name);
    }
}

TEST(SuggestionPhysicsTest, MeasuredSizesDecideCollisions) {
    SuggestionBubble a = bubbleAt({0, 0});
    SuggestionBubble b = bubbleAt({130, 0});
    // Both sizes are set because the horizontal gap depends on the width of the left bubble; with
    // the fallback width the boxes would overlap by 112 sideways and 76 vertically, and both
    // bubbles would move.
    a.size = QSizeF(100, 40);
    b.size = QSizeF(100, 40);
    QList<SuggestionBubble> bubbles{a, b};
    SuggestionPhysics::resolveCollisions(bubbles);
    // [−6, 106] and [124, 236] are apart at the measured width, though 230 would overlap.
    expectPoint(bubbles[0].position, {0, 0}, "measured");
    expectPoint(bubbles[1].position, {130, 0}, "measured");
}

// With the 230 by 52 box, x is kept from 8 to 400 − 230 − 8 = 162 and y from 150 to 800 − 200 − 52
// = 548. Hitting a side reverses vx and halves it (−10 becomes 5); hitting the top or bottom
// reverses vy and keeps 0.4 of it (−20 becomes 8).
TEST(SuggestionPhysicsTest, BoundsPutBubblesBackWithTheBounceOfTheirSide) {
    struct Case {
        const char *name;
        QSizeF window;
        QPointF position;
        QPointF velocity;
        QPointF expectedPosition;
        QPointF expectedVelocity;
    };
    // topLimit 150 and bottomInset 200 throughout.
    const Case cases[] = {
        {"inside", {400, 800}, {100, 300}, {5, -5}, {100, 300}, {5, -5}},
        {"left", {400, 800}, {2, 300}, {-10, -5}, {8, 300}, {5, -5}},
        {"right", {400, 800}, {170, 300}, {10, -5}, {162, 300}, {-5, -5}},
        {"top", {400, 800}, {100, 100}, {0, -20}, {100, 150}, {0, 8}},
        {"bottom", {400, 800}, {100, 600}, {0, 20}, {100, 548}, {0, -8}},
        // Short window: the top bound drops to 400 − 200 − 120 = 80.
        {"short window top", {400, 400}, {100, 50}, {0, -20}, {100, 80}, {0, 8}},
        // Too narrow for both tests: the left one wins and the right one is not tried.
        {"narrow", {200, 800}, {0, 300}, {-10, 0}, {8, 300}, {5, 0}},
    };
    for (const Case &c : cases) {
        QList<SuggestionBubble> bubbles{bubbleAt(c.position, c.velocity)};
        SuggestionPhysics::applyBounds(bubbles, c.window, 150, 200);
        expectPoint(bubbles[0].position, c.expectedPosition, c.name);
        expectPoint(bubbles[0].velocity, c.expectedVelocity, c.name);
    }
}

// Slots are dealt out in a shuffled order, so the test doesn't expect bubble i in slot i. It works
// each slot number back from x and then checks that the numbers form a complete set.
TEST(SuggestionPhysicsTest, SpawnGivesEachBubbleItsOwnSlotAndLaterOnesStartHigherAndLater) {
    struct Case {
        const char *name;
        QSizeF window;
        int count;
        // Zero marks the narrow case, where there are no slots to tell apart and dividing by the
        // width must be avoided.
        double slotWidth;
    };
    const Case cases[] = {
        // R = 800 − 246 = 554: five slots of (554 − 16) / 5.
        {"five", {800, 900}, 5, (554.0 - 16) / 5},
        // One suggestion spans the whole band from 16 to R.
        {"one", {800, 900}, 1, 554.0 - 16},
        // 262 wide or less: R = 16 and every bubble starts at x = 16.
        {"narrow", {262, 900}, 3, 0},
    };
    for (const Case &c : cases) {
        QStringList texts;
        for (int i = 0; i < c.count; ++i) texts.append(u"s%1"_s.arg(i));
        ScriptedRandom random({0.5});
        const QList<SuggestionBubble> bubbles =
            SuggestionPhysics::spawn(texts, c.window, 300, random);
        // An assertion rather than an expectation, because the loop below indexes the list by the
        // expected count.
        ASSERT_EQ(bubbles.size(), c.count) << c.name;
        QList<int> slots;
        for (int i = 0; i < c.count; ++i) {
            const SuggestionBubble &bubble = bubbles[i];
            EXPECT_EQ(bubble.text, texts[i]) << c.name;
            // The palette repeats after four entries, so the fifth bubble has the colour of the
            // first.
            EXPECT_EQ(bubble.color, SuggestionPhysics::palette()[i % 4]) << c.name;
            EXPECT_DOUBLE_EQ(bubble.delay, i * 0.25) << c.name;
            EXPECT_DOUBLE_EQ(bubble.opacity, 0) << c.name;
            EXPECT_DOUBLE_EQ(bubble.wobble, 20 + 0.5 * 25) << c.name;
            EXPECT_FALSE(bubble.size) << c.name;
            // The top 52 px above the bottom inset, 26 px higher per index, 20 for the draw.
            EXPECT_DOUBLE_EQ(bubble.position.y(), 900 - 300 - 52 - 26.0 * i - 20) << c.name;
            expectPoint(bubble.velocity, {0, -15}, c.name);
            if (c.slotWidth == 0) {
                EXPECT_DOUBLE_EQ(bubble.position.x(), 16) << c.name;
                continue;
            }
            // A draw of 0.5 puts the bubble in the middle of its slot, so taking off 0.5 should
            // leave a whole number. With five slots of 107.6, x = 16 + 2.5 × 107.6 = 285 gives
            // slot 2.
            const double inSlot = (bubble.position.x() - 16) / c.slotWidth - 0.5;
            EXPECT_NEAR(inSlot, std::round(inSlot), kTolerance) << c.name;
            slots.append(int(std::round(inSlot)));
        }
        std::sort(slots.begin(), slots.end());
        // Once sorted, the numbers must read 0, 1, 2 and so on; a shared or skipped slot breaks
        // the run. In the narrow case the list is empty and nothing is compared.
        for (int k = 0; k < slots.size(); ++k) EXPECT_EQ(slots[k], k) << c.name;
    }
}

// update returns true just when it has made a fresh set. Leaving the list as it is, or starting to
// fade it, returns false, so the fade has to be checked through hiding().
TEST(SuggestionFieldTest, InputsKeepReplaceOrFadeTheBubbles) {
    const QSizeF window(800, 900);
    ScriptedRandom random({0.3, 0.7});
    SuggestionField field;
    const QStringList list{u"a"_s, u"b"_s};

    EXPECT_FALSE(field.update(list, false, window, 300, random)) << "invisible and empty";
    EXPECT_TRUE(field.isEmpty());

    ASSERT_TRUE(field.update(list, true, window, 300, random));
    field.restartClock();
    // Moves the bubbles on from their starting state, so the comparison below would notice if the
    // same list had been spawned again.
    ASSERT_EQ(field.tick(0.6, window, 150, 300), SuggestionField::Tick::Moved);
    const QList<SuggestionBubble> shown = field.bubbles();
    EXPECT_FALSE(field.update(list, true, window, 300, random)) << "same list, same order";
    EXPECT_EQ(field.bubbles(), shown);

    EXPECT_TRUE(field.update({u"b"_s, u"a"_s}, true, window, 300, random)) << "another order";
    EXPECT_EQ(field.bubbles()[0].text, u"b"_s);
    EXPECT_DOUBLE_EQ(field.bubbles()[0].age, 0) << "a fresh set, at once";

    // Going invisible keeps the bubbles and starts the fade; the set is not dropped at once.
    EXPECT_FALSE(field.update(list, false, window, 300, random));
    EXPECT_TRUE(field.hiding());
    EXPECT_TRUE(field.update({u"b"_s, u"a"_s}, true, window, 300, random))
        << "the same list while fading makes a fresh set";
    EXPECT_FALSE(field.hiding());
}

// Age and opacity follow the full time passed, while the movement step is capped. A long pause
// between frames therefore can't fling the bubbles, yet their fades stay on schedule.
TEST(SuggestionFieldTest, TicksAgeAndFadeInRealTimeButMoveAtMostAThirtiethOfASecond) {
    const QSizeF window(800, 2000);
    ScriptedRandom random({0.5});
    SuggestionField field;
    field.show({u"a"_s, u"b"_s}, window, 300, random);
    field.restartClock();
    // A copy, because tick changes the field's own bubbles and the starting state is needed again
    // to work out the expected position.
    const SuggestionBubble before = field.bubbles()[0];

    EXPECT_EQ(field.tick(0, window, 150, 300), SuggestionField::Tick::Skipped);
    EXPECT_EQ(field.bubbles()[0], before) << "a frame that did not move the clock";

    // Tick times count from restartClock and are not steps; the step is the difference from the
    // time before, here 0.2 − 0 s.
    ASSERT_EQ(field.tick(0.2, window, 150, 300), SuggestionField::Tick::Moved);
    const SuggestionBubble &first = field.bubbles()[0];
    EXPECT_DOUBLE_EQ(first.age, 0.2);
    // The fade-in lasts half a second from the end of the delay: 0.2 / 0.5 = 0.4.
    EXPECT_DOUBLE_EQ(first.opacity, 0.4);
    SuggestionBubble expected = before;
    // Set before integrate, as the wobble reads the age: the field ages a bubble first and moves
    // it afterwards.
    expected.age = 0.2;
    SuggestionPhysics::integrate(expected, 1.0 / 30);
    expectPoint(first.position, expected.position, "moved as if 1/30 s had passed");
    const SuggestionBubble &second = field.bubbles()[1];
    EXPECT_DOUBLE_EQ(second.opacity, 0) << "still within its 0.25 s delay";

    EXPECT_EQ(field.tick(0.1, window, 150, 300), SuggestionField::Tick::Skipped)
        << "a clock that went back";
    EXPECT_DOUBLE_EQ(field.bubbles()[0].age, 0.2);
}

TEST(SuggestionFieldTest, FadingOutTakesFourTenthsAndEmptiesTheField) {
    const QSizeF window(800, 2000);
    ScriptedRandom random({0.5});
    SuggestionField field;
    field.show({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}, window, 300, random);
    field.restartClock();
    ASSERT_EQ(field.tick(0.5, window, 150, 300), SuggestionField::Tick::Moved);
    // An empty list fades the field out even though it is still visible. The fade is measured from
    // the tick at 0.5 s.
    ASSERT_FALSE(field.update({}, true, window, 300, random));
    ASSERT_TRUE(field.hiding());
    // The first is fully in (0.5 s), the last never started (delay 1 s): it never shows.
    EXPECT_DOUBLE_EQ(field.bubbles()[0].opacity, 1);
    EXPECT_DOUBLE_EQ(field.bubbles()[4].opacity, 0);
    EXPECT_EQ(field.tick(0.7, window, 150, 300), SuggestionField::Tick::Moved);
    // 0.2 s of the 0.4 s fade have passed, so half of the full opacity is left.
    EXPECT_NEAR(field.bubbles()[0].opacity, 0.5, kTolerance);
    EXPECT_DOUBLE_EQ(field.bubbles()[4].opacity, 0);
    // The fade ended at 0.9 s. Emptied is reported by the tick that clears the list, and the field
    // stops hiding in the same call.
    EXPECT_EQ(field.tick(1.0, window, 150, 300), SuggestionField::Tick::Emptied);
    EXPECT_TRUE(field.isEmpty());
    EXPECT_FALSE(field.hiding());
}

// The target is four times the amplitude, kept within 0 to 1. Two inputs of 0.1 aim at 0.4 and
// give 0.2, then 0.2 + 0.2 / 2 = 0.3.
TEST(AmplitudeSmootherTest, RisesByHalfTheGapAndFallsByAQuarter) {
    struct Case {
        std::vector<double> amplitudes;
        double level;
    };
    const Case cases[] = {
        {{0.25}, 0.5},       // target 1: half the gap at once
        {{0.25, 0}, 0.375},  // then a quarter of the remaining gap
        {{0.25, 0, 0}, 0.28125},
        {{1.0}, 0.5},  // the target is clamped at 1
        {{0.1}, 0.2},  // target 0.4
        {{0.1, 0.1}, 0.3},
        {{-1}, 0},  // clamped at 0
        {{0.25, 0.25, 0.25}, 0.875},
    };
    for (const Case &c : cases) {
        AmplitudeSmoother smoother;
        for (double amplitude : c.amplitudes) smoother.add(amplitude);
        EXPECT_DOUBLE_EQ(smoother.level(), c.level) << c.amplitudes.size();
    }
    AmplitudeSmoother smoother;
    EXPECT_TRUE(smoother.atRest());
    smoother.add(0.25);
    EXPECT_FALSE(smoother.atRest());
    // Falling by a quarter at a time doesn't reach zero here: 0.5 × 0.75^20 is about 0.0016. Rest
    // therefore has to be a small threshold, not an exact zero.
    for (int i = 0; i < 20; ++i) smoother.add(0);
    EXPECT_TRUE(smoother.atRest()) << "falls back below the rest level in silence";
}

// The base is 0.15 when idle, 0.3 when listening and 0.45 when speaking, which wins if both are
// set. The level adds up to 0.75: listening at 0.5 gives 0.3 + 0.375 = 0.675. The layers then take
// 0.4, 0.7 and 1.0 of the energy.
TEST(VoiceHaloFiguresTest, EnergyAndWaveAmplitudesOfTheThreeLayers) {
    struct Case {
        bool speaking;
        bool listening;
        double level;
        double energy;
        std::array<double, 3> amplitudes;
    };
    const Case cases[] = {
        {false, false, 0, 0.15, {0.06, 0.105, 0.15}},
        {true, false, 0, 0.45, {0.18, 0.315, 0.45}},
        {false, true, 0, 0.3, {0.12, 0.21, 0.3}},
        {true, true, 0, 0.45, {0.18, 0.315, 0.45}},
        {false, true, 0.5, 0.675, {0.27, 0.4725, 0.675}},
        {true, false, 1, 1.2, {0.48, 0.84, 1.2}},
        {true, false, 5, 1.2, {0.48, 0.84, 1.2}},
    };
    const auto &layers = VoiceHaloFigures::layers();
    for (const Case &c : cases) {
        const double energy = VoiceHaloFigures::energy(c.speaking, c.listening, c.level);
        EXPECT_NEAR(energy, c.energy, kTolerance);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(VoiceHaloFigures::waveAmplitude(layers[i], energy), c.amplitudes[i],
                        kTolerance);
    }
    EXPECT_EQ(layers[0].radius, 112);
    EXPECT_EQ(layers[1].blurSigma, 10);
    EXPECT_EQ(layers[2].strokeWidth, 12);
    EXPECT_DOUBLE_EQ(layers[1].rotationOffset, M_PI / 4);
    EXPECT_DOUBLE_EQ(layers[2].rotationOffset, -M_PI / 4);
}

// The 100 equal segments need 101 points, as the last repeats the first to close the curve. Index
// 25 is thus a quarter turn, straight below the centre because y grows downwards.
TEST(VoiceHaloFiguresTest, OutlineHasOneHundredAndOnePointsAndRipplesAboveTheFlatAmplitude) {
    const QPointF centre(140, 140);
    const double rho = -M_PI / 4;
    const QPolygonF wavy = VoiceHaloFigures::outline(centre, 98, 0.45, 0, rho);
    ASSERT_EQ(wavy.size(), 101);
    EXPECT_EQ(wavy.first(), wavy.last());
    // θ = 0: 5A sin(ρ) + 4A; θ = π/2: −8A + 5A sin(5π/2 + ρ) − 4A.
    expectPoint(wavy[0], centre + QPointF(98 + 2.25 * std::sin(rho) + 1.8, 0), "θ = 0");
    const double d = -3.6 + 2.25 * std::sin(5 * M_PI / 2 + rho) - 1.8;
    EXPECT_NEAR(wavy[25].x(), centre.x(), 1e-9);
    EXPECT_NEAR(wavy[25].y(), centre.y() + 98 + d, 1e-9);

    // Up to an amplitude of 0.1 the outline must be a plain circle, whatever the phase, so the
    // distance from the centre is checked at every point.
    for (double amplitude : {0.0, 0.06, 0.1}) {
        const QPolygonF flat = VoiceHaloFigures::outline(centre, 112, amplitude, 3.0, 0);
        ASSERT_EQ(flat.size(), 101);
        for (const QPointF &point : flat)
            EXPECT_NEAR(std::hypot(point.x() - centre.x(), point.y() - centre.y()), 112, 1e-9)
                << amplitude;
    }
}

TEST(VoiceHaloFiguresTest, PhaseGradientAndColours) {
    // Both phases fit the product of the arguments times π/2: 2 × 1.5 × π/2 = 1.5π. The gradient
    // turns by half the phase plus the layer's offset.
    EXPECT_DOUBLE_EQ(VoiceHaloFigures::phase(1, 1.0), M_PI / 2);
    EXPECT_DOUBLE_EQ(VoiceHaloFigures::phase(2, 1.5), 1.5 * M_PI);
    EXPECT_DOUBLE_EQ(VoiceHaloFigures::gradientRotation(M_PI, M_PI / 4), M_PI / 2 + M_PI / 4);
    const QList<QColor> colors = VoiceHaloFigures::sweepColors(0.45);
    ASSERT_EQ(colors.size(), 5);
    // rgb() leaves out the alpha, so the colour can be compared apart from the opacity, which is
    // checked on its own below.
    EXPECT_EQ(colors[0].rgb(), QColor(0x38, 0xBD, 0xF8).rgb());
    EXPECT_EQ(colors[3].rgb(), QColor(0xFA, 0xCC, 0x15).rgb());
    // Ending on the first colour lets the sweep close without a visible seam.
    EXPECT_EQ(colors[4], colors[0]);
    EXPECT_NEAR(colors[1].alphaF(), 0.45, 0.01);
}

TEST(RippleFiguresTest, BreathMixedWithLoudness) {
    struct Case {
        double time;
        double level;
        double swell;
    };
    const Case cases[] = {
        {0, 0, 0.2},     {0, 1, 0.8}, {0.625, 1, 1.0},  // the top of the breath
        {1.875, 0, 0},                                  // its bottom
        {0.625, 2, 1.0},                                // clamped
    };
    for (const Case &c : cases)
        EXPECT_NEAR(RippleFigures::swell(c.time, c.level), c.swell, kTolerance) << c.time;
    EXPECT_DOUBLE_EQ(RippleFigures::diameter(1), 130);
    EXPECT_DOUBLE_EQ(RippleFigures::diameter(0), 80);
    EXPECT_DOUBLE_EQ(RippleFigures::opacity(0), 0.1);
    EXPECT_DOUBLE_EQ(RippleFigures::opacity(1), 0.4);
    EXPECT_EQ(RippleFigures::color(true), QColor(0xEF, 0x44, 0x44));
    EXPECT_EQ(RippleFigures::color(false), QColor(0x8B, 0x5C, 0xF6));
}

// The guard compares with the last accepted text alone, which is why A passes again after B
// although its first showing was 0.6 s earlier. The limit itself counts as far enough: 5000 ms is
// accepted.
TEST(EncouragementRepeatGuardTest, TheSameTextIsIgnoredForFiveSeconds) {
    struct Step {
        const char *text;
        std::int64_t atMs;
        bool accepted;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"4.9 s apart", {{"Great!", 0, true}, {"Great!", 4900, false}}},
        {"5.0 s apart", {{"Great!", 0, true}, {"Great!", 5000, true}}},
        {"A, B, A within a second", {{"A", 0, true}, {"B", 300, true}, {"A", 600, true}}},
        // An ignored repeat does not restart the five seconds.
        {"measured from the accepted one", {{"A", 0, true}, {"A", 4900, false}, {"A", 5000, true}}},
        {"the first ever, at the epoch", {{"A", 0, true}}},
    };
    for (const Case &c : cases) {
        EncouragementRepeatGuard guard;
        const DateTime start = DateTime::utc(2026, 3, 7, 9, 0);
        for (const Step &step : c.steps)
            EXPECT_EQ(
                guard.accept(QString::fromUtf8(step.text), start.addMicroseconds(step.atMs * 1000)),
                step.accepted)
                << c.name << " at " << step.atMs;
    }
}

// A gap below 800 ms lifts the start from 480 to 400. The third bubble of the first case also gets
// 400, not 320, because the lift is taken from the base and not from the bubble before.
TEST(XpBubbleSpawnerTest, CloseFollowersStartEightyPixelsHigherWithoutAccumulating) {
    struct Case {
        const char *name;
        std::vector<std::int64_t> atMicros;
        std::vector<double> ys;
    };
    const QSizeF window(1000, 800);
    const double base = 800 * 0.6;
    const Case cases[] = {
        {"three within half a second", {0, 200'000, 450'000}, {base, base - 80, base - 80}},
        {"0.8 s apart", {0, 800'000}, {base, base}},
        {"799.9 ms is 799 whole milliseconds", {0, 799'900}, {base, base - 80}},
        {"apart again after a close pair", {0, 100'000, 1'000'000}, {base, base - 80, base}},
    };
    for (const Case &c : cases) {
        XpBubbleSpawner spawner;
        ScriptedRandom random({0.25});
        const DateTime start = DateTime::utc(2026, 3, 7, 9, 0);
        for (std::size_t i = 0; i < c.atMicros.size(); ++i) {
            const QPointF at = spawner.next(start.addMicroseconds(c.atMicros[i]), window, random);
            EXPECT_DOUBLE_EQ(at.y(), c.ys[i]) << c.name << " #" << i;
            // The draw spreads the start over 60 pixels either side of the middle: 0.25 gives 500
            // + 30 − 60 = 470.
            EXPECT_DOUBLE_EQ(at.x(), 500 + 0.25 * 120 - 60) << c.name;
        }
    }
}

// t is the share of the flight done, from 0 to 1. The rise slows towards the top as −400 × (1 − (1
// − t)²), so t = 0.5 is already at −300. The scale overshoots to 1.2 at 0.2 before settling at 1,
// and the opacity is full from 0.1 until the fade near the end.
TEST(XpBubbleMotionTest, RiseSwayScaleAndOpacityOverTheFlight) {
    struct Case {
        double t;
        double rise;
        double scale;
        double opacity;
    };
    const Case cases[] = {
        {0, 0, 0, 0},         {0.05, -39, 0.3, 0.5}, {0.1, -76, 0.6, 1},   {0.2, -144, 1.2, 1},
        {0.25, -175, 1.1, 1}, {0.5, -300, 1, 1},     {0.85, -391, 1, 0.5}, {1, -400, 1, 0},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(XpBubbleMotion::rise(c.t), c.rise, kTolerance) << c.t;
        EXPECT_NEAR(XpBubbleMotion::scale(c.t), c.scale, kTolerance) << c.t;
        EXPECT_NEAR(XpBubbleMotion::opacity(c.t), c.opacity, kTolerance) << c.t;
    }
    // One full swing of 15 pixels to each side takes half the flight, so the sway is back at zero
    // at t = 0.5.
    EXPECT_NEAR(XpBubbleMotion::sway(0.125), 15, kTolerance);
    EXPECT_NEAR(XpBubbleMotion::sway(0.375), -15, kTolerance);
    EXPECT_NEAR(XpBubbleMotion::sway(0.5), 0, kTolerance);
    EXPECT_EQ(XpBubbleMotion::label(5), u"+5 XP"_s);
}
