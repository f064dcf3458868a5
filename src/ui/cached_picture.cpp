/*
 * Draws a painted piece into an image kept under a key and copies it onto a widget, or draws
 * straight onto the widget while its look is changing. Both paths lay the ground first and turn
 * antialiasing on, so draw meets the same painter set-up either way.
 */
#include "ui/cached_picture.h"

#include <QPainter>
#include <QWidget>

#include "ui/image_cache.h"
#include "ui/painting/bands.h"

using namespace Qt::StringLiterals;

QImage cachedPicture(const QString &key, QSize size, qreal ratio,
                     const std::function<void(QPainter &)> &draw, std::optional<QColor> ground) {
    if (size.isEmpty()) return {};
    // The ground belongs in the key: the same drawing over another colour, or over none, is a
    // different picture.
    const QString groundKey = ground ? ground->name(QColor::HexArgb) : u"clear"_s;
    return cachedDerivedImage(
        u"picture:%1/%2x%3/%4/%5"_s.arg(key)
            .arg(size.width())
            .arg(size.height())
            .arg(ratio)
            .arg(groundKey),
        [&] {
            // A 100 by 40 picture at ratio 2 gets 200 by 80 pixels, while the ratio set below lets
            // draw keep working in logical units.
            QImage image(size * ratio,
                         ground ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(ground ? *ground : QColor(Qt::transparent));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            draw(painter);
            return image;
        });
}

void paintCachedPicture(QWidget &widget, const QString &key,
                        const std::function<void(QPainter &)> &draw, std::optional<QColor> ground,
                        bool changing) {
    if (changing) {
        QPainter painter(&widget);
        if (ground) painter.fillRect(widget.rect(), *ground);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        return;
    }
    const QImage picture =
        cachedPicture(key, widget.size(), widget.devicePixelRatioF(), draw, ground);
    if (picture.isNull()) return;
    QPainter painter(&widget);
    drawImageInBands(painter, QRectF(QPointF(0, 0), picture.deviceIndependentSize()), picture,
                     QRectF(picture.rect()));
}
