/*
 * Draws a 100-degree arc whose start angle follows from the elapsed time modulo one turn, so no
 * angle is stored between repaints.
 */
#include "ui/progress_ring.h"

#include <QPainter>

#include "ui/style/tokens.h"

ProgressRing::ProgressRing(Look look, QWidget *parent)
    : AnimatedWidget(parent), _look(std::move(look)) {
    setFixedSize(_look.diameter, _look.diameter);
}

QSize ProgressRing::sizeHint() const { return {_look.diameter, _look.diameter}; }

void ProgressRing::paintEvent(QPaintEvent *) {
    const qint64 turn = Tokens::kSpinnerTurn.count();
    const qreal phase = static_cast<qreal>(elapsedMs() % turn) / static_cast<qreal>(turn);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(_look.color, _look.stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const qreal inset = _look.stroke / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // drawArc() counts sixteenths of a degree, counter-clockwise from three o'clock; the minus
    // turns the ring clockwise, so a phase of 0.25 gives -1440, a quarter turn.
    const int start = static_cast<int>(-phase * 360.0 * 16.0);
    painter.drawArc(box, start, 100 * 16);
}

#include "moc_progress_ring.cpp"
