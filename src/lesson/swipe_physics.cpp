/*
 * Turns a drag, or the time since its release, into the numbers that place and paint a swiped
 * card, and keeps the deck's verdicts. At release throwDirection() chooses between a flight, whose
 * target flightEnd() works out, and a return; Release::at() then gives the offset and opacity for
 * a moment of either. The spring is solved in closed form, so moments can be asked for in any
 * order. In SwipeDeck judge() comes before advance(), because judging reads the top card that
 * advance() moves past.
 */
#include "lesson/swipe_physics.h"

#include <QEasingCurve>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

qreal seconds(std::chrono::milliseconds elapsed) { return qreal(elapsed.count()) / 1000.0; }

// The standard ease-in, a cubic from (0, 0) through the controls (0.42, 0) and (1, 1).
const QEasingCurve &easeIn() {
    static const QEasingCurve curve = [] {
        QEasingCurve made(QEasingCurve::BezierSpline);
        made.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
        return made;
    }();
    return curve;
}

// The spring from 0 to 1 is under-damped: the card reaches the centre, would swing past it
// (held at the centre by the clamp) and settles. Its distance to the end is
// e^(decay t) (c1 cos(w t) + c2 sin(w t)), starting one unit short and at rest.
struct Spring {
    static constexpr qreal kMass = SwipePhysics::kSpringMass;
    qreal decay = -SwipePhysics::kSpringDamping / (2 * kMass);
    // With mass 1, stiffness 180 and damping 18, decay is -9 and this is sqrt(720 - 324) / 2,
    // about 9.95. Damping squared must stay below 4 * mass * stiffness, or the root is zero or NaN
    // and c2 breaks with it.
    qreal frequency = std::sqrt(4 * kMass * SwipePhysics::kSpringStiffness -
                                SwipePhysics::kSpringDamping * SwipePhysics::kSpringDamping) /
                      (2 * kMass);
    qreal c1 = -1;
    // Cancels the starting speed: decay * c1 + c2 * frequency = 9 - 9 = 0. It reads the fields
    // above, so they must stay declared before it.
    qreal c2 = -decay * c1 / frequency;

    [[nodiscard]] qreal offset(qreal t) const {
        return std::exp(decay * t) * (c1 * std::cos(frequency * t) + c2 * std::sin(frequency * t));
    }
    [[nodiscard]] qreal speed(qreal t) const {
        const qreal wave = c1 * std::cos(frequency * t) + c2 * std::sin(frequency * t);
        const qreal slope =
            -c1 * frequency * std::sin(frequency * t) + c2 * frequency * std::cos(frequency * t);
        return std::exp(decay * t) * (decay * wave + slope);
    }
};

const Spring kSpring;

}  // namespace

qreal SwipePhysics::grabSign(qreal grabY) { return grabY >= kLowerHalf ? -1 : 1; }

std::optional<int> SwipePhysics::throwDirection(QPointF dragOffset, qreal vx) {
    // Speed outranks position: a card held at +200 but flicked at -900 px/s goes left. Both limits
    // are strict, so exactly 120 px at exactly 800 px/s springs back.
    const bool fast = std::abs(vx) > kFastRelease;
    if (fast) return vx > 0 ? 1 : -1;
    if (std::abs(dragOffset.x()) > kThrowDistance) return dragOffset.x() > 0 ? 1 : -1;
    return std::nullopt;
}

bool SwipePhysics::judgedRight(int direction, bool isCorrect) {
    return (direction > 0 && isCorrect) || (direction < 0 && !isCorrect);
}

QPointF SwipePhysics::flightEnd(QPointF dragOffset, int direction, QPointF velocity,
                                qreal screenWidth) {
    // Below 1 px/s sideways the slope counts as zero, which avoids a division by zero and a huge
    // slope from a nearly vertical release.
    const qreal slope = std::abs(velocity.x()) >= 1 ? velocity.y() / std::abs(velocity.x()) : 0;
    const qreal x = direction * (screenWidth + kFlightOvershoot);
    return {x, dragOffset.y() + slope * (x - dragOffset.x()) * kSlopeShare};
}

qreal SwipePhysics::rotation(qreal dx, qreal sign) {
    const qreal radians = dx / kPixelsPerDegree * sign * std::numbers::pi / 180.0;
    return std::clamp(radians, -kMaxTilt, kMaxTilt);
}

qreal SwipePhysics::dragProgress(qreal dx) {
    return std::clamp(std::abs(dx) / kFullDrag, 0.0, 1.0);
}

qreal SwipePhysics::behindOpacity(qreal dx) {
    return kBehindOpacity + (1 - kBehindOpacity) * dragProgress(dx);
}

qreal SwipePhysics::behindScale(qreal dx) {
    return kBehindScale + (1 - kBehindScale) * dragProgress(dx);
}

SwipePhysics::Face SwipePhysics::faceFor(qreal dx) {
    Face face;
    if (dx == 0) return face;
    face.tint = dx > 0 ? Face::Tint::approve : Face::Tint::reject;
    // The tint stops growing at 127.5 px (0.85 * 150), while the stamp goes on to full strength at
    // 150.
    face.tintOpacity = std::clamp(std::abs(dx) / kFullDrag, 0.0, kMaxTint);
    (dx > 0 ? face.approveStamp : face.rejectStamp) = dragProgress(dx);
    return face;
}

qreal SwipePhysics::flightProgress(std::chrono::milliseconds elapsed,
                                   std::chrono::milliseconds duration) {
    if (duration.count() <= 0) return 1;
    const qreal linear = std::clamp(qreal(elapsed.count()) / qreal(duration.count()), 0.0, 1.0);
    return easeIn().valueForProgress(linear);
}

qreal SwipePhysics::flightOpacity(qreal progress) {
    // Takes eased progress, so the fade starts at half the distance, not half the time; 0.75 gives
    // 0.5.
    return std::clamp(1 - (progress - 0.5) * 2, 0.0, 1.0);
}

qreal SwipePhysics::springProgress(std::chrono::milliseconds elapsed) {
    return std::clamp(1 + kSpring.offset(seconds(elapsed)), 0.0, 1.0);
}

bool SwipePhysics::springSettled(std::chrono::milliseconds elapsed) {
    const qreal t = seconds(elapsed);
    // Both tests are needed: the spring crosses its end at speed, and stands still for a moment at
    // the top of its overshoot.
    return std::abs(kSpring.offset(t)) < kSpringTolerance &&
           std::abs(kSpring.speed(t)) < kSpringTolerance;
}

SwipePhysics::Release::Frame SwipePhysics::Release::at(std::chrono::milliseconds elapsed) const {
    Frame frame;
    qreal t = 1;
    if (flinging) {
        frame.done = instant || elapsed >= kFlightTime;
        t = frame.done ? 1 : flightProgress(elapsed);
        frame.opacity = flightOpacity(t);
    } else {
        frame.done = instant || springSettled(elapsed);
        // Once done, t is exactly 1, so the card lands on `to` and not a tolerance short of it.
        t = frame.done ? 1 : springProgress(elapsed);
    }
    frame.offset = from + (to - from) * t;
    return frame;
}

SwipeDeck SwipeDeck::shuffled(QList<SwipeCard> cards, RandomSource &random) {
    // Fisher-Yates from the back: each place swaps with one at or before it, itself included.
    // nextInt(n) has to stay below n, or the swap leaves the list. Empty and one-card decks skip
    // the loop.
    for (qsizetype i = cards.size() - 1; i > 0; --i) {
        const auto j = qsizetype(random.nextInt(std::uint32_t(i + 1)));
        cards.swapItemsAt(i, j);
    }
    SwipeDeck deck;
    deck.cards = std::move(cards);
    return deck;
}

const SwipeCard *SwipeDeck::current() const {
    return currentIndex >= 0 && currentIndex < cards.size() ? &cards[currentIndex] : nullptr;
}

const SwipeCard *SwipeDeck::next() const {
    return currentIndex + 1 < cards.size() ? &cards[currentIndex + 1] : nullptr;
}

bool SwipeDeck::judge(int direction) {
    const SwipeCard *card = current();
    if (!card) return false;
    const bool right = SwipePhysics::judgedRight(direction, card->isCorrect);
    results.append(right);
    return right;
}

void SwipeDeck::advance() {
    // On the last card the index stays put, so current() still returns that card once finished. An
    // empty deck finishes at the first call.
    if (currentIndex < cards.size() - 1) {
        ++currentIndex;
        return;
    }
    finished = true;
}

int SwipeDeck::correctCount() const {
    return int(std::count(results.begin(), results.end(), true));
}
