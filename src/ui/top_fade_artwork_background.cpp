#include "ui/top_fade_artwork_background.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "ui/style/theme.h"
#include "ui/style/tokens.h"

TopFadeArtworkBackground::TopFadeArtworkBackground(QString assetPath, GradientToken gradient,
                                                   QWidget *parent)
    : QWidget(parent), _artwork(assetPath), _gradient(std::move(gradient)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void TopFadeArtworkBackground::setGradient(GradientToken gradient) {
    _gradient = std::move(gradient);
    update();
}

void TopFadeArtworkBackground::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (event->oldSize() != event->size()) _faded = QImage();
}

const QImage &TopFadeArtworkBackground::fadedArtwork() const {
    if (!_faded.isNull() || _artwork.isNull()) return _faded;
    const QWidget *top = window();
    const int areaHeight = static_cast<int>(top->height() * Tokens::Artwork::kHeightFraction);
    const QSize area(width(), std::max(1, areaHeight));
    const QImage scaled =
        _artwork.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage faded(area, QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.drawImage(QPointF((area.width() - scaled.width()) / 2.0, 0), scaled);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient mask(0, 0, 0, area.height());
    mask.setColorAt(0, Tokens::kBlack);
    mask.setColorAt(Tokens::Artwork::kOpaqueUntil, Tokens::kBlack);
    mask.setColorAt(1, Qt::transparent);
    painter.fillRect(faded.rect(), mask);
    painter.end();
    _faded = faded;
    return _faded;
}

void TopFadeArtworkBackground::paintBackdrop(QPainter &painter, const QRect &area) const {
    painter.fillRect(area, _gradient.brushFor(QRectF(rect())));
    const QImage &art = fadedArtwork();
    if (art.isNull()) return;
    painter.save();
    if (Theme::isDark()) painter.setOpacity(Tokens::Artwork::kDarkThemeOpacity);
    painter.drawImage(area.topLeft(), art, area);
    painter.restore();
}

void TopFadeArtworkBackground::paintEvent(QPaintEvent *event) {
    try {
        QPainter painter(this);
        paintBackdrop(painter, event->rect());
    } catch (...) {
    }
}
