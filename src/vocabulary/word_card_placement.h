#pragma once

#include <QRectF>
#include <QSizeF>

// Where a word's card opens, computed once from the word's box in the coordinates of the
// window's top layer (it does not follow later scrolling).
struct WordCardPlacement {
    static constexpr qreal kCardWidth = 288;
    static constexpr qreal kEdge = 16;
    static constexpr qreal kGap = 8;
    static constexpr qreal kMinHeight = 80;
    static constexpr qreal kMaxHeight = 360;
    // Room above the word this large or more always opens the card above it.
    static constexpr qreal kRoomAbove = 160;

    qreal width = 0;
    qreal left = 0;
    bool above = false;
    qreal maxHeight = 0;
    // Above: the card's bottom edge, as a distance from the layer's bottom. Below: its top.
    qreal bottomOffset = 0;
    qreal top = 0;

    [[nodiscard]] static WordCardPlacement place(const QRectF &word, const QSizeF &layer);
    // The card's box for a card of that height (limited to maxHeight).
    [[nodiscard]] QRectF box(qreal cardHeight, const QSizeF &layer) const;

    bool operator==(const WordCardPlacement &) const = default;
};
