#include "ui/icons.h"

#include <QPainter>
#include <QPixmap>

#include "ui/style/app_fonts.h"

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
    const qreal ratio = 2.0;
    QPixmap pixmap(static_cast<int>(size * ratio), static_cast<int>(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter, icon, QRectF(0, 0, size, size), color, direction);
    painter.end();
    return QIcon(pixmap);
}
