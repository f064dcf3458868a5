/*
 * Each XP grant becomes an entry in one list, stamped with the frame clock's seconds, and
 * position, scale and opacity are all derived from the time since that stamp. addXp starts the
 * clock when it stands still; onFrame drops the bubbles that are done and stops the clock once the
 * list is empty. repaintBubbles compares the current boxes with those of its previous call, so a
 * change to the list has to be followed by a call to it, or old pixels stay on the screen.
 */
#include "tutor/ui/xp_bubbles_overlay.h"

#include <QPainter>
#include <algorithm>

#include "core/diagnostics.h"
#include "core/random_source.h"
#include "core/slot_guard.h"
#include "tutor/tutor_cubit.h"
#include "tutor/ui/tutor_effects_clock.h"

namespace {

constexpr QStringView kXpBubblesOverlayComponent = u"XpBubblesOverlay";
constexpr qreal kXpBubblesOverlayPaddingX = 14;
constexpr qreal kXpBubblesOverlayPaddingY = 8;
const QColor kXpBubblesOverlayGold(0xFF, 0xD7, 0x00);

QFont bubbleFontXpBubblesOverlay() {
    QFont font;
    font.setPixelSize(20);
    font.setBold(true);
    return font;
}

// Unscaled size of a bubble. It measures with the font that paintEvent draws with; if the two
// differed, the text would no longer fit its pill.
QSizeF pillSize(qint64 amount) {
    const QFontMetricsF metrics(bubbleFontXpBubblesOverlay());
    return {
        metrics.horizontalAdvance(XpBubbleMotion::label(amount)) + 2 * kXpBubblesOverlayPaddingX,
        metrics.height() + 2 * kXpBubblesOverlayPaddingY};
}

}  // namespace

XpBubblesOverlay::XpBubblesOverlay(QWidget *parent)
    : XpBubblesOverlay(SystemClock::instance(), *new SystemRandomSource, parent) {
    // The other constructor only binds a reference, so the source allocated for it is taken over
    // here and lives as long as the overlay.
    _ownRandom.reset(&_random);
}

XpBubblesOverlay::XpBubblesOverlay(const Clock &clock, RandomSource &random, QWidget *parent)
    : QWidget(parent),
      _clock(clock),
      _random(random),
      _frames(new EffectClock(
          kXpBubblesOverlayComponent, [this] { onFrame(); }, this)) {
    setObjectName(QStringLiteral("xpBubblesOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

XpBubblesOverlay::~XpBubblesOverlay() = default;

void XpBubblesOverlay::listenTo(const TutorCubit &tutor) {
    diag::print(kXpBubblesOverlayComponent, QStringLiteral("Initialized, listening to stream"));
    connect(&tutor, &TutorCubit::xpGranted, this, [this](qint64 amount) {
        guardSlot(kXpBubblesOverlayComponent, [&] { addXp(amount); });
    });
}

void XpBubblesOverlay::addXp(qint64 amount) {
    diag::print(kXpBubblesOverlayComponent,
                QStringLiteral("Received XP event: ") + QString::number(amount));
    const DateTime now = _clock.now();
    Bubble bubble;
    // Two grants within one microsecond would share the time: the id stays unique.
    _lastId = std::max(_lastId + 1, qint64(now.microsecondsSinceEpoch()));
    bubble.id = QString::number(_lastId);
    bubble.amount = amount;
    bubble.start = _spawner.next(now, size(), _random);
    // The clock has to run before its seconds are read for the stamp below. One that already runs
    // is left alone, because the bubbles in flight hold stamps taken from it.
    if (!_frames->isRunning()) _frames->restart();
    bubble.spawnedAt = _frames->seconds();
    _bubbles.append(bubble);
    // Under reduced motion nothing moves: a bubble would only stand there, so none shows.
    if (Motion::reduced()) {
        _bubbles.clear();
        _frames->stop();
    }
    // Needed after the clearing above too: it erases bubbles that were still in flight.
    repaintBubbles();
}

int XpBubblesOverlay::bubbleCount() const { return int(_bubbles.size()); }

bool XpBubblesOverlay::isTicking() const { return _frames->isRunning(); }

// Share of the flight done, held within 0 to 1. With a flight of 3 s, a bubble 0.75 s old gives
// 750 / 3000 = 0.25.
double XpBubblesOverlay::progressOf(const Bubble &bubble) const {
    const double elapsed = _frames->seconds() - bubble.spawnedAt;
    return std::clamp(elapsed * 1000.0 / XpBubbleMotion::kDurationMs, 0.0, 1.0);
}

QRectF XpBubblesOverlay::bubbleRect(const Bubble &bubble) const {
    const double t = progressOf(bubble);
    const QSizeF size = pillSize(bubble.amount);
    const QPointF topLeft =
        bubble.start + QPointF(XpBubbleMotion::sway(t), XpBubbleMotion::rise(t));
    const double scale = XpBubbleMotion::scale(t);
    const QPointF centre = topLeft + QPointF(size.width() / 2, size.height() / 2);
    // The box shrinks and grows around the pill's centre, not its corner. A 100 × 40 pill at (10,
    // 10) with scale 0.5 has its centre at (60, 30) and covers (35, 20) with size 50 × 20.
    return {centre.x() - size.width() * scale / 2, centre.y() - size.height() * scale / 2,
            size.width() * scale, size.height() * scale};
}

void XpBubblesOverlay::onFrame() {
    // A bubble whose flight is over leaves the list (its completion).
    _bubbles.removeIf([this](const Bubble &bubble) { return progressOf(bubble) >= 1; });
    if (_bubbles.isEmpty()) _frames->stop();
    // Also runs when the list has just become empty, since the last bubble's pixels still have to
    // be cleared.
    repaintBubbles();
}

void XpBubblesOverlay::repaintBubbles() {
    QRegion now;
    // The 2 px margin takes in the half of the outline that lies outside the box, and the soft
    // antialiased edge.
    for (const Bubble &bubble : std::as_const(_bubbles))
        now += bubbleRect(bubble).toAlignedRect().adjusted(-2, -2, 2, 2);
    // The old region is included because a bubble that moved or left must be erased where it
    // stood.
    update(now.united(_lastPainted));
    _lastPainted = now;
}

void XpBubblesOverlay::paintEvent(QPaintEvent *) {
    if (_bubbles.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(bubbleFontXpBubblesOverlay());
    for (const Bubble &bubble : std::as_const(_bubbles)) {
        const double t = progressOf(bubble);
        const QRectF box = bubbleRect(bubble);
        // At scale 0 there is nothing to draw.
        if (box.isEmpty()) continue;
        const double scale = XpBubbleMotion::scale(t);
        painter.save();
        painter.setOpacity(XpBubbleMotion::opacity(t));
        // With the origin at the box's centre, the scaling below matches bubbleRect, so the
        // drawing stays inside the region marked for repaint.
        painter.translate(box.center());
        painter.scale(scale, scale);
        const QSizeF size = pillSize(bubble.amount);
        const QRectF pill(-size.width() / 2, -size.height() / 2, size.width(), size.height());
        painter.setPen(QPen(QColor(255, 215, 0, 110), 1.5));
        painter.setBrush(QColor(0, 0, 0, 90));
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter.setPen(kXpBubblesOverlayGold);
        painter.drawText(pill, Qt::AlignCenter, XpBubbleMotion::label(bubble.amount));
        painter.restore();
    }
}

#include "moc_xp_bubbles_overlay.cpp"
