/*
 * Pins down the numbers behind a swiped card: when a release throws it, how it tilts and tints
 * while dragged, and where it is at a given moment after the release. Most rules are tables of
 * rows run through one parameterised test, with rows close to the limits. Release::at takes the
 * elapsed time as an argument, so flight and spring are checked without a clock or a widget. The
 * last tests cover the deck, where judge records an answer and advance then moves on, in that
 * order for each card.
 */
#include "lesson/swipe_physics.h"

#include <gtest/gtest.h>

#include <QSet>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
namespace P = SwipePhysics;

namespace {

constexpr qreal kDegree = std::numbers::pi / 180;

struct ThrowCase {
    // Becomes the suffix of the test's name, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char *name;
    QPointF offset;
    qreal vx;
    // Empty means the card springs back; 1 is a throw to the right and -1 one to the left.
    std::optional<int> direction;
};

class SwipeThrow : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(SwipeThrow, ThrowsFarOrFastReleasesAndSpringsTheRestBack) {
    // Above 800 px/s the sign of the speed decides, so an offset of 200 with a speed of -900 gives
    // -1. At lower speeds the offset decides once it is more than 120 either way, so -200 with 500
    // gives -1 although the card is moving right.
    EXPECT_EQ(P::throwDirection(GetParam().offset, GetParam().vx), GetParam().direction);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SwipeThrow,
    ::testing::Values(ThrowCase{"resting", {0, 0}, 0, std::nullopt},
                      ThrowCase{"slow_at_120_right", {120, 0}, 300, std::nullopt},
                      ThrowCase{"slow_at_120_left", {-120, 40}, -300, std::nullopt},
                      ThrowCase{"slow_at_121_right", {121, 0}, 0, 1},
                      ThrowCase{"slow_at_121_left", {-121, 0}, 0, -1},
                      // Only the horizontal displacement counts.
                      ThrowCase{"far_down_but_centred", {10, 300}, 0, std::nullopt},
                      ThrowCase{"exactly_800_is_not_fast", {20, 0}, 800, std::nullopt},
                      ThrowCase{"fast_right_near_centre", {20, 0}, 801, 1},
                      ThrowCase{"fast_left_near_centre", {0, 0}, -801, -1},
                      ThrowCase{"fast_flick_beats_the_displacement", {200, 0}, -900, -1},
                      ThrowCase{"slow_against_the_displacement", {-200, 0}, 500, -1}),
    [](const auto &info) { return std::string(info.param.name); });

// The first argument is the direction of the throw, the second whether the shown translation is
// correct. A throw to the left claims that it is wrong, so -1 with false is a right judgement.
TEST(SwipePhysics, ThrowingRightClaimsTheTranslationIsRight) {
    EXPECT_TRUE(P::judgedRight(1, true));
    EXPECT_FALSE(P::judgedRight(1, false));
    EXPECT_TRUE(P::judgedRight(-1, false));
    EXPECT_FALSE(P::judgedRight(-1, true));
}

// The limit of 230 belongs to the lower half: 229.9 still gives 1 and 230 gives -1.
TEST(SwipePhysics, TheLowerHalfGrabTiltsTheOtherWay) {
    EXPECT_EQ(P::grabSign(0), 1);
    EXPECT_EQ(P::grabSign(229.9), 1);
    EXPECT_EQ(P::grabSign(230), -1);
    EXPECT_EQ(P::grabSign(459), -1);
}

struct TiltCase {
    const char *name;
    qreal dx;
    qreal sign;
    qreal degrees;
};

class SwipeTilt : public ::testing::TestWithParam<TiltCase> {};

TEST_P(SwipeTilt, OneDegreePer18PixelsUpTo15) {
    // The rows are in degrees but rotation returns radians, hence the factor. A drag of 90 with
    // sign -1 gives 90 / 18 = 5 degrees, turned to -5; 270 reaches 15 exactly, and 1000 would be
    // over 55 but is held at 15.
    EXPECT_NEAR(P::rotation(GetParam().dx, GetParam().sign), GetParam().degrees * kDegree, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Rows, SwipeTilt,
                         ::testing::Values(TiltCase{"centred", 0, 1, 0},
                                           TiltCase{"right_upper_grab", 90, 1, 5},
                                           TiltCase{"right_lower_grab", 90, -1, -5},
                                           TiltCase{"left_upper_grab", -36, 1, -2},
                                           TiltCase{"just_at_the_limit", 270, 1, 15},
                                           TiltCase{"held_at_15", 1000, 1, 15},
                                           TiltCase{"held_at_minus_15", 1000, -1, -15}),
                         [](const auto &info) { return std::string(info.param.name); });

// The last two fields describe the card below the dragged one, which grows and becomes more opaque
// as the top card moves away.
struct FaceCase {
    const char *name;
    qreal dx;
    P::Face face;
    qreal behindOpacity;
    qreal behindScale;
};

class SwipeFace : public ::testing::TestWithParam<FaceCase> {};

TEST_P(SwipeFace, TintsAndStampsGrowWithTheDrag) {
    const FaceCase &row = GetParam();
    // The strength is the distance over 150, up to 1, whichever way the card goes. At -50 it is
    // 1/3: the reject stamp and the tint are at 1/3, the approve stamp stays at 0, and the card
    // behind has 0.6 + 0.4 / 3 = 0.733 opacity. At -400 the stamp and the card behind are full.
    const P::Face face = P::faceFor(row.dx);
    EXPECT_EQ(face.tint, row.face.tint);
    EXPECT_NEAR(face.tintOpacity, row.face.tintOpacity, 1e-9);
    EXPECT_NEAR(face.approveStamp, row.face.approveStamp, 1e-9);
    EXPECT_NEAR(face.rejectStamp, row.face.rejectStamp, 1e-9);
    EXPECT_NEAR(P::behindOpacity(row.dx), row.behindOpacity, 1e-9);
    EXPECT_NEAR(P::behindScale(row.dx), row.behindScale, 1e-9);
}

using Tint = P::Face::Tint;
INSTANTIATE_TEST_SUITE_P(
    Rows, SwipeFace,
    ::testing::Values(FaceCase{"resting", 0, {Tint::none, 0, 0, 0}, 0.6, 0.92},
                      FaceCase{"a_third_right",
                               50,
                               {Tint::approve, 1.0 / 3, 1.0 / 3, 0},
                               0.6 + 0.4 / 3,
                               0.92 + 0.08 / 3},
                      FaceCase{"a_third_left",
                               -50,
                               {Tint::reject, 1.0 / 3, 0, 1.0 / 3},
                               0.6 + 0.4 / 3,
                               0.92 + 0.08 / 3},
                      // The tint stops at 0.85 while the stamp goes on to full.
                      FaceCase{"tint_capped",
                               140,
                               {Tint::approve, 0.85, 140.0 / 150, 0},
                               0.6 + 0.4 * 140 / 150,
                               0.92 + 0.08 * 140 / 150},
                      FaceCase{"far_left", -400, {Tint::reject, 0.85, 0, 1}, 1, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// The end lies one and a half screen widths from the centre, 1200 for a width of 800. The last
// case has a speed of 0.5 px/s, which counts as none: dividing 900 by it would give a slope of
// 1800 and an end more than a million pixels away.
TEST(SwipePhysics, AThrownCardFliesPastTheScreenAlongPartOfItsSlope) {
    // Flung right at 1000 px/s with 500 px/s downwards from (40, 10) on an 800 px screen:
    // x = 1200, y = 10 + 0.5 * (1200 - 40) * 0.6.
    EXPECT_EQ(P::flightEnd({40, 10}, 1, {1000, 500}, 800), QPointF(1200, 358));
    EXPECT_EQ(P::flightEnd({-130, -5}, -1, {-100, -100}, 800), QPointF(-1200, -5 + 1070 * 0.6));
    // Without horizontal speed the path is level.
    EXPECT_EQ(P::flightEnd({-130, 20}, -1, {0.5, 900}, 800), QPointF(-1200, 20));
}

struct FlightCase {
    const char *name;
    std::chrono::milliseconds elapsed;
    qreal progress;
    qreal opacity;
};

class SwipeFlight : public ::testing::TestWithParam<FlightCase> {};

TEST_P(SwipeFlight, EasesInAndFadesInItsSecondHalf) {
    // A throw from 100 to 1200, so the card has 1100 pixels to go; the fourth value is true for a
    // throw and false for a spring back.
    const P::Release release{{100, 0}, {1200, 0}, 1, true};
    const P::Release::Frame frame = release.at(GetParam().elapsed);
    EXPECT_NEAR(frame.offset.x(), 100 + 1100 * GetParam().progress, 0.25);
    // The fade follows the eased progress, not the time. At 160 ms half the time is gone but
    // progress is 0.3153, so the card is still opaque; at 240 ms it is 0.6218, which leaves 2 * (1
    // - 0.6218) = 0.756.
    EXPECT_NEAR(frame.opacity, GetParam().opacity, 1e-3);
    EXPECT_EQ(frame.done, GetParam().elapsed >= 320ms);
}

// The ease-in's values are those of the cubic through (0.42, 0) and (1, 1).
INSTANTIATE_TEST_SUITE_P(Rows, SwipeFlight,
                         ::testing::Values(FlightCase{"start", 0ms, 0, 1},
                                           FlightCase{"a_quarter", 80ms, 0.0935, 1},
                                           FlightCase{"half_way", 160ms, 0.3153, 1},
                                           FlightCase{"three_quarters", 240ms, 0.6218, 0.7563},
                                           FlightCase{"landed", 320ms, 1, 0},
                                           FlightCase{"after_landing", 400ms, 1, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// The fifth value skips the motion: the frame at 0 ms is already the last one, at the target,
// fully faded and done.
TEST(SwipePhysics, AnInstantFlightLandsAtOnce) {
    const P::Release release{{100, 0}, {1200, 0}, 1, true, true};
    EXPECT_EQ(release.at(0ms), (P::Release::Frame{{1200, 0}, 0, true}));
}

struct SpringCase {
    const char *name;
    std::chrono::milliseconds elapsed;
    qreal progress;
    // Reaching the centre is not enough to be settled: at 300 ms progress is 1 but the spring
    // still has speed, so the frame must not report done yet.
    bool settled;
};

class SwipeSpring : public ::testing::TestWithParam<SpringCase> {};

TEST_P(SwipeSpring, SettlesAtTheCentreWithoutOvershooting) {
    const P::Release release{{100, -40}, {0, 0}, -1, false};
    const P::Release::Frame frame = release.at(GetParam().elapsed);
    const qreal t = GetParam().settled ? 1 : GetParam().progress;
    // Both axes share one progress, so the card returns in a straight line. At 50 ms progress is
    // 0.1644, which puts it at (83.56, -33.42) on its way from (100, -40).
    EXPECT_NEAR(frame.offset.x(), 100 * (1 - t), 0.05);
    EXPECT_NEAR(frame.offset.y(), -40 * (1 - t), 0.05);
    EXPECT_NEAR(P::springProgress(GetParam().elapsed), GetParam().progress, 5e-4);
    EXPECT_EQ(frame.done, GetParam().settled);
    // A card that springs back stays opaque throughout, unlike a thrown one.
    EXPECT_EQ(frame.opacity, 1);
}

// Mass 1, stiffness 180, damping 18: under-damped, first at the centre after about 232 ms,
// held there by the clamp while it would swing past, then a last small dip before settling
// at about 925 ms.
INSTANTIATE_TEST_SUITE_P(Rows, SwipeSpring,
                         ::testing::Values(SpringCase{"released", 0ms, 0, false},
                                           SpringCase{"early", 50ms, 0.1644, false},
                                           SpringCase{"most_of_the_way", 100ms, 0.4702, false},
                                           SpringCase{"nearly_there", 200ms, 0.9307, false},
                                           SpringCase{"clamped_at_the_centre", 300ms, 1, false},
                                           SpringCase{"small_dip", 600ms, 0.9970, false},
                                           SpringCase{"not_yet_still", 900ms, 0.9998, false},
                                           SpringCase{"settled", 930ms, 1, true},
                                           SpringCase{"long_after", 5000ms, 1, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SwipePhysics, AnInstantSpringIsBackAtOnce) {
    const P::Release release{{100, -40}, {0, 0}, 1, false, true};
    EXPECT_EQ(release.at(0ms), (P::Release::Frame{{0, 0}, 1, true}));
}

// Cards with an even index carry the right translation, the odd ones a wrong one. The ids are the
// indices as text, so sorting them restores the original order for up to ten cards.
QList<SwipeCard> cards(int count) {
    QList<SwipeCard> made;
    for (int i = 0; i < count; ++i) {
        SwipeCard card;
        card.id = QString::number(i);
        card.word = u"word%1"_s.arg(i);
        card.translation = u"translation%1"_s.arg(i);
        card.isCorrect = i % 2 == 0;
        made.append(card);
    }
    return made;
}

TEST(SwipeDeck, ShufflesOnceADifferentOrderPerOpening) {
    // One source serves all five openings, so each shuffle draws on from the one before. A new
    // source with the same seed inside the loop could repeat one order and leave a single entry in
    // the set.
    SeededRandomSource random(7);
    QSet<QStringList> orders;
    for (int opening = 0; opening < 5; ++opening) {
        const SwipeDeck deck = SwipeDeck::shuffled(cards(6), random);
        QStringList ids;
        for (const SwipeCard &card : deck.cards) ids.append(card.id);
        QStringList sorted = ids;
        sorted.sort();
        // Sorted back, the ids must be the full set, which shows that the shuffle neither loses
        // nor doubles a card.
        EXPECT_EQ(sorted, (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
        orders.insert(ids);
    }
    // Asks only for more than one order, as two of the five openings may coincide by chance.
    EXPECT_GT(orders.size(), 1);
}

TEST(SwipeDeck, JudgesEachCardOnceAndFinishesAfterTheLast) {
    SwipeDeck deck;
    deck.cards = cards(3);  // right, wrong, right translations
    EXPECT_TRUE(deck.judge(1));
    deck.advance();
    EXPECT_EQ(deck.currentIndex, 1);
    EXPECT_FALSE(deck.judge(1));
    deck.advance();
    // The third card is the last, so there is none to show behind it.
    EXPECT_EQ(deck.next(), nullptr);
    // The third translation is right, so throwing it left is a wrong judgement.
    EXPECT_FALSE(deck.judge(-1));
    deck.advance();
    // Advancing past the last card leaves the index at 2 and sets finished instead, so the index
    // stays within the deck.
    EXPECT_EQ(deck.currentIndex, 2);
    EXPECT_TRUE(deck.finished);
    EXPECT_EQ(deck.results, (QList<bool>{true, false, false}));
    EXPECT_EQ(deck.correctCount(), 1);
}

TEST(SwipeDeck, AnEmptyDeckHasNoCardToJudge) {
    SwipeDeck deck;
    EXPECT_EQ(deck.current(), nullptr);
    EXPECT_FALSE(deck.judge(1));
    // judge also returns false for a wrong answer; the empty results show that nothing was
    // recorded here.
    EXPECT_TRUE(deck.results.isEmpty());
}

}  // namespace
