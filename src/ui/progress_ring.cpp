#include "ui/progress_ring.h"

#include <QPainter>

#include "ui/motion.h"
#include "ui/style/tokens.h"

ProgressRing::ProgressRing(Look look, QWidget *parent) : QWidget(parent), _look(std::move(look)) {
    setFixedSize(_look.diameter, _look.diameter);
    _frames.setInterval(16);
    connect(&_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QSize ProgressRing::sizeHint() const { return {_look.diameter, _look.diameter}; }

void ProgressRing::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    _clock.start();
    if (!Motion::reduced()) _frames.start();
}

void ProgressRing::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    _frames.stop();
}

void ProgressRing::paintEvent(QPaintEvent *) {
    const qint64 turn = Tokens::kSpinnerTurn.count();
    const qreal phase =
        Motion::reduced() || !_clock.isValid()
            ? 0.0
            : static_cast<qreal>(_clock.elapsed() % turn) / static_cast<qreal>(turn);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(_look.color, _look.stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const qreal inset = _look.stroke / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const int start = static_cast<int>(-phase * 360.0 * 16.0);
    painter.drawArc(box, start, 100 * 16);
}
