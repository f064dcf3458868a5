/*
 * Draws the small pieces the roadmap screens are put together from: rail, dots, badges, pills,
 * cards and labels. Painting mostly follows one path: paintEvent names what its look depends on, a
 * picture is made when that name, the size or the pixel ratio is new, and the picture is copied to
 * the screen. Some pictures are kept by the widget and some are shared through cachedDerivedImage,
 * so whatever changes a look must be part of its variant or key. The pulsing dot redraws its halo
 * for each frame and may lay it over a stored picture of the window beneath. Fading is passed
 * along as a property that fadeContent writes and fadeOf reads.
 */
#include "roadmap/ui/roadmap_painted.h"

#include <QBackingStore>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/slot_guard.h"
#include "roadmap/ui/roadmap_style.h"
#include "ui/cached_picture.h"
#include "ui/image_cache.h"
#include "ui/keyboard_access.h"
#include "ui/painting/bands.h"
#include "ui/painting/beneath.h"
#include "ui/painting/blur.h"
#include "ui/painting/box_shadow.h"
#include "ui/painting/pixels.h"
#include "ui/style/app_fonts.h"
#include "ui/stylish_spinner.h"

using namespace Qt::StringLiterals;
namespace S = RoadmapStyle;

namespace {

// Emoji pictures hold two pixels per logical pixel whatever the screen's ratio is; makeEmojiLabel
// divides by the same number to get the label's size back.
constexpr qreal kEmojiPixelRatio = 2.0;
// Name of the dynamic property with a widget's opacity; a widget that was never faded does not
// have it.
constexpr const char *kFade = "roadmapFade";

// A picture at an opacity, made once per picture and opacity while it is recently used.
QPixmap fadedPixmap(const QPixmap &source, qreal opacity) {
    // The cache key of a pixmap changes with its content, so a label given a new picture does not
    // get the faded copy of its old one.
    const QString key = QStringLiteral("faded:%1/%2").arg(source.cacheKey()).arg(opacity);
    QPixmap faded;
    if (QPixmapCache::find(key, &faded)) return faded;
    // The copy has the source's size in pixels and takes over its pixel ratio before painting
    // starts, so drawing at 0,0 covers it one to one without scaling.
    faded = QPixmap(source.size());
    faded.setDevicePixelRatio(source.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, source);
    painter.end();
    QPixmapCache::insert(key, faded);
    return faded;
}

}  // namespace

// Fades a finished piece of the screen by going through the root and its present descendants;
// widgets added afterwards keep full opacity. Calls multiply: 0.5 followed by 0.5 leaves 0.25, so
// it has to run once per build and not once per refresh. Painters here read the stored value
// through fadeOf, while labels get their picture or text colour changed as well.
void fadeContent(QWidget *root, qreal opacity) {
    QList<QWidget *> pieces = root->findChildren<QWidget *>();
    // findChildren returns the descendants without the widget it is called on.
    pieces.prepend(root);
    for (QWidget *piece : pieces) {
        piece->setProperty(kFade, fadeOf(piece) * opacity);
        auto *label = qobject_cast<QLabel *>(piece);
        if (!label) continue;
        const QPixmap picture = label->pixmap();
        // A label that shows a picture has no text colour worth changing, so the palette step is
        // skipped for it.
        if (!picture.isNull()) {
            label->setPixmap(fadedPixmap(picture, opacity));
            continue;
        }
        // The colour keeps the translucency it had: alpha 0.8 at opacity 0.5 becomes 0.4. The role
        // is asked from the label, because a label may take its text colour from another role than
        // WindowText.
        QPalette palette = label->palette();
        const QColor color = palette.color(label->foregroundRole());
        palette.setColor(label->foregroundRole(), withOpacity(color, color.alphaF() * opacity));
        label->setPalette(palette);
    }
}

// The validity check matters: an unset property read as a number would give 0 and make every
// widget that was never faded invisible.
qreal fadeOf(const QWidget *widget) {
    const QVariant fade = widget->property(kFade);
    return fade.isValid() ? fade.toReal() : 1.0;
}

// Copies the kept picture and runs the callback only when there is none, or when the variant, the
// size or the pixel ratio differs. The caller must put everything else the callback depends on
// into the variant, or call clear() when it changes; otherwise the old picture stays on screen.
// The callback paints in logical coordinates.
void StillPicture::draw(QPainter &painter, const QWidget &widget, quint64 variant,
                        const std::function<void(QPainter &)> &paint) {
    const QSize size = widget.size();
    const qreal ratio = widget.devicePixelRatioF();
    if (size.isEmpty()) return;
    if (_pixmap.isNull() || variant != _variant || size != _size || ratio != _ratio) {
        // Pixels are the logical size times the ratio, rounded: 101 by 40 at 1.5 gives 152 by 60.
        // The new pixmap's content is undefined until it is filled.
        _pixmap = QPixmap(size * ratio);
        _pixmap.setDevicePixelRatio(ratio);
        _pixmap.fill(Qt::transparent);
        QPainter still(&_pixmap);
        paint(still);
        still.end();
        _variant = variant;
        _size = size;
        _ratio = ratio;
    }
    painter.drawPixmap(0, 0, _pixmap);
}

StillTextLabel::StillTextLabel(const QString &text, QWidget *parent) : WrappedLabel(text, parent) {}

void StillTextLabel::paintEvent(QPaintEvent *event) {
    // When the kept picture reports that it did not paint, the label draws its text the ordinary
    // way.
    if (!_picture.paint(*this)) QLabel::paintEvent(event);
}

void StillTextLabel::hideEvent(QHideEvent *event) {
    QLabel::hideEvent(event);
    // A hidden label holds no picture; the next paint after it is shown makes one again.
    _picture.drop();
}

// The label comes back without a parent, so the caller must put it into a layout or give it one.
// It has to be called on the GUI thread: it creates a widget and uses an unlocked static table.
QLabel *makeEmojiLabel(const QString &emoji, int pixelSize) {
    // The colour font's glyphs are pictures decoded on every measure and draw: each emoji is
    // drawn once per size for the process and shown as a picture.
    // The colour font first: the text fonts hold plain outlines of some of them (☕, ✈, ☀).
    const QFont font = AppFonts::font(u"Noto Color Emoji"_s, pixelSize, 400);
    // One key serves both the shared image and the pixmap table below. The pixel ratio is left out
    // of it because it is a constant here.
    const QString key = QStringLiteral("emoji:%1/%2").arg(emoji).arg(pixelSize);
    const QImage picture = cachedDerivedImage(key, [&] {
        const QFontMetricsF metrics(font);
        // Rounded up so that the glyph is not cut at the right or the bottom: an advance of 23.4
        // gives a box 24 wide and a picture 48 pixels wide.
        const QSizeF size(std::ceil(metrics.horizontalAdvance(emoji)), std::ceil(metrics.height()));
        QImage image((size * kEmojiPixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(kEmojiPixelRatio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setFont(font);
        painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, emoji);
        painter.end();
        return image;
    });
    // Every label of an emoji shares one pixmap.
    static QHash<QString, QPixmap> pixmaps;
    // Entries are not removed, so the table grows by one for each new pair of emoji and size and
    // then stays as it is.
    auto found = pixmaps.find(key);
    if (found == pixmaps.end()) found = pixmaps.insert(key, QPixmap::fromImage(picture));
    auto *label = new QLabel;
    label->setPixmap(*found);
    // The label holds only a picture, so this name is what assistive tools have to read.
    label->setAccessibleName(emoji);
    // Back from pixels to logical size: a picture 48 pixels wide gives a label 24 wide.
    label->setFixedSize((QSizeF(picture.size()) / kEmojiPixelRatio).toSize());
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Makes a text label without a parent; the caller's layout takes it over. The colour is set under
// WindowText, the role fadeContent later finds through foregroundRole and thins out.
QLabel *makeText(const QString &text, const QFont &font, const QColor &color, bool wrap) {
    auto *label = new StillTextLabel(text);
    label->setFont(font);
    label->setWordWrap(wrap);
    // Without this a text that looks like markup would be read as rich text instead of being shown
    // as written.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // Inside a scroll area's viewport a label would take the text role of its base.
    label->setForegroundRole(QPalette::WindowText);
    // Clicks go through the text to the card or row it lies on.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// --- RailView ------------------------------------------------------------------------------

RailView::RailView(RailSegments segments, QWidget *parent) : QWidget(parent), _segments(segments) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void RailView::setSegments(const RailSegments &segments) {
    if (segments == _segments) return;
    _segments = segments;
    // Needed because paintEvent passes the constant variant 0: the kept picture cannot tell by
    // itself that the segments changed.
    _still.clear();
    update();
}

// Cuts a stretch into from/to pairs, the last one shortened to the end. Were the dash 4 and the
// gap 4, the stretch from 0 to 18 would give 0 to 4, 8 to 12 and 16 to 18. An empty or reversed
// stretch gives none. The dash and gap together must be above zero, or the loop would not advance.
QList<QPair<qreal, qreal>> RailView::dashes(qreal start, qreal end) {
    QList<QPair<qreal, qreal>> pieces;
    for (qreal y = start; y < end; y += S::kRailDash + S::kRailDashGap)
        pieces.append({y, std::min(y + S::kRailDash, end)});
    return pieces;
}

void RailView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The pulse in front of a node repaints a piece of the rail 25 times a second: the rail is
    // copied from its picture instead of its antialiased strokes being rasterised again.
    _still.draw(painter, *this, 0, [this](QPainter &still) { paintRail(still); });
}

void RailView::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Frees the picture of a row that is off screen; the next paint draws it anew.
    _still.clear();
}

// Draws the rail above and below the node and leaves kRailGap free on both sides of its centre,
// which is the middle of the row unless the segments name another. In a row 100 high with a gap of
// 12, the parts run from 0 to 38 and from 62 to 100. The first row has nothing above its node and
// the last nothing below.
void RailView::paintRail(QPainter &painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal centre = _segments.nodeCentre.value_or(height() / 2.0);
    const auto segment = [&](qreal start, qreal end, bool reached) {
        // A node closer to the row's edge than the gap leaves no room, and the end comes out
        // before the start.
        if (start >= end) return;
        if (reached) {
            painter.setPen(QPen(S::kRailTeal, S::kRailWidth, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(S::kRailX, start), QPointF(S::kRailX, end));
            return;
        }
        // Flat caps keep each dash at its exact length; round ones would reach half a pen width
        // into the gaps on both sides.
        painter.setPen(
            QPen(withOpacity(S::kMutedGrey, 0.7), S::kRailWidth, Qt::SolidLine, Qt::FlatCap));
        for (const auto &[from, to] : dashes(start, end))
            painter.drawLine(QPointF(S::kRailX, from), QPointF(S::kRailX, to));
    };
    if (!_segments.isFirst) segment(0, centre - S::kRailGap, _segments.reachedAbove);
    if (!_segments.isLast) segment(centre + S::kRailGap, height(), _segments.reachedBelow);
}

// --- DashedBorder --------------------------------------------------------------------------

class DashedOutline final : public QWidget {
public:
    // The outline is a child of the border whose colour it reads, so the owner pointer stays valid
    // as long as the outline lives.
    explicit DashedOutline(DashedBorder *owner) : QWidget(owner), _owner(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    // Stroking the dashes of a rounded box rasterises hundreds of short segments, and a screen
    // sliding over the roadmap repaints the row at every frame: one picture per size and colour.
    void paintEvent(QPaintEvent *event) override {
        // Read from the owner at each paint, which is why setColor only has to ask for a repaint.
        const QColor color = _owner->_color;
        // The colour is part of the kind because the picture is shared under that name;
        // KeptPicture adds the size and the pixel ratio.
        const QString kind = QStringLiteral("dashedOutline:%1").arg(color.rgba(), 8, 16);
        const QImage &picture =
            _picture.of(*this, kind, [color](QPainter &still, const QRectF &room) {
                still.setRenderHint(QPainter::Antialiasing);
                QPen pen(color, S::kDashedStroke);
                // Qt counts dash patterns in pen widths, so the lengths in pixels are divided by
                // the stroke: a dash of 6 with a stroke of 1.5 is entered as 4.
                pen.setDashPattern(
                    {S::kDashedDash / S::kDashedStroke, S::kDashedGap / S::kDashedStroke});
                still.setPen(pen);
                still.setBrush(Qt::NoBrush);
                // A stroke is centred on its path; moved in by half its width it stays wholly
                // inside the widget.
                const qreal half = S::kDashedStroke / 2;
                still.drawRoundedRect(room.adjusted(half, half, -half, -half), S::kDashedRadius,
                                      S::kDashedRadius);
            });
        QPainter painter(this);
        drawImageWithin(painter, event->region(), picture);
    }

private:
    DashedBorder *_owner;
    KeptPicture _picture;
};

// Puts the child into a layout without margins and lays the outline over its edge. The outline is
// outside the layout, so resizeEvent has to size it, and it must stay on top or the child would
// cover the dashes.
DashedBorder::DashedBorder(QWidget *child, QColor color, QWidget *parent)
    : QWidget(parent), _color(color) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    _outline = new DashedOutline(this);
    _outline->raise();
}

void DashedBorder::setColor(QColor color) {
    if (color == _color) return;
    _color = color;
    _outline->update();
}

void DashedBorder::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // No layout moves the outline, so it follows the border's size here.
    _outline->setGeometry(rect());
    _outline->raise();
}

// --- PulsingDot ----------------------------------------------------------------------------

PulsingDot::PulsingDot(bool large, QWidget *parent) : AnimatedWidget(parent), _large(large) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFrameInterval(S::kPulseFrame);
    // The widget takes the size of the widest halo from the start, so the growing halo is not cut
    // and the layout around it does not move.
    const int side = extent(large);
    setFixedSize(side, side);
}

int PulsingDot::dotDiameter() const { return _large ? S::kPulsingDotLarge : S::kPulsingDotSmall; }

// Side of the square that holds the halo at its widest, rounded up. With a dot of 18, an extra of
// 8 and a growth of 0.5 it would be 26 times 1.5, or 39. It must use the same terms as the radius
// in paintEvent, or the halo would be clipped.
int PulsingDot::extent(bool large) {
    const int dot = large ? S::kPulsingDotLarge : S::kPulsingDotSmall;
    return static_cast<int>(std::ceil((dot + S::kPulsingHaloExtra) * (1 + S::kPulsingHaloGrowth)));
}

QSize PulsingDot::sizeHint() const { return {extent(_large), extent(_large)}; }

// Position within the current pulse, from 0 up to but not reaching 1, then back to 0. With a
// period of 2000 ms, 2500 ms elapsed gives 0.25. The remainder is taken in whole milliseconds
// before the division.
qreal PulsingDot::phase() const {
    const qint64 period = S::kPulse.count();
    return static_cast<qreal>(elapsedMs() % period) / static_cast<qreal>(period);
}

void PulsingDot::paintEvent(QPaintEvent *) {
    // Only the halo moves: the dot with its glow, gradient and rim is one picture per size and
    // pixel ratio, drawn once for every frame and every dot.
    const qreal ratio = devicePixelRatioF();
    const QSizeF room = QSizeF(size());
    const qreal dot = dotDiameter();
    // A new pixel ratio makes both pictures obsolete. The halo's buffer gets the size of the dot's
    // picture and is reused from frame to frame instead of being allocated each time.
    if (_still.isNull() || ratio != _stillRatio) {
        _stillRatio = ratio;
        _still = stillDot(dot, ratio, room);
        _halo = QImage(_still.size(), QImage::Format_ARGB32_Premultiplied);
        _halo.setDevicePixelRatio(ratio);
    }
    const QPointF centre = QRectF(rect()).center();
    const qreal t = phase();
    // Half the halo's current diameter: with a dot of 18, an extra of 8 and a growth of 0.5 it
    // goes from 13 at the start of a pulse towards 19.5 at its end, while the opacity below falls
    // in step from its full value to zero.
    const qreal halo = (dot + S::kPulsingHaloExtra) * (1 + S::kPulsingHaloGrowth * t) / 2;
    // Cleared first, since fillDisc blends over what is there and the last frame's halo would show
    // through.
    _halo.fill(Qt::transparent);
    fillDisc(_halo, centre, halo, withOpacity(S::kRailTeal, (1 - t) * S::kPulsingHaloOpacity));
    QPainter painter(this);
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        // Painted for anything but a frame, something around the dot moves: it paints over the
        // picture this once and is painted over what lies beneath from the next frame on.
        if (!_frameAsked) _calmFrames = 0;
        // Into the window a picture that no longer fits is taken again first. Into another
        // picture (a grab, a graphics effect's) it is drawn as it stands: taking it there would
        // paint the window again from inside its own painting.
        QBackingStore *store = window()->backingStore();
        if (store && painter.paintEngine()->paintDevice() == store->paintDevice() &&
            !beneathFits(ratio))
            takeBeneath();
        // An opaque widget must supply all its own pixels, because the toolkit no longer paints
        // the window under it. The stored picture goes down first and the translucent halo is
        // blended onto it.
        painter.drawImage(0, 0, _beneath);
    }
    // Cleared after each paint, so that a later paint without a frameAsked before it counts as one
    // caused from outside.
    _frameAsked = false;
    const QPointF corner = centre - QPointF(room.width() / 2, room.height() / 2);
    painter.drawImage(corner, _halo);
    painter.drawImage(corner, _still);
}

// Decides ahead of a frame whether the dot may paint as an opaque widget. It may once it has stood
// still for kCalmFrames frames, at a pixel ratio that allows it and with no graphics effect around
// it. paintEvent relies on the attribute and on the mark set at the end.
void PulsingDot::frameAsked() {
    // Through a graphics effect around it the dot paints into the effect's picture, where the
    // window beneath does not belong. While what lies around it moves (scrolled, a screen fading
    // over it) a picture would be taken at every frame, at more cost than the toolkit's painting
    // beneath.
    const QPoint at = mapTo(window(), QPoint(0, 0));
    // Counts frames in a row at the same place in the window; a step of one pixel starts again
    // from 0. paintEvent and eventFilter also set it back when something around the dot is
    // repainted.
    _calmFrames = at == _frameAt ? _calmFrames + 1 : 0;
    _frameAt = at;
    const qreal ratio = devicePixelRatioF();
    const bool opaque =
        opaqueFitsRatio(ratio) && _calmFrames >= kCalmFrames && !paintedThroughAnEffect(*this);
    if (opaque != testAttribute(Qt::WA_OpaquePaintEvent)) {
        // Leaving the opaque mode drops the stored picture and the event filters with it, so no
        // widget goes on being watched for a picture nobody draws.
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
        if (!opaque) forgetBeneath();
    }
    // A widget beneath that changes only what lies wholly under the dot paints nothing the dot
    // could notice: once a pulse, the picture is taken again all the same.
    if (opaque && Motion::clock().nowMs() - _beneathTakenAt >= S::kPulse.count())
        _beneathStale = true;
    _frameAsked = true;
}

void PulsingDot::moveEvent(QMoveEvent *event) {
    AnimatedWidget::moveEvent(event);
    // The toolkit moves an opaque widget by copying its pixels, which show the old place.
    if (testAttribute(Qt::WA_OpaquePaintEvent)) update();
}

// Tells whether the stored picture can still stand in for the window under the dot. The place is
// compared in window coordinates, as a scrolled parent moves the dot on screen without moving it
// within that parent. Size is compared in pixels, the unit of the picture.
bool PulsingDot::beneathFits(qreal ratio) const {
    return !_beneathStale && !_beneath.isNull() && _beneath.devicePixelRatio() == ratio &&
           _beneath.size() == size() * ratio && mapTo(window(), QPoint(0, 0)) == _beneathAt;
}

// Takes the picture of what lies under the dot and starts watching the widgets that painted it.
// The old picture and its filters go first, so no widget stays watched from an earlier place. The
// picture is marked as current last, when everything beneathFits compares has been set.
void PulsingDot::takeBeneath() {
    forgetBeneath();
    // Taking the picture makes the widgets beneath paint; while this is set, eventFilter does not
    // count such paints as changes.
    _taking = true;
    PictureBeneath taken =
        pictureBeneath(*this, rect(), window()->palette().color(QPalette::Window));
    _taking = false;
    _beneath = std::move(taken.picture);
    _beneathAt = mapTo(window(), QPoint(0, 0));
    _beneathTakenAt = Motion::clock().nowMs();
    // Kept as guarded pointers: a widget beneath may be deleted while the dot still lists it, and
    // its entry then reads as null.
    _watched = std::move(taken.painters);
    for (const QPointer<QWidget> &widget : std::as_const(_watched))
        if (widget) widget->installEventFilter(this);
    _beneathStale = false;
}

// Stops watching the widgets that still exist and drops the picture. It leaves the picture marked
// stale, so beneathFits refuses until takeBeneath has run again.
void PulsingDot::forgetBeneath() {
    for (const QPointer<QWidget> &widget : std::as_const(_watched))
        if (widget) widget->removeEventFilter(this);
    _watched.clear();
    _beneath = QImage();
    _beneathStale = true;
}

bool PulsingDot::eventFilter(QObject *watched, QEvent *event) {
    // A widget beneath that paints next to the dot may have changed what lies under it too,
    // which the toolkit leaves to the opaque dot and does not repaint it for.
    if (event->type() == QEvent::Paint && !_taking && !_beneathStale) {
        auto *widget = static_cast<QWidget *>(watched);
        // The dot's place in the watched widget's own coordinates, one pixel wider on each side: a
        // dot of 39 at 100,50 becomes a box of 41 at 99,49. A paint that only touches the dot's
        // edge is counted too.
        const QRect near =
            QRect(widget->mapFrom(window(), _beneathAt), size()).adjusted(-1, -1, 1, 1);
        if (static_cast<QPaintEvent *>(event)->region().intersects(near)) {
            // Once stale, further paints are ignored until a new picture is taken, so a burst of
            // repaints asks for one update. Resetting the calm count makes the next asked frame
            // return to ordinary painting.
            _beneathStale = true;
            _calmFrames = 0;
            update();
        }
    }
    // The event is only looked at, not consumed: the watched widget still paints as usual.
    return AnimatedWidget::eventFilter(watched, event);
}

// Draws the part of the dot that does not move. The room is not in the key because it follows from
// the diameter: the same large flag sets both the widget's size and the dot.
QImage PulsingDot::stillDot(qreal dot, qreal ratio, const QSizeF &room) {
    const QString key = QStringLiteral("pulsingDot:%1@%2").arg(dot).arg(ratio);
    return cachedDerivedImage(key, [&] {
        QImage image((room * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter still(&image);
        still.setRenderHint(QPainter::Antialiasing);
        const QPointF middle(room.width() / 2, room.height() / 2);
        const QRectF box(middle.x() - dot / 2, middle.y() - dot / 2, dot, dot);
        // The glow goes down first so that the disc covers its middle.
        BoxShadow::paint(still, box, dot / 2,
                         {ShadowToken{withOpacity(S::kCurrentIndigo, 0.35), QPointF(0, 3), 8, 0}});
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, S::kDotCyan);
        fill.setColorAt(1, S::kCurrentIndigo);
        still.setBrush(fill);
        still.setPen(QPen(Tokens::kWhite, S::kPulsingRim));
        // Half the rim's width, so the rim's outer edge falls on the dot's diameter instead of
        // beyond it.
        const qreal inset = S::kPulsingRim / 2;
        still.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
        still.end();
        return image;
    });
}

// Blends a soft-edged disc straight into the pixels of an image. Centre and radius are logical and
// are scaled by the image's pixel ratio. Another format or a radius of zero or less leaves the
// image untouched, since the loop writes 32-bit premultiplied values.
void fillDisc(QImage &image, const QPointF &centre, qreal radius, const QColor &color) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied || radius <= 0) return;
    const qreal ratio = image.devicePixelRatio();
    const qreal cx = centre.x() * ratio;
    const qreal cy = centre.y() * ratio;
    const qreal r = radius * ratio;
    // Premultiplied once for all pixels, so partial cover can scale the four channels alike.
    const quint32 source = qPremultiply(color.rgba());
    // A pixel whose centre lies within inner of the centre is covered whole, one beyond outer
    // not at all; between, in proportion to how far its centre lies inside the edge.
    const qreal inner = std::max<qreal>(0, r - 0.5);
    // With a radius of 10 pixels, inner is 9.5 and outer 10.5: a pixel centre at distance 10 is
    // covered by half.
    const qreal outer = r + 0.5;
    // Rows are limited to the image, as are the columns below, so a disc that reaches past the
    // border writes nothing outside the buffer.
    const int top = std::max(0, static_cast<int>(std::floor(cy - outer)));
    const int bottom = std::min(image.height(), static_cast<int>(std::ceil(cy + outer)));
    for (int y = top; y < bottom; ++y) {
        // Distances are measured to the centre of a pixel, hence the half added to its index.
        const qreal dy = y + 0.5 - cy;
        if (std::abs(dy) >= outer) continue;
        const qreal reach = std::sqrt(outer * outer - dy * dy);
        // Half the width of the fully covered run in this row, so its pixels need no square root.
        // For a radius of 10 and a dy of 0.5 it is about 9.49 out of a reach of 10.49. A row that
        // only crosses the soft edge gets -1, which sends every pixel of it through the distance
        // test.
        const qreal whole = std::abs(dy) < inner ? std::sqrt(inner * inner - dy * dy) : -1;
        const int left = std::max(0, static_cast<int>(std::floor(cx - reach)));
        const int right = std::min(image.width(), static_cast<int>(std::ceil(cx + reach)));
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = left; x < right; ++x) {
            const qreal dx = x + 0.5 - cx;
            quint32 piece = source;
            if (std::abs(dx) > whole) {
                const qreal cover = outer - std::sqrt(dx * dx + dy * dy);
                // Rounding the span outwards can take in a pixel beyond the edge; it is skipped.
                if (cover <= 0) continue;
                // The cover becomes a factor from 0 to 255: half cover gives 128.
                if (cover < 1) piece = byteMul(source, static_cast<quint32>(cover * 255 + 0.5));
            }
            // Over a cleared frame, as the pulse draws its halo, there is nothing to blend.
            const quint32 under = line[x];
            line[x] = under == 0 ? piece : sourceOver(piece, under);
        }
    }
}

// --- StaticDot -----------------------------------------------------------------------------

StaticDot::StaticDot(Kind kind, bool dark, QWidget *parent)
    : QWidget(parent), _kind(kind), _dark(dark) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

QSize StaticDot::sizeHint() const { return {S::kRailColumn, S::kRailColumn}; }

// Returns a picture of the widget's size on two levels: the one held here while kind, size and
// ratio stay the same, else one shared under a key such as staticDot:0/1/24x24@2. The kind must
// therefore name everything the callback depends on. It must not contain a percent sign with a
// digit, which the following arg calls would replace. The reference holds until the next call on
// the same object.
const QImage &KeptPicture::of(const QWidget &widget, const QString &kind,
                              const std::function<void(QPainter &, const QRectF &)> &paint) {
    const qreal ratio = widget.devicePixelRatioF();
    const QSize room = widget.size();
    if (_image.isNull() || room != _size || ratio != _ratio || kind != _kind) {
        const QString key =
            QStringLiteral("%1/%2x%3@%4").arg(kind).arg(room.width()).arg(room.height()).arg(ratio);
        _image = cachedDerivedImage(key, [&] {
            QImage image(room * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter still(&image);
            paint(still, QRectF(QPointF(0, 0), QSizeF(room)));
            still.end();
            return image;
        });
        _size = room;
        _ratio = ratio;
        _kind = kind;
    }
    return _image;
}

void StaticDot::paintEvent(QPaintEvent *) {
    // Every dot of a kind looks alike: one picture per kind and theme.
    const QString kind = QStringLiteral("staticDot:%1/%2").arg(static_cast<int>(_kind)).arg(_dark);
    const QImage &picture = _picture.of(
        *this, kind, [this](QPainter &still, const QRectF &room) { paintDot(still, room); });
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
}

// A done dot is a filled disc with a glow and a check; any other kind is drawn as a ring with a
// fill that depends on the theme, which is why the theme is in the picture's name.
void StaticDot::paintDot(QPainter &painter, const QRectF &room) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = room.center();
    if (_kind == Kind::done) {
        const qreal d = S::kDoneDot;
        const QRectF box(centre.x() - d / 2, centre.y() - d / 2, d, d);
        BoxShadow::paint(painter, box, d / 2,
                         {ShadowToken{withOpacity(S::kCompletedGreen, 0.45), {0, 2}, 8, 0}});
        painter.setPen(Qt::NoPen);
        painter.setBrush(S::kCompletedGreen);
        painter.drawEllipse(box);
        Icons::paint(painter, Icon::check, box.adjusted(3, 3, -3, -3), Tokens::kWhite);
        return;
    }
    const qreal d = S::kLockedDot;
    // Moves the path in by half the stroke so that the ring's outer width stays at kLockedDot: 12
    // wide with a stroke of 2 gives a path of 10, and the pen reaches back out to 12.
    const qreal inset = S::kLockedDotStroke / 2;
    const QRectF box(centre.x() - d / 2 + inset, centre.y() - d / 2 + inset, d - 2 * inset,
                     d - 2 * inset);
    painter.setPen(QPen(withOpacity(S::kMutedGrey, 0.9), S::kLockedDotStroke));
    painter.setBrush(_dark ? QColor(0x1E, 0x29, 0x3B) : QColor(0xF1, 0xF5, 0xF9));
    painter.drawEllipse(box);
}

// --- StatusBadge ---------------------------------------------------------------------------

StatusBadge::StatusBadge(StepDisplayState state, Look look, bool dark, QWidget *parent)
    : QWidget(parent), _state(state), _look(look), _dark(dark) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

int StatusBadge::diameter() const {
    return _look == Look::overviewSatellite ? S::kSatelliteBadgeSize : S::kBadgeSize;
}

QSize StatusBadge::sizeHint() const {
    // Eight pixels on each side of the disc: a diameter of 28 gives a widget of 44. Layouts must
    // count with this larger square, not with the visible disc.
    const int side = diameter() + 16;  // room for the glow
    return {side, side};
}

void StatusBadge::paintEvent(QPaintEvent *) {
    // Badges of a state and look are alike: one picture each per theme.
    const QString kind = QStringLiteral("statusBadge:%1/%2/%3")
                             .arg(static_cast<int>(_state))
                             .arg(static_cast<int>(_look))
                             .arg(_dark);
    const QImage &picture = _picture.of(
        *this, kind, [this](QPainter &still, const QRectF &room) { paintBadge(still, room); });
    QPainter painter(this);
    // The fade is applied while copying and so is missing from the kind: one picture serves badges
    // at any opacity.
    painter.setOpacity(fadeOf(this));
    painter.drawImage(0, 0, picture);
}

// Picks two gradient colours and an icon by state, then paints glow, disc and icon in that order.
// The lock and the white icon set beforehand are what a locked step uses, apart from the softer
// white in the dark theme.
void StatusBadge::paintBadge(QPainter &painter, const QRectF &room) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal d = diameter();
    const QPointF centre = room.center();
    const QRectF box(centre.x() - d / 2, centre.y() - d / 2, d, d);
    QColor start;
    QColor end;
    Icon icon = Icon::lock;
    QColor iconColor = Tokens::kWhite;
    switch (_state) {
        case StepDisplayState::completed:
            start = S::kCompletedGreenLight;
            end = S::kCompletedGreen;
            icon = Icon::check;
            break;
        case StepDisplayState::current:
            start = _look == Look::main ? S::kMainGradientStart : S::kSatelliteGradientStart;
            end = S::kCurrentBlue;
            icon = Icon::playArrow;
            break;
        case StepDisplayState::locked:
            start = withOpacity(_dark ? Tokens::kWhite : S::kMutedGrey, _dark ? 0.24 : 0.55);
            end = withOpacity(_dark ? Tokens::kWhite : S::kMutedGrey, _dark ? 0.12 : 0.35);
            iconColor = _dark ? withOpacity(Tokens::kWhite, 0.8) : Tokens::kWhite;
            break;
    }
    // A locked badge has a translucent disc, through which a glow would be seen. For the others
    // the glow takes the gradient's end colour and sits three pixels lower than the disc.
    if (_state != StepDisplayState::locked)
        BoxShadow::paint(painter, box.translated(0, 3), d / 2,
                         {ShadowToken{withOpacity(end, 0.30), {0, 0}, 8, 0}});
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, start);
    fill.setColorAt(1, end);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(box);
    // The icon shrinks with the disc: if a disc of 40 carried an icon of 20, one of 30 would carry
    // an icon of 15.
    const qreal iconSide = d * S::kBadgeIconSize / S::kBadgeSize;
    Icons::paint(painter, icon,
                 QRectF(centre.x() - iconSide / 2, centre.y() - iconSide / 2, iconSide, iconSide),
                 iconColor);
}

// --- PillButton ----------------------------------------------------------------------------

PillButton::PillButton(const QString &text, std::optional<Icon> icon, Look look, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _look(std::move(look)) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was (the overview's arrow keys).
    setFocusPolicy(Qt::TabFocus);
    // Half the height gives the focus ring the same round ends as the pill.
    setProperty(KeyboardAccess::kFocusRingRadius, _look.height / 2.0);
    setFont(AppFonts::font(AppFonts::kSans.toString(), _look.fontSize, 700));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Switches between the label and a spinner. The spinner is made the first time it is needed and
// afterwards only shown or hidden. The button is not disabled by this; a caller that wants to
// refuse clicks meanwhile has to do so itself.
void PillButton::setBusy(bool busy) {
    if (busy == _busy) return;
    _busy = busy;
    if (busy && !_spinner) {
        _spinner = new StylishSpinner(20, Tokens::kWhite, withOpacity(Tokens::kWhite, 0.6), this);
        // The spinner lies over the middle of the button and would otherwise take the clicks meant
        // for it.
        _spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (_spinner) {
        _spinner->setVisible(busy);
        _spinner->move((width() - 20) / 2, (height() - 20) / 2);
    }
    update();
}

// Text width plus 20 on each side, and for an icon its side of font size plus 6 with 8 for the
// gap. With font size 14 and a text of 80 that is 80 + 28 + 40 = 148. The icon part must not fall
// below what paintPill uses, here 26.
QSize PillButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int iconWidth = _icon ? _look.fontSize + 8 + 6 : 0;
    return {metrics.horizontalAdvance(text()) + iconWidth + 40, _look.height};
}

QSize PillButton::minimumSizeHint() const { return {_look.height * 2, _look.height}; }

void PillButton::enterEvent(QEnterEvent *event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PillButton::leaveEvent(QEvent *event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PillButton::hideEvent(QHideEvent *event) {
    QAbstractButton::hideEvent(event);
    // The next paint after the button is shown again makes a new picture.
    _still.clear();
}

void PillButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The same box as in paintPill; a change to one must be made in both, or the spinner leaves
    // the pill's middle. One pixel is kept free around, and with a glow four at the sides and six
    // below.
    QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (_look.glow) box.adjust(4, 0, -4, -6);
    // The glow's room below lifts the pill's middle above the widget's: at a height of 48 the box
    // runs from 1 to 41, so the spinner starts at 11 and not at 14.
    if (_spinner) _spinner->move((width() - 20) / 2, static_cast<int>(box.center().y()) - 10);
    // The text, the icon, the glow and the fill only change with these.
    const qreal fade = fadeOf(this);
    // Packs what changes the picture into one number: hover, enabled and busy in bits 0 to 2, 32
    // bits of the text's hash from bit 3, and the fade in thousandths from bit 40. The ranges do
    // not overlap. Anything new that paintPill depends on needs bits of its own, or the old
    // picture stays.
    const quint64 variant = (quint64{_hovered} << 0) | (quint64{isEnabled()} << 1) |
                            (quint64{_busy} << 2) |
                            (quint64{static_cast<quint32>(qHash(text()))} << 3) |
                            (static_cast<quint64>(std::lround(fade * 1000)) << 40);
    _still.draw(painter, *this, variant, [&](QPainter &still) { paintPill(still, fade); });
}

void PillButton::paintPill(QPainter &painter, qreal fade) const {
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (_look.glow) box.adjust(4, 0, -4, -6);
    const qreal radius = box.height() / 2;
    if (_look.glow && _look.gradientStart)
        BoxShadow::paint(painter, box, radius,
                         {ShadowToken{withOpacity(*_look.gradientStart, 0.35), {0, 4}, 12, 0}});
    // Disabled wins over hover, and both multiply with the fade: a disabled pill at fade 0.5 is
    // drawn at 0.25.
    painter.setOpacity(fade * (isEnabled() ? (_hovered ? 0.92 : 1.0) : 0.5));
    if (_look.gradientStart && _look.gradientEnd) {
        QLinearGradient fill(box.topLeft(), box.topRight());
        fill.setColorAt(0, *_look.gradientStart);
        fill.setColorAt(1, *_look.gradientEnd);
        painter.setBrush(fill);
    } else {
        // A gradient needs both of its colours; with one or none the plain fill is used, and
        // without that the pill is only its outline.
        painter.setBrush(_look.fill.value_or(Qt::transparent));
    }
    painter.setPen(_look.outline ? QPen(*_look.outline, 1.5) : Qt::NoPen);
    painter.drawRoundedRect(box, radius, radius);
    // A busy pill keeps its shape and colour and leaves the middle to the spinner.
    if (_busy) return;
    const QFontMetricsF metrics(font());
    const qreal textWidth = metrics.horizontalAdvance(text());
    const qreal iconSide = _icon ? _look.fontSize + 6 : 0;
    const qreal gap = _icon ? 6 : 0;
    // Icon, gap and text are centred as one group: around a centre of 100, a text of 80 with an
    // icon of 20 and a gap of 6 starts at 47, and the text at 73.
    qreal x = box.center().x() - (textWidth + iconSide + gap) / 2;
    if (_icon) {
        Icons::paint(painter, *_icon,
                     QRectF(x, box.center().y() - iconSide / 2, iconSide, iconSide),
                     _look.foreground, layoutDirection());
        x += iconSide + gap;
    }
    painter.setPen(_look.foreground);
    painter.setFont(font());
    // Two spare pixels keep the last letter whole when the text is drawn slightly wider than it
    // was measured.
    painter.drawText(QRectF(x, box.top(), textWidth + 2, box.height()), Qt::AlignVCenter, text());
}

// --- GradientLabel -------------------------------------------------------------------------

GradientLabel::GradientLabel(const QString &text, QColor start, QColor end, QWidget *parent)
    : WrappedLabel(text, parent), _start(start), _end(end) {
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
}

void GradientLabel::paintEvent(QPaintEvent *) {
    // Laid out and filled once per text, font, colours and size for every label alike: the
    // title comes back the same each time the roadmap is opened.
    const QMargins margins = contentsMargins();
    // Names what the drawing below reads: text, font, alignment, both colours and the margins,
    // which move the box the text is laid out in. A new property used there has to be added here.
    const QString key = u"gradientLabel/%1/%2/%3/%4/%5/%6,%7,%8,%9"_s.arg(text(), font().key())
                            .arg(static_cast<int>(alignment()))
                            .arg(_start.rgba())
                            .arg(_end.rgba())
                            .arg(margins.left())
                            .arg(margins.top())
                            .arg(margins.right())
                            .arg(margins.bottom());
    paintCachedPicture(*this, key, [&](QPainter &still) {
        still.setRenderHint(QPainter::TextAntialiasing);
        const QRect box = contentsRect();
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, _start);
        fill.setColorAt(1, _end);
        // The letters are filled with the gradient through the pen. It spans the whole content
        // box, so a letter's colour depends on its place in the box and a short text shows only
        // part of the range.
        still.setPen(QPen(QBrush(fill), 1));
        still.setFont(font());
        still.drawText(box, static_cast<int>(alignment()) | Qt::TextWordWrap, text());
    });
}

// --- Tappable ------------------------------------------------------------------------------

Tappable::Tappable(QWidget *parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click leaves the focus where it was, as for the pill buttons.
    setFocusPolicy(Qt::TabFocus);
    setProperty(KeyboardAccess::kFocusRing, true);
}

// Besides the cursor, this takes a widget that cannot be tapped out of the Tab order. tap() checks
// the flag as well, so a click or key that still arrives does nothing.
void Tappable::setTappable(bool tappable) {
    _tappable = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tappable ? Qt::TabFocus : Qt::NoFocus);
}

void Tappable::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // Accepted so that the key does not travel on to a parent, where Space or Return could set
        // off something else.
        event->accept();
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Both keyboard and mouse end here, so the flag and the missing callback are checked in one place.
void Tappable::tap() {
    if (_tappable && _onTap) guardSlot(u"RoadmapPage", _onTap);
}

void Tappable::mousePressEvent(QMouseEvent *event) {
    // A press with another button clears the mark. Accepting the press keeps it from a tappable
    // parent and makes the release come to this widget.
    _pressed = event->button() == Qt::LeftButton;
    event->accept();
}

// Taps when a left press that began here is released inside the widget; dragging off before
// letting go cancels it. The mark is cleared and the event accepted before the callback runs, so
// nothing is left to do when it returns.
void Tappable::mouseReleaseEvent(QMouseEvent *event) {
    const bool wasPressed = _pressed;
    _pressed = false;
    event->accept();
    if (wasPressed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        tap();
}

// --- RoundedFrame --------------------------------------------------------------------------

RoundedFrame::RoundedFrame(Look look, QWidget *parent)
    : QWidget(parent), _look(std::move(look)), _panel(std::make_unique<PanelPicture>()) {
    setAttribute(Qt::WA_NoSystemBackground);
    keepShadowRoom();
}

RoundedFrame::~RoundedFrame() = default;

// The kept panel needs no reset: paintPanel compares the look stored with it and makes another
// when they differ. The margins have to follow, because a new shadow may need other room.
void RoundedFrame::setLook(const Look &look) {
    if (look == _look) return;
    _look = look;
    keepShadowRoom();
    update();
}

void RoundedFrame::keepShadowRoom() {
    // The content's layout starts inside the painted box, not under the shadow.
    setContentsMargins(_look.shadow ? BoxShadow::bleed({*_look.shadow}).toMargins() : QMargins());
}

// The visible card within the widget. With a bleed of 14, 8, 14 and 20 (left, top, right, bottom),
// a widget of 200 by 100 has a card of 172 by 72 at 14,8. The bleed must be the one keepShadowRoom
// reserves, or content and card drift apart.
QRectF RoundedFrame::box() const {
    if (!_look.shadow) return QRectF(rect());
    const QMarginsF bleed = BoxShadow::bleed({*_look.shadow});
    return QRectF(rect()) - bleed;
}

void RoundedFrame::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setOpacity(fadeOf(this));
    // The exposed rectangle lets paintPanel leave out the pieces that need no repaint.
    paintPanel(painter, box(), _look, devicePixelRatioF(), *_panel, QRectF(event->rect()));
}

// For callers that keep no picture of their own: the holder lasts for this one call, but the image
// in it still comes from the shared cache behind panelPicture.
void paintPanel(QPainter &painter, const QRectF &card, const RoundedFrame::Look &look,
                qreal ratio) {
    PanelPicture once;
    paintPanel(painter, card, look, ratio, once);
}

// Draws a card with its shadow, either from one whole picture or from nine pieces of a small one.
// The caller keeps the picture between calls; it is replaced when look, ratio or pictured size
// differs. The card is given without its shadow, which is painted outside it. An empty card draws
// nothing.
void paintPanel(QPainter &painter, const QRectF &card, const RoundedFrame::Look &look, qreal ratio,
                PanelPicture &kept, const std::optional<QRectF> &exposed) {
    if (card.isEmpty()) return;
    const ShadowList shadows = look.shadow ? ShadowList{*look.shadow} : ShadowList{};
    const QMarginsF bleed = BoxShadow::bleed(shadows);
    // Panels of one look differ only in the length of their straight edges, where the fill,
    // the outline and the shadow do not change along the edge: a small panel whose corners
    // and shadow tails are whole is made once per look, and a card of any size is drawn from
    // its nine pieces, the middle ones stretched. Every card height in a scrolled list would
    // otherwise blur a shadow of its own. Gradients and fractional pixel ratios change along
    // the edge or between pixels: those panels are made whole.
    const int corner =
        static_cast<int>(std::ceil(look.radius)) +
        (look.shadow ? static_cast<int>(std::ceil(3 * sigmaForBlurRadius(look.shadow->blur) +
                                                  std::abs(look.shadow->spread)))
                     : 0) +
        1;
    // Two corners and one logical pixel between them. A radius of 16 without a shadow gives a
    // corner of 17 and a least size of 35: a card 300 by 35 can be cut into pieces, one 300 by 30
    // is made whole.
    const QSize least(2 * corner + 1, 2 * corner + 1);
    // The card must also start on whole logical pixels, so that the copied corners fall on the
    // pixels they were drawn for.
    const bool sliced = !look.gradientStart && ratio == std::floor(ratio) &&
                        card.width() >= least.width() && card.height() >= least.height() &&
                        card.left() == std::floor(card.left()) &&
                        card.top() == std::floor(card.top());
    // All sliced cards of a look ask for the same small size, so a card that changes its height
    // keeps its picture.
    const QSizeF pictured = sliced ? QSizeF(least) : card.size();
    if (kept.picture.isNull() || kept.size != pictured || kept.ratio != ratio ||
        !(kept.look == look)) {
        kept.picture = panelPicture(pictured, look, ratio);
        kept.size = pictured;
        kept.ratio = ratio;
        kept.look = look;
    }
    // The picture includes the shadow around the card and therefore starts further up and left
    // than the card does.
    const QPointF origin = card.topLeft() - QPointF(bleed.left(), bleed.top());
    if (!sliced) {
        painter.drawImage(origin, kept.picture);
        return;
    }
    // The nine pieces, in the picture's pixels and on the card.
    const int k = static_cast<int>(ratio);
    // A corner piece takes in the shadow's room outside the card and the corner inside it.
    const QMargins edge(
        static_cast<int>(bleed.left()) + corner, static_cast<int>(bleed.top()) + corner,
        static_cast<int>(bleed.right()) + corner, static_cast<int>(bleed.bottom()) + corner);
    const QRectF target(origin, card.size().grownBy(bleed));
    const qreal xs[] = {target.left(), target.left() + edge.left(), target.right() - edge.right(),
                        target.right()};
    const qreal ys[] = {target.top(), target.top() + edge.top(), target.bottom() - edge.bottom(),
                        target.bottom()};
    const int width = kept.picture.width();
    const int height = kept.picture.height();
    // The cuts in picture pixels, matching xs and ys on the card. For the radius of 16 without a
    // shadow at ratio 2, the picture is 70 wide and cut at 34 and 36; a card 300 wide at 10 is cut
    // at 27 and 293. The corners thus have the same size on both sides.
    const int us[] = {0, edge.left() * k, width - edge.right() * k, width};
    const int vs[] = {0, edge.top() * k, height - edge.bottom() * k, height};
    // The pieces between the corners do not change along their length: stretched, their
    // pictures would be scaled pixel by pixel on every paint, which costs several times a plain
    // fill. The middle is one colour, the lines of the top and bottom edges are fills of one
    // colour each (alike lines in one fill), and the side edges are copied unscaled from a
    // strip of their line repeated, shared by the panels of one look.
    const auto colorAt = [&](int u, int v) {
        // The picture stores premultiplied pixels while QColor expects plain ones; without the
        // conversion translucent colours would come out too dark.
        return QColor::fromRgba(qUnpremultiply(kept.picture.pixel(u, v)));
    };
    // Fills the top or bottom edge between the corners. One column of the picture stands for the
    // whole length, and neighbouring lines of the same colour become one rectangle: at ratio 2,
    // three alike lines make one 1.5 high.
    const auto fillLines = [&](int row) {
        const qreal step = (ys[row + 1] - ys[row]) / (vs[row + 1] - vs[row]);
        int v = vs[row];
        while (v < vs[row + 1]) {
            const QRgb pixel = kept.picture.pixel(us[1], v);
            int end = v + 1;
            while (end < vs[row + 1] && kept.picture.pixel(us[1], end) == pixel) ++end;
            // Fully transparent lines, such as the outermost ones of a shadow's room, need no
            // fill.
            if (qAlpha(pixel) != 0)
                fillInBands(
                    painter,
                    QRectF(xs[1], ys[row] + (v - vs[row]) * step, xs[2] - xs[1], (end - v) * step),
                    QColor::fromRgba(qUnpremultiply(pixel)));
            v = end;
        }
    };
    constexpr int kStripLines = 64;
    QImage strip;
    const auto sideStrip = [&] {
        // Built when the first side is drawn and used again for the other one in the same call.
        if (!strip.isNull()) return;
        strip =
            cachedDerivedImage(QStringLiteral("panelSides:%1").arg(kept.picture.cacheKey()), [&] {
                // The left edge's middle line, then the right one's, repeated down the strip.
                QImage sides(us[1] + (width - us[2]), kStripLines * k,
                             QImage::Format_ARGB32_Premultiplied);
                const auto *middle =
                    reinterpret_cast<const QRgb *>(kept.picture.constScanLine(vs[1]));
                // Each line is written over its whole width, left part and right part, so the
                // image needs no clearing beforehand.
                for (int y = 0; y < sides.height(); ++y) {
                    auto *line = reinterpret_cast<QRgb *>(sides.scanLine(y));
                    std::memcpy(line, middle, static_cast<size_t>(us[1]) * sizeof(QRgb));
                    std::memcpy(line + us[1], middle + us[2],
                                static_cast<size_t>(width - us[2]) * sizeof(QRgb));
                }
                return sides;
            });
    };
    // Covers one side edge from top to bottom with copies of the strip, the last one cut to what
    // remains. A middle part 150 high at ratio 2 is 300 lines: 128, 128 and 44.
    const auto copySide = [&](int column) {
        sideStrip();
        // Within the strip the left edge comes first and the right one starts after it.
        const int from = column == 0 ? 0 : us[1];
        const int across = column == 0 ? us[1] : width - us[2];
        const int lines = qRound((ys[2] - ys[1]) * k);
        for (int v = 0; v < lines; v += strip.height()) {
            const int count = std::min(strip.height(), lines - v);
            painter.drawImage(QRectF(xs[column], ys[1] + static_cast<qreal>(v) / k,
                                     static_cast<qreal>(across) / k, static_cast<qreal>(count) / k),
                              strip, QRect(from, 0, across, count));
        }
    };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF to(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            // A QRect made from two points includes the second one, hence the pixel less on both
            // axes.
            const QRect from(QPoint(us[column], vs[row]),
                             QPoint(us[column + 1] - 1, vs[row + 1] - 1));
            if (to.isEmpty() || from.isEmpty()) continue;
            if (exposed && !to.intersects(*exposed)) continue;
            // Corners have the same size in the picture and on the card and are copied unscaled;
            // the other pieces are filled or repeated.
            if (row != 1 && column != 1) {
                painter.drawImage(to, kept.picture, from);
            } else if (row == 1 && column == 1) {
                fillInBands(painter, to, colorAt(us[1], vs[1]));
            } else if (row == 1) {
                copySide(column);
            } else {
                fillLines(row);
            }
        }
    }
}

// Makes or finds the picture of a whole card with its shadow, larger than the card by the shadow's
// bleed. The key must name each property of the look that is drawn here: one left out would make
// two different looks share a picture.
QImage panelPicture(const QSizeF &cardSize, const RoundedFrame::Look &look, qreal ratio) {
    const QRectF card(QPointF(0, 0), cardSize);
    // A large translucent rounded shape is blended span by span, in pieces handed to worker
    // threads; a picture of the panel is copied in one go. Panels of one look and size share it.
    const ShadowList shadows = look.shadow ? ShadowList{*look.shadow} : ShadowList{};
    const QMarginsF bleed = BoxShadow::bleed(shadows);
    // Rounded up so that a fraction is not cut off: a card of 100.5 with 14 on each side needs
    // 129.
    const QSize size(static_cast<int>(std::ceil(card.width() + bleed.left() + bleed.right())),
                     static_cast<int>(std::ceil(card.height() + bleed.top() + bleed.bottom())));
    // A missing colour is written as a dash, which keeps it apart from a fully transparent black,
    // written as 0.
    const auto rgba = [](const std::optional<QColor> &color) {
        return color ? QString::number(color->rgba(), 16) : QStringLiteral("-");
    };
    QString key = QStringLiteral("panel:%1x%2@%3/%4/%5/%6/%7/%8/%9")
                      .arg(card.width())
                      .arg(card.height())
                      .arg(ratio)
                      .arg(look.radius)
                      .arg(rgba(look.fill))
                      .arg(rgba(look.border))
                      .arg(look.borderWidth)
                      .arg(rgba(look.gradientStart))
                      .arg(rgba(look.gradientEnd));
    if (look.shadow) {
        key += QStringLiteral("/%1,%2,%3,%4,%5")
                   .arg(rgba(look.shadow->color))
                   .arg(look.shadow->offset.x())
                   .arg(look.shadow->offset.y())
                   .arg(look.shadow->blur)
                   .arg(look.shadow->spread);
    }
    return cachedDerivedImage(key, [&] {
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter panel(&image);
        panel.setRenderHint(QPainter::Antialiasing);
        const QRectF box(QPointF(bleed.left(), bleed.top()), card.size());
        const qreal radius = BoxShadow::clampRadius(box, look.radius);
        // Painted before the fill, so that the card lies on top of its shadow.
        if (look.shadow) BoxShadow::paint(panel, box, radius, shadows);
        if (look.gradientStart && look.gradientEnd) {
            QLinearGradient fill(box.topLeft(), box.bottomRight());
            fill.setColorAt(0, *look.gradientStart);
            fill.setColorAt(1, *look.gradientEnd);
            panel.setBrush(fill);
        } else {
            panel.setBrush(look.fill);
        }
        // The border stays within the card: its path moves in by half its width and the radius
        // shrinks by as much. A border of 2 on a radius of 16 runs along a radius of 15, and its
        // outer edge is back at 16.
        const qreal half = look.border ? look.borderWidth / 2 : 0;
        panel.setPen(look.border ? QPen(*look.border, look.borderWidth) : Qt::NoPen);
        panel.drawRoundedRect(box.adjusted(half, half, -half, -half), radius - half, radius - half);
        panel.end();
        return image;
    });
}

// --- ElidedLabel ---------------------------------------------------------------------------

ElidedLabel::ElidedLabel(const QString &text, const QFont &font, const QColor &color,
                         QWidget *parent)
    : QWidget(parent), _text(text), _color(color) {
    // Set on the widget itself, because the size hints, the cutting and the drawing all read
    // font().
    setFont(font);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Takes the width that is left over; together with the minimum width of 0 a tight row may
    // squeeze it, and the text is then cut with an ellipsis.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Asks for room for the uncut text, so the ellipsis appears only where the layout gives less.
QSize ElidedLabel::sizeHint() const {
    return {AppFonts::fittingWidth(font(), _text), QFontMetrics(font()).height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QFontMetrics(font()).height()}; }

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Applied to the copy and not to the kept picture, so a changed fade does not need the text
    // laid out again.
    painter.setOpacity(fadeOf(this));
    // Cut and laid out once per width.
    _still.draw(painter, *this, static_cast<quint64>(layoutDirection()), [&](QPainter &still) {
        still.setPen(_color);
        still.setFont(font());
        const QFontMetrics metrics(font());
        still.drawText(QRect(QPoint(0, 0), size()), Qt::AlignVCenter | Qt::AlignLeading,
                       metrics.elidedText(_text, Qt::ElideRight, width()));
    });
}

void ElidedLabel::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    _still.clear();
}

// --- shared pieces -------------------------------------------------------------------------

QFont sans(int pixelSize, int weight, qreal letterSpacing) {
    return AppFonts::font(AppFonts::kSans.toString(), pixelSize, weight, letterSpacing);
}

QFont display(int pixelSize, int weight) {
    return AppFonts::font(AppFonts::kDisplay.toString(), pixelSize, weight);
}

// The dark theme has no shadow. Callers get an empty value then, and frames made with it reserve
// no room around the card.
std::optional<ShadowToken> softShadow(bool dark) {
    if (dark) return std::nullopt;
    return ShadowToken{withOpacity(S::kCurrentIndigo, 0.10), {0, 6}, 14, 0};
}

// The room a RoundedFrame with this shadow keeps around its card, for lining up other content with
// the card's visible edge.
QMargins softShadowRoom(bool dark) {
    const std::optional<ShadowToken> shadow = softShadow(dark);
    return shadow ? BoxShadow::bleed({*shadow}).toMargins() : QMargins();
}

RoundedFrame::Look glassLook(bool dark, qreal radius) {
    RoundedFrame::Look look;
    look.fill = S::glassFill(dark);
    look.border = S::glassBorder(dark);
    look.radius = radius;
    look.shadow = softShadow(dark);
    return look;
}

// Builds a small rounded tag with an optional icon before its text. It is returned without a
// parent and owns its labels through its layout, so the caller has only the frame to place.
QWidget *makePill(std::optional<Icon> icon, const QString &text, const QColor &foreground,
                  const QColor &fill, std::optional<QColor> border) {
    RoundedFrame::Look look;
    look.fill = fill;
    look.border = border;
    // paintPanel works out its corner pieces from this radius; a pill smaller than two such
    // corners is made as one whole picture.
    look.radius = Tokens::Radius::kPill;
    auto *frame = new RoundedFrame(look);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 6, 14, 6);
    row->setSpacing(6);
    if (icon) {
        auto *glyph = new QLabel;
        glyph->setPixmap(Icons::make(*icon, foreground, 16).pixmap(16, 16));
        row->addWidget(glyph);
    }
    row->addWidget(makeText(text, sans(13, 700), foreground, false));
    // The pill does not grow beyond its content: spare width in a row goes to its neighbours or
    // stays empty.
    frame->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return frame;
}

#include "moc_roadmap_painted.cpp"
