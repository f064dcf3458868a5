/*
 * Paints two arcs and a pulsing dot whose angles and opacity are recomputed from elapsed time on
 * each paint. paintEvent takes one fraction of a turn from phase() and derives all the motion from
 * it, so no angle is stored between frames.
 */
#include "ui/stylish_spinner.h"

#include <QPainter>
#include <cmath>
#include <numbers>

#include "ui/style/vamu_colors.h"

StylishSpinner::StylishSpinner(int size, QColor primary, QColor secondary, QWidget *parent)
    : AnimatedWidget(parent), _size(size), _primary(primary), _secondary(secondary) {
    setFixedSize(size, size);
}

qreal StylishSpinner::phase() const {
    // The remainder is taken before dividing, so the result starts at 0 and stays below 1: with a
    // 2000 ms turn, 2500 ms gives 500 / 2000 = 0.25.
    const auto turn = Tokens::Duration::kSpinnerTurn.count();
    return static_cast<qreal>(elapsedMs() % turn) / static_cast<qreal>(turn);
}

void StylishSpinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal t = phase();
    const QPointF centre(w / 2.0, height() / 2.0);
    // Angles turn clockwise from three o'clock; Qt's arcs turn the other way.
    auto arc = [&](qreal diameter, qreal stroke, const QColor &color, qreal startTurns,
                   qreal sweepTurns) {
        painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        const QRectF box(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
        // drawArc counts in sixteenths of a degree, so a sweep of 0.6 turns becomes -3456.
        painter.drawArc(box, static_cast<int>(-startTurns * 360 * 16),
                        static_cast<int>(-sweepTurns * 360 * 16));
    };
    const qreal stroke = 0.08 * w;
    // A pen straddles its path, so the diameter is one stroke short to keep the outer edge inside
    // the widget.
    arc(w - stroke, stroke, _primary, t, 0.6);
    arc(0.65 * w, stroke * 0.8, _secondary, -1.5 * t, 0.4);
    // The sine is mapped from -1..1 to 0..1 first, which keeps the opacity between 0.1 and 0.3.
    const qreal pulse = 0.1 + 0.2 * (std::sin(2 * std::numbers::pi * t) + 1) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(_primary, pulse));
    painter.drawEllipse(centre, 0.2 * w, 0.2 * w);
}

#include "moc_stylish_spinner.cpp"
