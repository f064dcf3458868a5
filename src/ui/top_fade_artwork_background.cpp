/*
 * Paints a gradient with a faded image over its top, and keeps the finished result so that most
 * repaints are plain copies. paintBackdrop() first tries the composed picture held in the widget,
 * then asks the shared picture cache, which is given a function that paints the gradient and lays
 * fadedArtwork() over it. The faded image is itself built on first need and kept. Resizing drops
 * the faded image, and a new gradient drops the composed one.
 */
#include "ui/top_fade_artwork_background.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "ui/cached_picture.h"
#include "ui/gradient_background.h"
#include "ui/image_cache.h"
#include "ui/painting/bands.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"

TopFadeArtworkBackground::TopFadeArtworkBackground(QString assetPath, GradientToken gradient,
                                                   QWidget *parent)
    : QWidget(parent),
      _assetPath(std::move(assetPath)),
      _artwork(cachedImage(_assetPath)),
      _gradient(std::move(gradient)) {
    // Qt does not clear the background before painting, so paintBackdrop() has to cover the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void TopFadeArtworkBackground::setGradient(GradientToken gradient) {
    _gradient = std::move(gradient);
    // The paint check does not compare gradients, so the composed picture must be dropped here.
    // The faded artwork does not depend on the gradient and stays.
    _composed = QImage();
    update();
}

void TopFadeArtworkBackground::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (event->oldSize() != event->size()) _faded = QImage();
}

const QImage &TopFadeArtworkBackground::fadedArtwork() const {
    // Artwork that failed to load also ends here, returning the null _faded that the caller tests
    // for.
    if (!_faded.isNull() || _artwork.isNull()) return _faded;
    const QWidget *top = window();
    const int areaHeight = static_cast<int>(top->height() * Tokens::Artwork::kHeightFraction);
    // At least one row is kept, so a very low window still gives a valid image to paint on.
    const QSize area(width(), std::max(1, areaHeight));
    const QString key =
        QStringLiteral("faded:%1/%2x%3").arg(_assetPath).arg(area.width()).arg(area.height());
    _faded = cachedDerivedImage(key, [&] {
        const QImage scaled =
            _artwork.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QImage faded(area, QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        // Scaling to cover can overshoot the area: 1000x500 artwork in 800x600 becomes 1200x600
        // and is drawn at x = -200, losing 200 pixels on each side. Any excess height is cut at
        // the bottom.
        painter.drawImage(QPointF((area.width() - scaled.width()) / 2.0, 0), scaled);
        // DestinationIn keeps the artwork's colours and multiplies its alpha by the mask's, so
        // only the opacity of the mask's colours matters.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient mask(0, 0, 0, area.height());
        mask.setColorAt(0, Tokens::kBlack);
        mask.setColorAt(Tokens::Artwork::kOpaqueUntil, Tokens::kBlack);
        mask.setColorAt(1, Qt::transparent);
        painter.fillRect(faded.rect(), mask);
        painter.end();
        return faded;
    });
    return _faded;
}

void TopFadeArtworkBackground::paintBackdrop(QPainter &painter, const QRect &area) const {
    // A window-sized gradient is blended span by span on every paint: the composed backdrop is
    // made once per size, theme and gradient and copied.
    if (size().isEmpty()) return;
    const bool dark = Theme::isDark();
    // The window's height is compared as well as the widget's size, because the artwork's height
    // is a fraction of the window's.
    if (!_composed.isNull() && _composedFor == size() &&
        _composedWindowHeight == window()->height() && _composedDark == dark) {
        drawImageInBands(painter, QRectF(area), _composed, QRectF(area));
        return;
    }
    const QString key = QStringLiteral("backdrop:%1/%2/%3/%4")
                            .arg(_assetPath)
                            .arg(window()->height())
                            .arg(dark)
                            .arg(_gradient.cacheKey());
    // Over an opaque gradient the backdrop is opaque: without an alpha channel it is copied
    // onto the window line by line instead of blended pixel by pixel.
    const QImage backdrop = cachedPicture(
        key, size(), 1.0,
        [&](QPainter &composer) {
            composer.setRenderHint(QPainter::Antialiasing, false);
            composer.fillRect(rect(), _gradient.brushFor(QRectF(rect())));
            const QImage &art = fadedArtwork();
            if (!art.isNull()) {
                // Set after the gradient is filled, so only the artwork is dimmed in the dark
                // theme.
                if (dark) composer.setOpacity(Tokens::Artwork::kDarkThemeOpacity);
                composer.drawImage(QPoint(0, 0), art);
            }
        },
        pictureGround(_gradient));
    _composed = backdrop;
    _composedFor = size();
    _composedWindowHeight = window()->height();
    _composedDark = dark;
    // The picture was composed at the widget's size and scale 1.0, so the same rectangle serves as
    // both target and source.
    drawImageInBands(painter, QRectF(area), backdrop, QRectF(area));
}

void TopFadeArtworkBackground::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    paintBackdrop(painter, event->rect());
}

#include "moc_top_fade_artwork_background.cpp"
