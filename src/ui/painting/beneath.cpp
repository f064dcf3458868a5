/*
 * Gets the picture behind or at a widget in two ways. pictureBeneath renders the widget's
 * ancestors and lower siblings afresh into a new image and lists whose paint went in; shownPicture
 * copies pixels already painted from the window's backing store, and returns a null image when
 * they can't stand for the widget alone. Both depend on children() being in stacking order, lowest
 * first, and on parent walks that end at the first window.
 */
#include "ui/painting/beneath.h"

#include <QBackingStore>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QPainter>
#include <QWindow>
#include <cstring>
#include <vector>

namespace {

// Every widget of the subtree that reaches into region (in root's coordinates).
void collectReaching(QWidget &root, const QRegion &region, QList<QPointer<QWidget>> &into) {
    // Added without a test, so a caller must first know that region reaches root.
    into.append(&root);
    for (QObject *object : root.children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow() || !child->isVisible()) continue;
        // Moves the region into the child's coordinates and cuts it to the child, so a grandchild
        // counts only where its parent shows it.
        const QRegion inside = region.translated(-child->pos()) & child->rect();
        if (!inside.isEmpty()) collectReaching(*child, inside, into);
    }
}

}  // namespace

QImage blankPicture(QSize size, qreal ratio, const QColor &colour) {
    QImage picture((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(colour);
    return picture;
}

PictureBeneath pictureBeneath(const QWidget &above, const QRegion &region, const QColor &fill) {
    PictureBeneath beneath;
    const QRect box = region.boundingRect();
    beneath.picture = blankPicture(box.size(), above.devicePixelRatioF(), fill);
    // An empty region ends here with no painters listed, before a painter is opened on an image
    // without pixels.
    if (box.isEmpty()) return beneath;
    // From the window down to the widget's parent.
    std::vector<QWidget *> levels;
    // Each parent goes in at the front, so the window comes first and later levels paint over it.
    // For a widget that is itself a window the list stays empty and the picture shows only the
    // fill.
    for (QWidget *at = above.isWindow() ? nullptr : above.parentWidget(); at;
         at = at->isWindow() ? nullptr : at->parentWidget())
        levels.insert(levels.begin(), at);
    QPainter painter(&beneath.picture);
    // A widget renders a region from the region's top left at the offset given; `origin` is the
    // widget's top left in the one rendered.
    const auto render = [&](QWidget &widget, QPoint origin, QWidget::RenderFlags flags) {
        // Adding origin turns the widget's coordinates into those of the one rendered: with origin
        // (30, 20), a region at (0, 0) is looked up at (30, 20). Taking origin and the box's
        // corner off again gives the place in the picture.
        const QRegion inside = region.translated(origin) & widget.rect();
        if (inside.isEmpty()) return false;
        widget.render(&painter, inside.boundingRect().topLeft() - origin - box.topLeft(), inside,
                      flags);
        return true;
    };
    for (std::size_t i = 0; i < levels.size(); ++i) {
        QWidget &level = *levels[i];
        const QWidget *next = i + 1 < levels.size() ? levels[i + 1] : &above;
        const QPoint origin = above.mapTo(&level, QPoint(0, 0));
        // Rendered without DrawChildren, because the children would include the widget itself and
        // what lies above it; the loop below adds the lower ones.
        render(level, origin,
               level.isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
        beneath.painters.append(&level);
        // Siblings lie beneath the next level down up to it, in stacking order.
        for (QObject *object : level.children()) {
            // From here on come the next level, which gets its own turn or is the widget itself,
            // and what is stacked over it.
            if (object == next) break;
            auto *sibling = qobject_cast<QWidget *>(object);
            if (!sibling || sibling->isWindow() || !sibling->isVisible()) continue;
            if (render(*sibling, origin - sibling->pos(), QWidget::DrawChildren))
                collectReaching(*sibling,
                                region.translated(origin - sibling->pos()) & sibling->rect(),
                                beneath.painters);
        }
    }
    return beneath;
}

QImage shownPicture(const QWidget &widget, QImage *kept) {
    const QWidget *window = widget.window();
    // These platforms paint into one picture per window and show it as it stands; others turn
    // over several, whose current one may hold an older frame.
    static const bool keepsOnePicture = QGuiApplication::platformName() == u"xcb" ||
                                        QGuiApplication::platformName() == u"offscreen" ||
                                        QGuiApplication::platformName() == u"windows";
    if (!keepsOnePicture || !widget.isVisible() || !window->windowHandle() ||
        !window->windowHandle()->isExposed())
        return {};
    QBackingStore *store = window->backingStore();
    const QPaintDevice *device = store ? store->paintDevice() : nullptr;
    // The cast to QImage further down relies on this check.
    if (!device || device->devType() != QInternal::Image) return {};
    // Anything stacked above the widget where it lies.
    for (const QWidget *at = &widget; !at->isWindow(); at = at->parentWidget()) {
        const QWidget *parent = at->parentWidget();
        const QRect area(widget.mapTo(parent, QPoint(0, 0)), widget.size());
        const QObjectList &siblings = parent->children();
        // Later siblings are stacked higher. The outer loop repeats this for each ancestor, since
        // a sibling of a parent can cover the widget too.
        for (qsizetype i = siblings.indexOf(at) + 1; i < siblings.size(); ++i) {
            const auto *sibling = qobject_cast<const QWidget *>(siblings[i]);
            if (sibling && !sibling->isWindow() && sibling->isVisible() &&
                sibling->geometry().intersects(area))
                return {};
        }
    }
    const auto &frame = *static_cast<const QImage *>(device);
    const qreal ratio = frame.devicePixelRatio();
    const QRect area(widget.mapTo(window, QPoint(0, 0)), widget.size());
    // Rounds outwards to whole pixels: at ratio 1.5, x 5 and width 3 span 7.5 to 12 and become
    // pixels 7 up to 12.
    const QRect pixels(
        QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect());
    // Keeps the line copies below inside the frame's memory.
    if (!frame.rect().contains(pixels)) return {};
    const qsizetype skipped = qsizetype(pixels.x()) * frame.depth() / 8;
    const qsizetype bytes = qsizetype(pixels.width()) * frame.depth() / 8;
    // isDetached holds only while kept is the sole owner of its pixels, so a picture handed out
    // earlier and still in use is never overwritten.
    if (kept != nullptr && kept->isDetached() && kept->format() == frame.format() &&
        bytes <= kept->bytesPerLine() && pixels.height() <= kept->height()) {
        // Must come before the holder copy of kept below is made: with a second owner, bits()
        // would move kept to new memory.
        uchar *memory = kept->bits();
        const qsizetype line = kept->bytesPerLine();
        for (int y = 0; y < pixels.height(); ++y)
            std::memcpy(memory + y * line, frame.constScanLine(pixels.y() + y) + skipped, bytes);
        // The picture borrows the kept memory and holds it until it and its copies have gone.
        QImage picture(
            memory, pixels.width(), pixels.height(), line, frame.format(),
            [](void *holder) { delete static_cast<QImage *>(holder); }, new QImage(*kept));
        picture.setDevicePixelRatio(ratio);
        return picture;
    }
    QImage picture = frame.copy(pixels);
    picture.setDevicePixelRatio(ratio);
    // kept and the result now share pixels; once the result and its copies are gone, the next call
    // can reuse the memory.
    if (kept != nullptr) *kept = picture;
    return picture;
}

bool paintedThroughAnEffect(const QWidget &widget) {
    for (const QWidget *at = &widget; at; at = at->isWindow() ? nullptr : at->parentWidget()) {
        if (at->graphicsEffect() && at->graphicsEffect()->isEnabled()) return true;
    }
    return false;
}
