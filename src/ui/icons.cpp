#include "ui/icons.h"

#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "ui/image_cache.h"
#include "ui/style/app_fonts.h"

using namespace Qt::StringLiterals;

bool Icons::isDirectional(Icon icon) {
    switch (icon) {
        case Icon::arrowBack:
        case Icon::arrowForward:
        case Icon::chevronLeft:
        case Icon::chevronRight:
            return true;
        default:
            return false;
    }
}

namespace {

void drawGlyph(QPainter &painter, Icon icon, const QRectF &box, const QColor &color,
               Qt::LayoutDirection direction) {
    painter.save();
    painter.setFont(AppFonts::iconFont(static_cast<int>(box.height())));
    painter.setPen(color);
    if (direction == Qt::RightToLeft && Icons::isDirectional(icon)) {
        painter.translate(box.center().x() * 2, 0);
        painter.scale(-1, 1);
    }
    painter.drawText(box, Qt::AlignCenter, QString(QChar(static_cast<char16_t>(icon))));
    painter.restore();
}

}  // namespace

void Icons::paint(QPainter &painter, Icon icon, const QRectF &box, const QColor &color,
                  Qt::LayoutDirection direction) {
    // Laying out and shaping a glyph costs tens of microseconds at every paint, and a screen
    // shows dozens of icons: each is drawn once into a picture where it lands on the pixel grid
    // (the fraction of a pixel it starts at included), and copied from then on.
    const QTransform &transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || box.isEmpty() || !painter.device()) {
        drawGlyph(painter, icon, box, color, direction);
        return;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Where the box starts on the device, in pixels of the device.
    const QPointF start = transform.map(box.topLeft());
    const QPointF whole(std::floor(start.x()), std::floor(start.y()));
    const QPointF fraction = (start - whole) / ratio;
    // A glyph may reach outside its box: the picture leaves it room on every side.
    const qreal room = std::ceil(box.height() / 4);
    const QSizeF area(box.width() + 2 * room + 1, box.height() + 2 * room + 1);
    const bool mirrored = direction == Qt::RightToLeft && isDirectional(icon);
    const QString key = u"glyph:%1/%2/%3x%4/%5/%6/%7,%8"_s.arg(static_cast<int>(icon))
                            .arg(color.rgba(), 8, 16)
                            .arg(box.width())
                            .arg(box.height())
                            .arg(ratio)
                            .arg(mirrored)
                            .arg(fraction.x())
                            .arg(fraction.y());
    const QImage picture = cachedDerivedImage(key, [&] {
        QImage drawn(static_cast<int>(std::ceil(area.width() * ratio)),
                     static_cast<int>(std::ceil(area.height() * ratio)),
                     QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        QPainter glyph(&drawn);
        glyph.setRenderHints(painter.renderHints());
        drawGlyph(glyph, icon, QRectF(fraction + QPointF(room, room), box.size()), color,
                  direction);
        glyph.end();
        return drawn;
    });
    // The picture's origin lands on a whole device pixel.
    painter.drawImage(box.topLeft() - fraction - QPointF(room, room), picture);
}

QIcon Icons::make(Icon icon, const QColor &color, int size, Qt::LayoutDirection direction) {
    // Screens make the same few icons each time they open: each glyph is drawn once.
    const QString key = u"icon:%1/%2/%3/%4"_s.arg(static_cast<int>(icon))
                            .arg(color.rgba(), 8, 16)
                            .arg(size)
                            .arg(direction == Qt::RightToLeft && isDirectional(icon));
    const QImage image = cachedDerivedImage(key, [&] {
        const qreal ratio = 2.0;
        QImage drawn(static_cast<int>(size * ratio), static_cast<int>(size * ratio),
                     QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::TextAntialiasing);
        drawGlyph(painter, icon, QRectF(0, 0, size, size), color, direction);
        painter.end();
        return drawn;
    });
    return QIcon(QPixmap::fromImage(image));
}
