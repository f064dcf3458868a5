#pragma once

#include <QList>
#include <QPointF>
#include <chrono>
#include <optional>

#include "core/random_source.h"
#include "domain/exercise.h"

// How the swipe game's card moves and looks: the throw decision at release, the tilt, tint
// and stamps while dragged, the flight out and the spring back. Everything here is a function
// of the drag and of the milliseconds since a release began, so the game drives it from the
// motion clock and tests from numbers.
namespace SwipePhysics {

inline constexpr qreal kCardWidth = 400;
inline constexpr qreal kCardHeight = 460;
// A grab this far below the card's top (its lower half) tilts the card the other way.
inline constexpr qreal kLowerHalf = 230;
// Released further than this from the centre, the card is thrown whatever its speed.
inline constexpr qreal kThrowDistance = 120;
// Released faster than this (horizontal px/s), the card is thrown in the direction of the flick.
inline constexpr qreal kFastRelease = 800;
// The drag at which the tint, the stamps and the card behind are at full strength.
inline constexpr qreal kFullDrag = 150;
inline constexpr qreal kMaxTint = 0.85;
inline constexpr qreal kPixelsPerDegree = 18;
inline constexpr qreal kMaxTilt = 0.2617993877991494;  // 15 degrees
inline constexpr qreal kStampTilt = 0.35;
inline constexpr qreal kStampInset = 28;
inline constexpr qreal kBehindOpacity = 0.6;
inline constexpr qreal kBehindScale = 0.92;
// How far past the screen's edge a thrown card flies, and how much of the release's slope it
// keeps on the way.
inline constexpr qreal kFlightOvershoot = 400;
inline constexpr qreal kSlopeShare = 0.6;
inline constexpr std::chrono::milliseconds kFlightTime{320};
// The spring that brings a card back: mass 1, stiffness 180, damping 18, from rest.
inline constexpr qreal kSpringMass = 1;
inline constexpr qreal kSpringStiffness = 180;
inline constexpr qreal kSpringDamping = 18;
// The spring counts as settled once both its distance to the end and its speed are below this.
inline constexpr qreal kSpringTolerance = 1e-3;

// +1 or -1: the tilt direction for a grab `grabY` px below the card's top.
[[nodiscard]] qreal grabSign(qreal grabY);
// The throw direction (+1 right, -1 left) for a release at `dragOffset` with horizontal
// velocity `vx`; none when the card springs back.
[[nodiscard]] std::optional<int> throwDirection(QPointF dragOffset, qreal vx);
// Throwing right claims the translation is right; the verdict says whether that claim holds.
[[nodiscard]] bool judgedRight(int direction, bool isCorrect);
// Where a thrown card's flight ends, for a screen `screenWidth` wide.
[[nodiscard]] QPointF flightEnd(QPointF dragOffset, int direction, QPointF velocity,
                                qreal screenWidth);
// The card's tilt in radians.
[[nodiscard]] qreal rotation(qreal dx, qreal sign);
// |dx| / kFullDrag within 0..1.
[[nodiscard]] qreal dragProgress(qreal dx);
[[nodiscard]] qreal behindOpacity(qreal dx);
[[nodiscard]] qreal behindScale(qreal dx);

// The top card's face for a horizontal drag `dx`.
struct Face {
    enum class Tint { none, approve, reject };
    Tint tint = Tint::none;
    qreal tintOpacity = 0;
    qreal approveStamp = 0;
    qreal rejectStamp = 0;
    bool operator==(const Face &) const = default;
};
[[nodiscard]] Face faceFor(qreal dx);

// The flight's progress (ease-in) `elapsed` into it, 0..1.
[[nodiscard]] qreal flightProgress(std::chrono::milliseconds elapsed,
                                   std::chrono::milliseconds duration = kFlightTime);
// A thrown card stays opaque for the first half of the flight and fades out in the second.
[[nodiscard]] qreal flightOpacity(qreal progress);
// The spring's position `elapsed` after release, from 0 towards 1, never past 1.
[[nodiscard]] qreal springProgress(std::chrono::milliseconds elapsed);
[[nodiscard]] bool springSettled(std::chrono::milliseconds elapsed);

// A running release: a flight out (judged already) or a spring back to the centre.
struct Release {
    QPointF from;
    QPointF to;
    qreal sign = 1;
    bool flinging = false;
    // With reduced motion the release shows its end at once.
    bool instant = false;

    struct Frame {
        QPointF offset;
        qreal opacity = 1;
        bool done = false;
        bool operator==(const Frame &) const = default;
    };
    [[nodiscard]] Frame at(std::chrono::milliseconds elapsed) const;
};

}  // namespace SwipePhysics

// The deck of a swipe game: its cards in the order of this opening, the top card, and one
// verdict per judged card.
struct SwipeDeck {
    QList<SwipeCard> cards;
    int currentIndex = 0;
    QList<bool> results;
    bool finished = false;

    // The exercise's cards shuffled once, a different order at each opening.
    [[nodiscard]] static SwipeDeck shuffled(QList<SwipeCard> cards, RandomSource &random);

    [[nodiscard]] const SwipeCard *current() const;
    [[nodiscard]] const SwipeCard *next() const;
    // Judges the top card thrown towards `direction` and answers whether the learner was right.
    bool judge(int direction);
    // After a flight: the next card comes up, or the deck is finished after the last.
    void advance();
    [[nodiscard]] int correctCount() const;
    bool operator==(const SwipeDeck &) const = default;
};
