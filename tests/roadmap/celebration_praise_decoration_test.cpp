/*
 * Checks how the picker draws an icon, a colour and an animation: a pick differs from the one
 * before it in all three parts, and a first pick is spread evenly over the tables. Two tests run
 * on a fixed seed; the others script the draws and read back the bounds the picker asked for.
 * Those bounds show the method: the full table size for a first pick, and one less afterwards,
 * when the draw is an offset from the previous index.
 */
#include "roadmap/celebration/celebration_praise_decoration.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Gives the values it was handed, in order, and then zeros.
class ListedRandomSource final : public RandomSource {
public:
    explicit ListedRandomSource(std::vector<std::uint32_t> values) : _values(std::move(values)) {}
    // The bound is noted before the answer, so a test can check both the number and the order of
    // the draws. The value is reduced modulo the bound: a scripted 9 stays 9 for a bound of 10 but
    // would become 1 for a bound of 8. The bound must be at least 1.
    std::uint32_t nextInt(std::uint32_t bound) override {
        bounds.push_back(bound);
        const std::uint32_t value = _next < _values.size() ? _values[_next++] : 0;
        return value % bound;
    }
    double nextDouble() override { return 0.0; }

    std::vector<std::uint32_t> bounds;

private:
    std::vector<std::uint32_t> _values;
    std::size_t _next = 0;
};

TEST(CelebrationPraiseDecorationPickerTest, ConsecutivePicksNeverRepeatAnyPart) {
    SeededRandomSource random(20240501);
    CelebrationPraiseDecorationPicker picker(random);
    std::optional<CelebrationPraiseDecoration> previous;
    for (int i = 0; i < 5000; ++i) {
        const CelebrationPraiseDecoration next = picker.next();
        if (previous) {
            ASSERT_NE(next.icon, previous->icon) << "pick " << i;
            ASSERT_NE(next.color, previous->color) << "pick " << i;
            ASSERT_NE(next.animation, previous->animation) << "pick " << i;
        }
        previous = next;
    }
}

TEST(CelebrationPraiseDecorationPickerTest, TheFirstPickIsUniformOverEachTable) {
    std::array<int, 10> icons{};
    std::array<int, 8> colors{};
    std::array<int, 3> animations{};
    SeededRandomSource random(7);
    constexpr int kPickers = 24'000;
    for (int i = 0; i < kPickers; ++i) {
        // A new picker has no previous entry to leave out, so this counts first picks alone, while
        // the shared source moves on from round to round.
        CelebrationPraiseDecorationPicker picker(random);
        const CelebrationPraiseDecoration first = picker.next();
        ++icons[static_cast<std::size_t>(CelebrationPraiseTables::icons().indexOf(first.icon))];
        ++colors[static_cast<std::size_t>(CelebrationPraiseTables::colors().indexOf(first.color))];
        ++animations[static_cast<std::size_t>(first.animation)];
    }
    // Each bucket within 10 % of its share: far outside chance for a fair draw of this size.
    const auto near = [](int count, int buckets) {
        // For ten icons the share is 24000 / 10 = 2400, so a count has to lie between 2160 and
        // 2640; for three animations it is 8000, between 7200 and 8800.
        const double share = static_cast<double>(kPickers) / buckets;
        return std::abs(count - share) < share * 0.1;
    };
    for (const int count : icons) EXPECT_TRUE(near(count, 10)) << count;
    for (const int count : colors) EXPECT_TRUE(near(count, 8)) << count;
    for (const int count : animations) EXPECT_TRUE(near(count, 3)) << count;
}

TEST(CelebrationPraiseDecorationPickerTest, DrawsIconColourAndMotionInThatOrderFromOneSource) {
    // First pick: 9, 7, 2 (the last of each table); then offsets 0 step to the next index.
    ListedRandomSource random({9, 7, 2, 0, 0, 0});
    CelebrationPraiseDecorationPicker picker(random);
    const CelebrationPraiseDecoration first = picker.next();
    EXPECT_EQ(first.icon, (IconGlyph{0xF521, IconGlyphStyle::solid}));
    EXPECT_EQ(first.color, QColor(0x6C, 0x5C, 0xE7));
    EXPECT_EQ(first.animation, CelebrationPraiseAnimation::sideSwing);
    const CelebrationPraiseDecoration second = picker.next();
    // From index 9 an offset of 0 wraps round to the start: (9 + 1 + 0) % 10 = 0.
    EXPECT_EQ(second.icon, (IconGlyph{0xF005, IconGlyphStyle::solid}));
    EXPECT_EQ(second.color, QColor(0xF5, 0x9E, 0x0B));
    EXPECT_EQ(second.animation, CelebrationPraiseAnimation::scaleSlideUp);
    EXPECT_EQ(random.bounds, (std::vector<std::uint32_t>{10, 8, 3, 9, 7, 2}));
}

TEST(CelebrationPraiseDecorationPickerTest, PickingFromOneOrNoEntryGivesTheFirst) {
    ListedRandomSource random({5});
    EXPECT_EQ(CelebrationPraiseDecorationPicker::pickDifferent(random, 1, 0), 0);
    EXPECT_EQ(CelebrationPraiseDecorationPicker::pickDifferent(random, 0, std::nullopt), 0);
    // Neither call draws: with fewer than two entries there is nothing to choose between, and a
    // bound of 1 - 1 = 0 would have no valid answer.
    EXPECT_TRUE(random.bounds.empty());
    // After index 1 of three, the two offsets reach the two other indexes.
    ListedRandomSource offsets({0, 1});
    // (1 + 1 + 0) % 3 = 2 and (1 + 1 + 1) % 3 = 0. Index 1 itself would need an offset of 2, which
    // a bound of 2 rules out.
    EXPECT_EQ(CelebrationPraiseDecorationPicker::pickDifferent(offsets, 3, 1), 2);
    EXPECT_EQ(CelebrationPraiseDecorationPicker::pickDifferent(offsets, 3, 1), 0);
}

}  // namespace
