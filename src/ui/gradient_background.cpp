#include "ui/gradient_background.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/image_cache.h"
#include "ui/painting/bands.h"
#include "ui/style/theme.h"

QImage gradientPicture(const GradientToken &gradient, QSize size, qreal ratio) {
    if (size.isEmpty()) return {};
    const QString key = QStringLiteral("gradient:%1x%2@%3/%4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio)
                            .arg(gradient.cacheKey());
    return cachedDerivedImage(key, [&] {
        const bool opaque = gradient.isOpaque();
        QImage image(size * ratio,
                     opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        if (!opaque) image.fill(Qt::transparent);
        QPainter painter(&image);
        const QRectF box(QPointF(0, 0), QSizeF(size));
        painter.fillRect(box, gradient.brushFor(box));
        painter.end();
        return image;
    });
}

void paintGradient(QPainter &painter, const GradientToken &gradient, const QRect &box,
                   const QRect &area) {
    const QRect shown = area.intersected(box);
    if (shown.isEmpty()) return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QImage picture = gradientPicture(gradient, box.size(), ratio);
    const QRectF source(QPointF(shown.topLeft() - box.topLeft()) * ratio,
                        QSizeF(shown.size()) * ratio);
    drawImageInBands(painter, QRectF(shown), picture, source);
}

GradientBackground::GradientBackground(QWidget *parent)
    : GradientBackground([](const VamuColors &c) { return c.backgroundGradient; }, parent) {}

GradientBackground::GradientBackground(Picker picker, QWidget *parent)
    : QWidget(parent), _picker(std::move(picker)) {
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
