/*
 * Checks where a word's card goes, as plain arithmetic on the word's rectangle and the size of the
 * layer, without a window. A table covers both sides of the word, the edges and small layers, and
 * a second test checks the rectangle computed for a given card height.
 */
#include "vocabulary/word_card_placement.h"

#include <gtest/gtest.h>

namespace {

TEST(WordCardPlacement, PlacesTheCardByTheRoomAroundTheWord) {
    struct Case {
        const char *name;
        QRectF word;
        QSizeF layer;
        WordCardPlacement expected;
    };
    // Fields: width, left, above, maxHeight, bottomOffset, top.
    const QList<Case> cases = {
        {"near the top opens below", {500, 40, 60, 20}, {1400, 900}, {288, 386, false, 360, 0, 68}},
        {"near the bottom opens above",
         {500, 800, 60, 20},
         {1400, 900},
         {288, 386, true, 360, 108, 0}},
        {"160 above always opens above",
         {500, 184, 60, 20},
         {1400, 900},
         {288, 386, true, 160, 724, 0}},
        {"less room above than below opens below",
         {500, 183, 60, 20},
         {1400, 900},
         {288, 386, false, 360, 0, 211}},
        {"left edge holds 16", {0, 300, 40, 20}, {1400, 900}, {288, 16, true, 276, 608, 0}},
        {"right edge holds 16", {1380, 300, 20, 20}, {1400, 900}, {288, 1096, true, 276, 608, 0}},
        {"narrow window shrinks the card",
         {100, 300, 40, 20},
         {340, 900},
         {288, 16, true, 276, 608, 0}},
        {"very narrow window", {10, 300, 20, 20}, {200, 900}, {168, 16, true, 276, 608, 0}},
        {"tiny window keeps the minimum height",
         {10, 30, 20, 20},
         {200, 120},
         {168, 16, false, 80, 0, 24}},
        {"below is held above the bottom edge",
         {500, 60, 60, 20},
         {1400, 300},
         {288, 386, false, 196, 0, 88}},
    };
    // Second row: the card is centred on the word, 500 + 30 - 144 = 386, and its bottom offset is
    // 900 - 800 + 8 = 108. The first row opens below at 40 + 20 + 8 = 68.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WordCardPlacement p = WordCardPlacement::place(c.word, c.layer);
        EXPECT_DOUBLE_EQ(p.width, c.expected.width);
        EXPECT_DOUBLE_EQ(p.left, c.expected.left);
        EXPECT_EQ(p.above, c.expected.above);
        EXPECT_DOUBLE_EQ(p.maxHeight, c.expected.maxHeight);
        // A placement uses one of the two offsets, so only the one for its side is compared.
        if (p.above)
            EXPECT_DOUBLE_EQ(p.bottomOffset, c.expected.bottomOffset);
        else
            EXPECT_DOUBLE_EQ(p.top, c.expected.top);
    }
}

TEST(WordCardPlacement, AboveTheCardEndsEightPixelsOverTheWord) {
    const QSizeF layer(1400, 900);
    const WordCardPlacement p = WordCardPlacement::place({500, 800, 60, 20}, layer);
    const QRectF card = p.box(120, layer);
    // The bottom offset of 108 puts the edge at 900 - 108 = 792, eight above the word's top at
    // 800.
    EXPECT_DOUBLE_EQ(card.bottom(), 792);
    // Content taller than the limit is cut to maxHeight.
    EXPECT_DOUBLE_EQ(p.box(1000, layer).height(), 360);
}

}  // namespace
