/*
 * Shows reply suggestions as bubbles: SuggestionField holds them and moves them on, while this
 * code measures, times and paints them. setInputs passes a set to the field, or keeps it until the
 * widget is visible and has a size; showFresh then measures the bubbles and, unless motion is
 * reduced, sees that the frame clock runs. Each frame ticks the field and invalidates the places
 * where bubbles were and are. paintEvent positions, scales and fades each bubble, and
 * SuggestionBubblePainter supplies its picture from a cache.
 */
#include "tutor/ui/suggestions_overlay.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>

#include "core/random_source.h"
#include "core/slot_guard.h"
#include "tutor/ui/tutor_effects_clock.h"
#include "ui/icons.h"
#include "ui/painting/blur.h"

namespace {

constexpr QStringView kSuggestionsOverlayComponent = u"SuggestionsOverlay";
constexpr qreal kSuggestionsOverlayPaddingX = 16;
constexpr qreal kSuggestionsOverlayPaddingY = 12;
constexpr qreal kSuggestionsOverlayIcon = 18;
constexpr qreal kSuggestionsOverlayGap = 8;
// Room left around the pill for the glow, on each side. It is two sigmas wide, so the blur has
// mostly faded out before the image ends.
constexpr qreal kGlow = 10;
constexpr qreal kGlowSigma = 5;

QFont bubbleFontSuggestionsOverlay() {
    QFont font;
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The height of 10000 only gives the text room to wrap. Font and wrap flag must match those in
// paintPill, or the measured box would not fit the drawn lines.
QRectF textBox(const QString &text, qreal maxTextWidth) {
    const QFontMetricsF metrics(bubbleFontSuggestionsOverlay());
    return metrics.boundingRect(QRectF(0, 0, std::max(1.0, maxTextWidth), 10000), Qt::TextWordWrap,
                                text);
}

// A bubble 42 px high gets a radius of 21 and fully round ends; from 44 px on the radius stays at
// 22.
qreal cornerRadius(QSizeF size) { return std::min(size.height() / 2, 22.0); }

}  // namespace

QSizeF SuggestionBubblePainter::measure(const QString &text, qreal maximumWidth) {
    // The icon, the gap and both side paddings take 58 px, so a maximum of 300 leaves 242 for the
    // words.
    const qreal maxText = maximumWidth - 2 * kSuggestionsOverlayPaddingX - kSuggestionsOverlayIcon -
                          kSuggestionsOverlayGap;
    const QRectF box = textBox(text, maxText);
    // Rounding up matters: paintPill takes the same 58 px off again, and a width even slightly
    // below the measured one could wrap the text differently. The height is at least 18 + 24 = 42.
    return {std::ceil(box.width() + 2 * kSuggestionsOverlayPaddingX + kSuggestionsOverlayIcon +
                      kSuggestionsOverlayGap),
            std::ceil(std::max(box.height(), kSuggestionsOverlayIcon) +
                      2 * kSuggestionsOverlayPaddingY)};
}

// The returned reference points into the cache and holds only until the next call that inserts or
// clears, so use it at once.
const QImage &SuggestionBubblePainter::glow(QSizeF size, const QColor &color,
                                            qreal devicePixelRatio) {
    const QString key = QStringLiteral("%1x%2/%3/%4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.rgba())
                            .arg(devicePixelRatio);
    auto found = _glows.constFind(key);
    if (found != _glows.cend()) return *found;
    // A glow a few pixels wide loses nothing at half resolution.
    const qreal scale = devicePixelRatio / 2;
    const QSizeF outer(size.width() + 2 * kGlow, size.height() + 2 * kGlow);
    QImage image(
        QSize(int(std::ceil(outer.width() * scale)), int(std::ceil(outer.height() * scale))),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends this painter before blurImage works on the same pixels.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        QColor fill = color;
        fill.setAlphaF(0.55f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(QPointF(kGlow, kGlow), size), cornerRadius(size),
                          cornerRadius(size));
    }
    // The sigma is in logical pixels and has to shrink with the image: at a pixel ratio of 1 it
    // becomes 2.5.
    blurImage(image, kGlowSigma * scale);
    // The cache holds the looks of the bubbles on show; a new set of texts starts it afresh.
    if (_glows.size() > 32) _glows.clear();
    return *_glows.insert(key, image);
}

// Expects the painter's origin at the bubble's top left corner; the glow reaches kGlow beyond it
// on every side, into negative coordinates.
void SuggestionBubblePainter::paint(QPainter &painter, const SuggestionBubble &bubble,
                                    qreal devicePixelRatio, bool blur) {
    const QSizeF size = bubble.sizeOrDefault();
    const QRectF outer = QRectF(QPointF(0, 0), size).adjusted(-kGlow, -kGlow, kGlow, kGlow);
    if (!blur) {
        paintPlain(painter, bubble, size);
        return;
    }
    // The kept image carries its pixel ratio: drawn at a point it takes its logical size.
    painter.drawImage(outer.topLeft(), look(bubble, size, devicePixelRatio));
}

void SuggestionBubblePainter::paintPlain(QPainter &painter, const SuggestionBubble &bubble,
                                         QSizeF size) {
    const QRectF pill(QPointF(0, 0), size);
    const qreal radius = cornerRadius(size);
    QColor ring = bubble.color;
    ring.setAlphaF(0.2f);
    painter.setPen(QPen(ring, kGlow / 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(pill.adjusted(-kGlow / 4, -kGlow / 4, kGlow / 4, kGlow / 4), radius,
                            radius);
    paintPill(painter, bubble, size);
}

void SuggestionBubblePainter::paintPill(QPainter &painter, const SuggestionBubble &bubble,
                                        QSizeF size) {
    const QRectF pill(QPointF(0, 0), size);
    const qreal radius = cornerRadius(size);
    QColor fill = bubble.color;
    fill.setAlphaF(0.22f);
    QColor rim = bubble.color;
    rim.setAlphaF(0.7f);
    painter.setPen(QPen(rim, 1.2));
    // A dark base goes under the tint so that the white text keeps its contrast on bright
    // backgrounds. The rim pen stays set for both passes, so its 0.7 alpha builds up to about
    // 0.91.
    painter.setBrush(QColor(15, 23, 42, 150));
    painter.drawRoundedRect(pill, radius, radius);
    painter.setBrush(fill);
    painter.drawRoundedRect(pill, radius, radius);
    const QRectF icon(kSuggestionsOverlayPaddingX, (size.height() - kSuggestionsOverlayIcon) / 2,
                      kSuggestionsOverlayIcon, kSuggestionsOverlayIcon);
    Icons::paint(painter, Icon::lightbulb, icon, bubble.color);
    painter.setPen(Qt::white);
    painter.setFont(bubbleFontSuggestionsOverlay());
    // The text starts at x = 16 + 18 + 8 = 42 and stops 16 px before the right edge, the same room
    // that measure() reckoned with.
    const QRectF text(
        icon.right() + kSuggestionsOverlayGap, kSuggestionsOverlayPaddingY,
        size.width() - icon.right() - kSuggestionsOverlayGap - kSuggestionsOverlayPaddingX,
        size.height() - 2 * kSuggestionsOverlayPaddingY);
    painter.drawText(text, Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft, bubble.text);
}

const QImage &SuggestionBubblePainter::look(const SuggestionBubble &bubble, QSizeF size,
                                            qreal devicePixelRatio) {
    // A bubble looks the same from frame to frame: only where it stands, its opacity and its
    // scale change, so the glow, the pill and the words are drawn once into a kept image.
    const QString key = QStringLiteral("%1x%2/%3/%4/%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(bubble.color.rgba())
                            .arg(devicePixelRatio)
                            .arg(bubble.text);
    auto found = _looks.constFind(key);
    if (found != _looks.cend()) return *found;
    const QSizeF outer(size.width() + 2 * kGlow, size.height() + 2 * kGlow);
    QImage image(QSize(int(std::ceil(outer.width() * devicePixelRatio)),
                       int(std::ceil(outer.height() * devicePixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so that the painter below works in logical units and paint() can draw
    // the image at a point without scaling it.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The glow image carries no pixel ratio of its own, so it is drawn into an explicit
        // rectangle that brings it back to full size.
        p.drawImage(QRectF(QPointF(0, 0), outer), glow(size, bubble.color, devicePixelRatio));
        p.translate(kGlow, kGlow);
        paintPill(p, bubble, size);
    }
    // The cache holds the looks of the bubbles on show; a new set of texts starts it afresh.
    if (_looks.size() > 32) _looks.clear();
    return *_looks.insert(key, image);
}

SuggestionsOverlay::SuggestionsOverlay(QWidget *parent)
    : SuggestionsOverlay(*new SystemRandomSource, parent) {
    // The delegated constructor has only bound the reference; from here on the overlay owns the
    // source it created. With the other constructor _ownRandom stays null and the caller keeps
    // ownership.
    _ownRandom.reset(&_random);
}

SuggestionsOverlay::SuggestionsOverlay(RandomSource &random, QWidget *parent)
    : QWidget(parent),
      _random(random),
      _frames(new EffectClock(
          kSuggestionsOverlayComponent, [this] { onFrame(); }, this)) {
    setObjectName(QStringLiteral("suggestionsOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

// Defined here because the header only forward-declares RandomSource, and unique_ptr needs the
// complete type to delete it.
SuggestionsOverlay::~SuggestionsOverlay() = default;

void SuggestionsOverlay::setInputs(const QStringList &suggestions, bool visible, qreal topLimit,
                                   qreal bottomInset) {
    // Stored before any return, since a postponed set and every later frame read the limits from
    // these members.
    _topLimit = topLimit;
    _bottomInset = bottomInset;
    const bool wanted = visible && !suggestions.isEmpty();
    // The spawn band needs the window's size: until the view has been laid out and shown the
    // set waits for its first frame.
    if (!isVisible() || size().isEmpty()) {
        _pending = suggestions;
        // A later call replaces the waiting set, and one with nothing to show cancels it, so
        // suggestions withdrawn before the first show do not turn up afterwards.
        _pendingShow = wanted;
        return;
    }
    // Also disarms timers that showPendingSoon has already queued.
    _pendingShow = false;
    if (_field.update(suggestions, visible, size(), bottomInset, _random)) {
        showFresh();
        return;
    }
    if (_field.hiding() && Motion::reduced()) {
        // Nothing moves under reduced motion: the bubbles go at once instead of fading.
        _field.clear();
        _frames->stop();
        repaintBubbles();
    }
}

void SuggestionsOverlay::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    showPendingSoon();
}

void SuggestionsOverlay::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The new width may change the wrapping of bubbles already on show.
    measureBubbles();
    showPendingSoon();
}

void SuggestionsOverlay::showPendingSoon() {
    if (!_pendingShow) return;
    // Waits for the current event to finish. A show and a resize may both queue a call, but the
    // first that gets through clears _pendingShow and the others do nothing. If the size is still
    // empty, setInputs stores the set again for the next resize.
    QTimer::singleShot(0, this, [this] {
        guardSlot(kSuggestionsOverlayComponent, [&] {
            if (_pendingShow && isVisible()) setInputs(_pending, true, _topLimit, _bottomInset);
        });
    });
}

void SuggestionsOverlay::showFresh() {
    // Sizes come first, because repaintBubbles works out the areas to invalidate from them.
    measureBubbles();
    if (Motion::reduced()) {
        // A still picture: every bubble where it starts, fully shown.
        for (SuggestionBubble &bubble : _field.bubbles()) bubble.opacity = 1;
        repaintBubbles();
        return;
    }
    // A running clock keeps its time; a stopped one begins again at zero.
    if (!_frames->isRunning()) {
        // Both clocks start over together, as onFrame passes the frame clock's seconds to the
        // field.
        _field.restartClock();
        _frames->restart();
    }
    repaintBubbles();
}

bool SuggestionsOverlay::isTicking() const { return _frames->isRunning(); }

int SuggestionsOverlay::bubbleCount() const { return int(_field.bubbles().size()); }

// Leaves 16 px on either side in a narrow view: 320 px gives 288, and from 332 px on the limit is
// 300.
qreal SuggestionsOverlay::maximumBubbleWidth() const { return std::min(width() - 32.0, 300.0); }

QSizeF SuggestionsOverlay::measure(const QString &text) const {
    return SuggestionBubblePainter::measure(text, maximumBubbleWidth());
}

void SuggestionsOverlay::measureBubbles() {
    // Text layout does not change between frames: a bubble is measured once, or again after
    // the view's width changed the room it has.
    for (SuggestionBubble &bubble : _field.bubbles()) bubble.size = measure(bubble.text);
}

QRectF SuggestionsOverlay::drawnRect(const SuggestionBubble &bubble) const {
    const QRectF box(bubble.position, bubble.sizeOrDefault());
    // At opacity 0.5 the scale is 0.95, so a 200 x 42 box is drawn as 190 x 39.9 about the same
    // centre. paintEvent repeats this formula, and the two must stay equal.
    const qreal scale = 0.9 + 0.1 * bubble.opacity;
    const QPointF centre = box.center();
    return {centre.x() - box.width() * scale / 2, centre.y() - box.height() * scale / 2,
            box.width() * scale, box.height() * scale};
}

void SuggestionsOverlay::onFrame() {
    const SuggestionField::Tick tick =
        _field.tick(_frames->seconds(), size(), _topLimit, _bottomInset);
    // Emptied stops the clock but still repaints below, which wipes the last bubbles off the
    // screen.
    if (tick == SuggestionField::Tick::Emptied) _frames->stop();
    if (tick != SuggestionField::Tick::Skipped) repaintBubbles();
}

void SuggestionsOverlay::repaintBubbles() {
    QRegion now;
    for (const SuggestionBubble &bubble : _field.bubbles())
        if (bubble.opacity > 0)
            now += drawnRect(bubble).toAlignedRect().adjusted(-kGlow, -kGlow, kGlow, kGlow);
    update(now.united(_lastPainted));
    _lastPainted = now;
}

void SuggestionsOverlay::paintEvent(QPaintEvent *) {
    if (_field.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const SuggestionBubble &bubble : _field.bubbles()) {
        if (bubble.opacity <= 0) continue;
        const QRectF box = drawnRect(bubble);
        const qreal scale = 0.9 + 0.1 * bubble.opacity;
        painter.save();
        painter.setOpacity(bubble.opacity);
        // Moving to the scaled corner first and scaling afterwards lets the painter draw at the
        // unscaled size, so the cached image serves every step of the fade.
        painter.translate(box.topLeft());
        painter.scale(scale, scale);
        _painter.paint(painter, bubble, devicePixelRatioF());
        painter.restore();
    }
}

#include "moc_suggestions_overlay.cpp"
