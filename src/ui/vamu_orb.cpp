/*
 * Paints an orb from three concentric circles, largest first, so that each smaller one lies over
 * the last. The painter is scaled about the centre by breathScale(), which works from elapsed
 * time, so the circles grow and shrink together. The still flag decides through wantsMotion()
 * whether motion is wanted.
 */
#include "ui/vamu_orb.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>

#include "ui/style/vamu_colors.h"

namespace {

// Slow at both ends and fast in the middle: 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75 gives
// 0.9375.
qreal easeInOutVamuOrb(qreal x) {
    return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
}

}  // namespace

VamuOrb::VamuOrb(int size, bool still, QWidget *parent)
    : AnimatedWidget(parent), _size(size), _still(still) {
    setFixedSize(size, size);
}

void VamuOrb::setStill(bool still) {
    if (_still == still) return;
    _still = still;
    // wantsMotion() depends on the flag, so the base class is told after it has changed.
    updateAnimation();
}

qreal VamuOrb::breathScale() const {
    const auto half = Tokens::Duration::kOrbBreath.count();
    // Time runs up for one half and back down for the other. With a half of 2400 ms, 3600 ms
    // counts as 4800 - 3600 = 1200, which is 0.5 and eases to a scale of 1.03.
    const qint64 at = elapsedMs() % (2 * half);
    const qreal forward =
        static_cast<qreal>(at < half ? at : 2 * half - at) / static_cast<qreal>(half);
    return 1.0 + (Tokens::Orb::kBreathScale - 1.0) * easeInOutVamuOrb(forward);
}

void VamuOrb::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal r = std::min(width(), height()) / 2.0;
    const qreal scale = breathScale();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    painter.setPen(Qt::NoPen);

    const QColor tint = Tokens::kBrandTint;
    const QColor accent = Tokens::kBrandIndigo;
    QRadialGradient halo(centre, r);
    halo.setColorAt(0, withOpacity(tint, 0.45));
    halo.setColorAt(1, withOpacity(tint, 0));
    painter.setBrush(halo);
    painter.drawEllipse(centre, r, r);

    const qreal middle = 0.72 * r;
    QRadialGradient glow(centre, middle);
    glow.setColorAt(0, withOpacity(accent, 0.55));
    glow.setColorAt(1, withOpacity(tint, 0));
    painter.setBrush(glow);
    painter.drawEllipse(centre, middle, middle);

    const qreal core = 0.42 * r;
    // The gradient starts up and to the left of the centre, so the core looks lit from there.
    const QPointF highlight(centre.x() - 0.25 * core, centre.y() - 0.35 * core);
    QRadialGradient body(highlight, core);
    body.setColorAt(0, lerpColor(accent, Tokens::kWhite, 0.35));
    body.setColorAt(1, accent);
    painter.setBrush(body);
    painter.drawEllipse(centre, core, core);
}

#include "moc_vamu_orb.cpp"
