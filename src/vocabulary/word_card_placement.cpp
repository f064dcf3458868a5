/*
 * Picks the side of a word on which its card opens and limits the card's width, position and
 * height to the layer; place() does this once, and box() turns the result into a rectangle when
 * the card's height is known.
 */
#include "vocabulary/word_card_placement.h"

#include <algorithm>

namespace {

// Limits without the assertion of std::clamp when the range is empty: the lower bound wins.
qreal limit(qreal value, qreal low, qreal high) { return std::max(low, std::min(value, high)); }

}  // namespace

WordCardPlacement WordCardPlacement::place(const QRectF &word, const QSizeF &layer) {
    const qreal W = layer.width();
    const qreal H = layer.height();
    WordCardPlacement p;
    p.width = W >= 360 ? kCardWidth : limit(W - 2 * kEdge, 0, kCardWidth);
    p.left = limit(word.x() + word.width() / 2 - p.width / 2, kEdge,
                   std::max(W - p.width - kEdge, kEdge));
    const qreal spaceAbove = word.y() - 24;
    const qreal topBelow = word.y() + word.height() + kGap;
    const qreal spaceBelow = H - topBelow - kEdge;
    // A word at y 100, 20 high, in a layer 600 high has 76 above and 456 below, so the card opens
    // below at 128, at most 360 high.
    p.above = spaceAbove >= kRoomAbove || spaceAbove >= spaceBelow;
    p.maxHeight = limit(p.above ? spaceAbove : spaceBelow, kMinHeight, kMaxHeight);
    if (p.above)
        p.bottomOffset = limit(H - word.y() + kGap, kEdge, H - kEdge);
    else
        p.top = limit(topBelow, kEdge, std::max(H - p.maxHeight - kEdge, kEdge));
    return p;
}

QRectF WordCardPlacement::box(qreal cardHeight, const QSizeF &layer) const {
    const qreal height = std::min(cardHeight, maxHeight);
    const qreal y = above ? layer.height() - bottomOffset - height : top;
    return {left, y, width, height};
}
