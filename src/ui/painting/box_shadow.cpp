/*
 * Paints box shadows as blurred rounded rectangles. paint draws and blurs each distinct shadow
 * image once, keeps it in a cache shared by all calls, and afterwards only places it; bleed tells
 * how much room around the box to allow for a list of shadows. The cache has no lock, so calls to
 * paint must not overlap between threads.
 */
#include "ui/painting/box_shadow.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/painting/blur.h"

namespace {

qreal reach(const ShadowToken &shadow) {
    return sigmaForBlurRadius(shadow.blur) * 1.5 + shadow.spread;
}

}  // namespace

QMarginsF BoxShadow::bleed(const ShadowList &shadows) {
    QMarginsF out;
    for (const ShadowToken &shadow : shadows) {
        const qreal r = reach(shadow);
        // An offset takes from one side what it adds to the other. Blur 10, spread 2 and offset
        // (0, 4) reach 11.41, giving 8 above, 16 below and 12 at each side.
        out.setLeft(std::max(out.left(), r - shadow.offset.x()));
        out.setRight(std::max(out.right(), r + shadow.offset.x()));
        out.setTop(std::max(out.top(), r - shadow.offset.y()));
        out.setBottom(std::max(out.bottom(), r + shadow.offset.y()));
    }
    return {std::ceil(std::max(0.0, out.left())), std::ceil(std::max(0.0, out.top())),
            std::ceil(std::max(0.0, out.right())), std::ceil(std::max(0.0, out.bottom()))};
}

qreal BoxShadow::clampRadius(const QRectF &box, qreal radius) {
    // A radius of 30 on a 100 by 20 box becomes 10.
    return std::max(0.0, std::min({radius, box.width() / 2.0, box.height() / 2.0}));
}

void BoxShadow::paint(QPainter &painter, const QRectF &box, qreal radius,
                      const ShadowList &shadows) {
    static QCache<QString, QImage> cache(64);
    for (const ShadowToken &shadow : shadows) {
        if (shadow.color.alpha() == 0) continue;
        const QRectF shape =
            box.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
        const qreal sigma = sigmaForBlurRadius(shadow.blur);
        // Room for the blur to fade out, as blurImage drops what would pass the image's edge.
        const int pad = static_cast<int>(std::ceil(sigma * 3));
        const QSize size(static_cast<int>(std::ceil(shape.width())) + 2 * pad,
                         static_cast<int>(std::ceil(shape.height())) + 2 * pad);
        // A negative spread can shrink the shape to nothing.
        if (size.isEmpty()) continue;
        const qreal r = clampRadius(shape, radius);
        // Position and offset are left out, so a moved box finds its image again.
        const QString key = QStringLiteral("%1x%2/%3/%4/%5")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(r)
                                .arg(sigma)
                                .arg(shadow.color.rgba());
        QImage *image = cache.object(key);
        if (!image) {
            image = new QImage(size, QImage::Format_ARGB32_Premultiplied);
            image->fill(Qt::transparent);
            QPainter shapePainter(image);
            shapePainter.setRenderHint(QPainter::Antialiasing);
            shapePainter.setPen(Qt::NoPen);
            shapePainter.setBrush(shadow.color);
            shapePainter.drawRoundedRect(QRectF(pad, pad, shape.width(), shape.height()), r, r);
            shapePainter.end();
            blurImage(*image, sigma);
            // The cache owns the image from here and deletes the least recently used ones beyond
            // 64.
            cache.insert(key, image);
        }
        painter.drawImage(shape.topLeft() + shadow.offset - QPointF(pad, pad), *image);
    }
}
