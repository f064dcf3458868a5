#include "ui/painting/bands.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace {

// A fill is handed to the threads from about a hundred lines on, a copy by its pixels (seen on
// Qt 6.4: a copy 900 pixels wide went to the threads at 64 lines and stayed at 36).
constexpr int kBandLines = 64;
constexpr int kBandPixels = 32000;

qreal deviceRatio(const QPainter &painter) {
    const QPaintDevice *device = painter.device();
    return device ? device->devicePixelRatioF() : 1.0;
}

}  // namespace

void drawImageInBands(QPainter &painter, const QRectF &target, const QImage &image,
                      const QRectF &source) {
    const qreal ratio = deviceRatio(painter);
    // Device lines drawn per source line: banding keeps every line's pixels only when each
    // source line lands on exactly one device line.
    const qreal scale = source.height() > 0 ? target.height() * ratio / source.height() : 0;
    const bool oneToOne =
        std::abs(scale - 1.0) < 1e-9 && std::abs(target.width() * ratio - source.width()) < 1e-9 &&
        source.top() == std::floor(source.top()) && source.height() == std::floor(source.height());
    if (!oneToOne || painter.transform().type() > QTransform::TxTranslate || source.height() <= 1) {
        painter.drawImage(target, image, source);
        return;
    }
    const int bandLines = std::max(1, kBandPixels / std::max(1, qRound(source.width())));
    for (qreal line = 0; line < source.height(); line += bandLines) {
        const qreal lines = std::min<qreal>(bandLines, source.height() - line);
        painter.drawImage(
            QRectF(target.left(), target.top() + line / ratio, target.width(), lines / ratio),
            image, QRectF(source.left(), source.top() + line, source.width(), lines));
    }
}

void fillInBands(QPainter &painter, const QRectF &area, const QColor &color) {
    const qreal band = kBandLines / deviceRatio(painter);
    for (qreal top = area.top(); top < area.bottom(); top += band)
        painter.fillRect(
            QRectF(area.left(), top, area.width(), std::min(band, area.bottom() - top)), color);
}

void drawImageClippedTo(QPainter &painter, const QRect &target, const QImage &image,
                        const QRectF &source) {
    painter.save();
    painter.setClipRect(target);
    drawImageInBands(painter, QRectF(target), image, source);
    painter.restore();
}

void drawImageWithin(QPainter &painter, const QRegion &region, const QImage &image) {
    const qreal ratio = image.devicePixelRatio();
    QRegion area = region & QRect(QPoint(0, 0), (QSizeF(image.size()) / ratio).toSize());
    if (painter.hasClipping()) area &= painter.clipRegion();
    for (const QRect &rect : area)
        drawImageClippedTo(painter, rect, image,
                           QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio));
}
