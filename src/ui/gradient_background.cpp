/*
 * Fills areas with a theme gradient taken from a cached picture instead of computing it at each
 * paint. paintEvent hands its area to paintBackdrop, which picks the gradient from the current
 * theme and lets paintGradient copy the matching part of the picture.
 */
#include "ui/gradient_background.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/cached_picture.h"
#include "ui/painting/bands.h"
#include "ui/style/theme.h"

using namespace Qt::StringLiterals;

// The gradient fills the whole picture, so the black ground under an opaque one doesn't show. A
// translucent gradient gets no ground.
std::optional<QColor> pictureGround(const GradientToken &gradient) {
    return gradient.isOpaque() ? std::optional<QColor>(Qt::black) : std::nullopt;
}

QImage gradientPicture(const GradientToken &gradient, QSize size, qreal ratio) {
    return cachedPicture(
        u"gradient:"_s + gradient.cacheKey(), size, ratio,
        [&](QPainter &painter) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            const QRectF box(QPointF(0, 0), QSizeF(size));
            painter.fillRect(box, gradient.brushFor(box));
        },
        pictureGround(gradient));
}

void paintGradient(QPainter &painter, const GradientToken &gradient, const QRect &box,
                   const QRect &area) {
    const QRect shown = area.intersected(box);
    if (shown.isEmpty()) return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The picture spans the whole box, not just the area asked for, so partial repaints join
    // without a seam. With the box at (10, 20), a 200 × 100 area at (110, 70) and ratio 2, the
    // source is 400 × 200 at (200, 100).
    const QImage picture = gradientPicture(gradient, box.size(), ratio);
    const QRectF source(QPointF(shown.topLeft() - box.topLeft()) * ratio,
                        QSizeF(shown.size()) * ratio);
    drawImageInBands(painter, QRectF(shown), picture, source);
}

GradientBackground::GradientBackground(QWidget *parent)
    : GradientBackground([](const VamuColors &c) { return c.backgroundGradient; }, parent) {}

GradientBackground::GradientBackground(Picker picker, QWidget *parent)
    : QWidget(parent), _picker(std::move(picker)) {
    // Tells Qt that painting covers the widget, so nothing is cleared beneath it. This relies on
    // the picker giving an opaque gradient; the picker must not be empty either, as it is called
    // unchecked.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void GradientBackground::paintBackdrop(QPainter &painter, const QRect &area) const {
    paintGradient(painter, _picker(Theme::colors()), rect(), area);
}

void GradientBackground::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    paintBackdrop(painter, event->rect());
}

#include "moc_gradient_background.cpp"
