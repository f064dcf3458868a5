/*
 * Paints a circle filled in one colour with an icon at its centre, turned to suit the widget's
 * layout direction.
 */
#include "ui/icon_badge.h"

#include <QPainter>

IconBadge::IconBadge(Icon icon, QColor iconColor, QColor fill, int diameter, QWidget *parent)
    : QWidget(parent), _icon(icon), _iconColor(std::move(iconColor)), _fill(std::move(fill)) {
    setFixedSize(diameter, diameter);
}

void IconBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_fill);
    painter.drawEllipse(QRectF(rect()));
    // Half the width: a badge of 40 gets an icon of 20 that starts at 10, 10.
    const qreal icon = width() * 0.5;
    Icons::paint(painter, _icon, QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                 _iconColor, layoutDirection());
}

#include "moc_icon_badge.cpp"
