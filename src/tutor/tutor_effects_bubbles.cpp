/*
 * Moves a set of text bubbles that rise, sway, push each other apart and stay inside a window. A
 * field's update decides whether to spawn a fresh set or start hiding the current one, and its
 * tick then advances age, opacity and position. Within a tick the order is integration,
 * collisions, then bounds, so a push from a neighbour can't leave a bubble outside the limits.
 * Coordinates grow downwards, so a negative vertical speed means rising.
 */
#include "tutor/tutor_effects_bubbles.h"

#include <QRectF>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "core/random_source.h"

namespace {

// Neighbours keep about 12 px apart sideways and 24 px vertically.
constexpr double kGapX = 6;
constexpr double kGapY = 12;
constexpr double kEdge = 16;
constexpr double kSideMargin = 8;
constexpr double kMinRiseBand = 120;

QRectF collisionBox(const SuggestionBubble &bubble) {
    return QRectF(bubble.position, bubble.sizeOrDefault()).adjusted(-kGapX, -kGapY, kGapX, kGapY);
}

// Distance that separates two overlapping intervals, measured from the one that ends first. For
// 0..10 and 6..16 it is 10 - 6 = 4. The result means nothing unless the caller has already found
// an overlap.
double overlap(double firstLow, double firstHigh, double secondLow, double secondHigh) {
    return firstHigh < secondHigh ? firstHigh - secondLow : secondHigh - firstLow;
}

}  // namespace

// Layout works with the default until a real size has been set.
QSizeF SuggestionBubble::sizeOrDefault() const {
    return size.value_or(SuggestionPhysics::kDefaultSize);
}

namespace SuggestionPhysics {

const QList<QColor> &palette() {
    static const QList<QColor> colors{QColor(0xFF, 0xD5, 0x4F), QColor(0xF0, 0x62, 0x92),
                                      QColor(0x81, 0xC7, 0x84), QColor(0x64, 0xB5, 0xF6)};
    return colors;
}

QList<SuggestionBubble> spawn(const QStringList &texts, QSizeF window, double bottomInset,
                              RandomSource &random) {
    const auto count = static_cast<int>(texts.size());
    // In a window too narrow for the margins this falls back to kEdge, which makes the slots zero
    // wide instead of negative.
    const double right = std::max(kEdge, window.width() - kDefaultSize.width() - kEdge);
    // With right at 316 and three texts, each slot is (316 - 16) / 3 = 100 wide. The lower limit
    // of 1 avoids dividing by zero for an empty list.
    const double slotWidth = (right - kEdge) / std::max(count, 1);
    QList<int> slots;
    for (int i = 0; i < count; ++i) slots.append(i);
    // Shuffles the columns so that horizontal order doesn't follow text order, while each bubble
    // still gets a column of its own.
    for (int i = count - 1; i > 0; --i)
        std::swap(slots[i], slots[static_cast<int>(random.nextInt(static_cast<uint32_t>(i + 1)))]);
    QList<SuggestionBubble> bubbles;
    bubbles.reserve(count);
    for (int i = 0; i < count; ++i) {
        SuggestionBubble bubble;
        bubble.text = texts[i];
        bubble.color = palette()[i % palette().size()];
        bubble.delay = i * kSpawnGap;
        bubble.phase = random.nextDouble() * 2 * M_PI;
        bubble.wobble = 20 + random.nextDouble() * 25;
        const double x = kEdge + slots[i] * slotWidth + random.nextDouble() * slotWidth;
        // Each later bubble starts 26 px higher than the one before, plus a random lift, which
        // staggers the set vertically as well.
        const double y = window.height() - bottomInset - kDefaultSize.height() - 26.0 * i -
                         random.nextDouble() * 40;
        bubble.position = QPointF(x, y);
        const double vx = (random.nextDouble() - 0.5) * 24;
        const double vy = -10 - random.nextDouble() * 10;
        bubble.velocity = QPointF(vx, vy);
        bubbles.append(bubble);
    }
    return bubbles;
}

// Order counts: the same texts in a different sequence are a different set.
bool displayedEquals(const QList<SuggestionBubble> &bubbles, const QStringList &texts) {
    if (bubbles.size() != texts.size()) return false;
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (bubbles[i].text != texts[i]) return false;
    return true;
}

void integrate(SuggestionBubble &bubble, double dt) {
    // The clamp keeps a long step from turning the damping negative, which would reverse the
    // velocity.
    const double damp = std::clamp(1 - 0.8 * dt, 0.0, 1.0);
    const double vx =
        bubble.velocity.x() * damp + std::sin(bubble.age * 1.5 + bubble.phase) * bubble.wobble * dt;
    // The constant lift and the damping balance at about 18 / 0.8 = 22.5 px/s upwards for small
    // steps, so bubbles don't accelerate without end.
    const double vy = (bubble.velocity.y() - 18 * dt) * damp;
    bubble.velocity = QPointF(vx, vy);
    bubble.position += bubble.velocity * dt;
}

// One pass over each pair, using positions already shifted by earlier pairs. A push can create a
// new overlap with a bubble handled before, which is left to the next tick.
void resolveCollisions(QList<SuggestionBubble> &bubbles) {
    for (qsizetype i = 0; i < bubbles.size(); ++i) {
        for (qsizetype j = i + 1; j < bubbles.size(); ++j) {
            SuggestionBubble &a = bubbles[i];
            SuggestionBubble &b = bubbles[j];
            if (!a.started() || !b.started()) continue;
            const QRectF boxA = collisionBox(a);
            const QRectF boxB = collisionBox(b);
            const bool overlapping = boxA.left() < boxB.right() && boxB.left() < boxA.right() &&
                                     boxA.top() < boxB.bottom() && boxB.top() < boxA.bottom();
            if (!overlapping) continue;
            const double overlapX = overlap(boxA.left(), boxA.right(), boxB.left(), boxB.right());
            const double overlapY = overlap(boxA.top(), boxA.bottom(), boxB.top(), boxB.bottom());
            // Separates along the axis that needs the shorter push. With overlaps of 8 across and
            // 20 down, each bubble moves 4 px sideways.
            if (overlapX < overlapY) {
                const double sign = boxA.center().x() >= boxB.center().x() ? 1 : -1;
                a.position.rx() += sign * overlapX / 2;
                b.position.rx() -= sign * overlapX / 2;
                const double va = a.velocity.x();
                // The two swap speeds on this axis and lose 30%: 10 and -20 become -14 and 7.
                a.velocity.setX(b.velocity.x() * 0.7);
                b.velocity.setX(va * 0.7);
            } else {
                const double sign = boxA.center().y() >= boxB.center().y() ? 1 : -1;
                a.position.ry() += sign * overlapY / 2;
                b.position.ry() -= sign * overlapY / 2;
                const double va = a.velocity.y();
                a.velocity.setY(b.velocity.y() * 0.7);
                b.velocity.setY(va * 0.7);
            }
        }
    }
}

void applyBounds(QList<SuggestionBubble> &bubbles, QSizeF window, double topLimit,
                 double bottomInset) {
    const double floor = window.height() - bottomInset;
    // Keeps at least kMinRiseBand between the top limit and the floor. With the floor at 300 and a
    // limit of 200, the top becomes 180.
    const double top = std::min(topLimit, floor - kMinRiseBand);
    for (SuggestionBubble &bubble : bubbles) {
        const QSizeF size = bubble.sizeOrDefault();
        const double right = window.width() - size.width() - kSideMargin;
        if (bubble.position.x() < kSideMargin) {
            bubble.position.setX(kSideMargin);
            // Taking the absolute value sends the bubble inwards even if it was already heading
            // that way; a plain sign flip could drive it back into the edge.
            bubble.velocity.setX(std::abs(bubble.velocity.x()) * 0.5);
        } else if (bubble.position.x() > right) {
            bubble.position.setX(right);
            bubble.velocity.setX(-std::abs(bubble.velocity.x()) * 0.5);
        }
        const double bottom = floor - size.height();
        if (bubble.position.y() < top) {
            bubble.position.setY(top);
            bubble.velocity.setY(std::abs(bubble.velocity.y()) * 0.4);
        } else if (bubble.position.y() > bottom) {
            bubble.position.setY(bottom);
            bubble.velocity.setY(-std::abs(bubble.velocity.y()) * 0.4);
        }
    }
}

}  // namespace SuggestionPhysics

// Returns true only when a new set was spawned; starting to hide returns false.
bool SuggestionField::update(const QStringList &texts, bool visible, QSizeF window,
                             double bottomInset, RandomSource &random) {
    if (visible && !texts.isEmpty()) {
        // Unchanged texts keep their bubbles and motion, but if they are already fading out the
        // set is spawned anew.
        if (!_hiding && SuggestionPhysics::displayedEquals(_bubbles, texts)) return false;
        show(texts, window, bottomInset, random);
        return true;
    }
    // Only marks the set; tick fades it and removes it once it is invisible.
    if (!_bubbles.isEmpty() && !_hiding) _hiding = true;
    return false;
}

void SuggestionField::show(const QStringList &texts, QSizeF window, double bottomInset,
                           RandomSource &random) {
    _hiding = false;
    _bubbles = SuggestionPhysics::spawn(texts, window, bottomInset, random);
}

SuggestionField::Tick SuggestionField::tick(double elapsed, QSizeF window, double topLimit,
                                            double bottomInset) {
    const double dtRaw = elapsed - _lastElapsed;
    // Stored even when the tick is skipped, so after the clock restarts from a lower value only
    // that one tick is lost.
    _lastElapsed = elapsed;
    if (!(dtRaw > 0)) return Tick::Skipped;
    // Motion uses the capped step so a stall can't fling bubbles across the window, while age and
    // fades follow the real elapsed time.
    const double dt = std::min(dtRaw, SuggestionPhysics::kMaxStep);
    bool anyVisible = false;
    for (SuggestionBubble &bubble : _bubbles) {
        bubble.age += dtRaw;
        if (_hiding)
            bubble.opacity = std::max(0.0, bubble.opacity - dtRaw / SuggestionPhysics::kFadeOut);
        else if (bubble.started())
            bubble.opacity = std::min(1.0, bubble.opacity + dtRaw / SuggestionPhysics::kFadeIn);
        if (bubble.opacity > 0 || !_hiding) anyVisible = true;
        if (bubble.started()) SuggestionPhysics::integrate(bubble, dt);
    }
    SuggestionPhysics::resolveCollisions(_bubbles);
    SuggestionPhysics::applyBounds(_bubbles, window, topLimit, bottomInset);
    // Emptied is reported once per hide, because clearing the flag here makes later ticks return
    // Moved or Skipped.
    if (_hiding && !anyVisible) {
        _bubbles.clear();
        _hiding = false;
        return Tick::Emptied;
    }
    return Tick::Moved;
}
