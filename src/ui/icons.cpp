#include "ui/icons.h"

#include <QPainter>
#include <QPixmap>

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

void Icons::paint(QPainter &painter, Icon icon, const QRectF &box, const QColor &color,
                  Qt::LayoutDirection direction) {
    painter.save();
    painter.setFont(AppFonts::iconFont(static_cast<int>(box.height())));
    painter.setPen(color);
    if (direction == Qt::RightToLeft && isDirectional(icon)) {
        painter.translate(box.center().x() * 2, 0);
        painter.scale(-1, 1);
    }
    painter.drawText(box, Qt::AlignCenter, QString(QChar(static_cast<char16_t>(icon))));
    painter.restore();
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
        paint(painter, icon, QRectF(0, 0, size, size), color, direction);
        painter.end();
        return drawn;
    });
    return QIcon(QPixmap::fromImage(image));
}
