/*
 * Frames a child with a dashed outline drawn just inside the widget's edge, and insets the layout
 * to keep the child clear of it.
 */
#include "ui/dashed_container.h"

#include <QPainter>
#include <QVBoxLayout>

DashedContainer::DashedContainer(QWidget *child, QColor color, QWidget *parent)
    : QWidget(parent), _color(std::move(color)) {
    auto *layout = new QVBoxLayout(this);
    const int inset = static_cast<int>(Tokens::Dashed::kStroke) + Tokens::Space::kS;
    layout->setContentsMargins(inset, inset, inset, inset);
    if (child) layout->addWidget(child);
}

void DashedContainer::setColor(QColor color) {
    if (_color == color) return;
    _color = std::move(color);
    update();
}

void DashedContainer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = Tokens::Dashed::kStroke;
    // Flat caps keep the dashes at their set length; square ones would reach half a pen width into
    // the gap at both ends.
    QPen pen(_color, stroke, Qt::CustomDashLine, Qt::FlatCap);
    // Dash pattern entries are in units of the pen width.
    pen.setDashPattern({Tokens::Dashed::kDash / stroke, Tokens::Dashed::kGap / stroke});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so without this inset its outer half would be cut off.
    const qreal half = stroke / 2;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    painter.drawRoundedRect(box, Tokens::Dashed::kRadius, Tokens::Dashed::kRadius);
}

#include "moc_dashed_container.cpp"
