/*
 * Paints a rounded card with shadows, an optional blurred copy of what lies behind it, a fill, and
 * a border that a separate child draws over the content. applyLook turns the look into layout
 * margins and fixed sizes, and cardRect takes the same margin and shadow bleed off the widget to
 * find the card again, so the two must change together. The blurred backdrop is kept between
 * paints and thrown away when the theme, look, size or position changes.
 */
#include "ui/glass_container.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/backdrop.h"
#include "ui/painting/blur.h"
#include "ui/painting/box_shadow.h"
#include "ui/style/theme.h"

// The border lies above the card's content, so it is a child of its own on top.
class GlassBorder final : public QWidget {
public:
    explicit GlassBorder(GlassContainer *card) : QWidget(card), _card(card) {
        // This widget covers the whole card, so without this attribute it would take the clicks
        // meant for the content.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const QRectF box = _card->cardRect();
        if (box.isEmpty()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so moving the path in by half the width keeps the stroke
        // inside the card. With a width of 2 the path moves in by 1 and a radius of 24 becomes 23,
        // which keeps the outer edge on the card's curve.
        const qreal half = Tokens::Glass::kBorderWidth / 2;
        const QRectF line = box.adjusted(half, half, -half, -half);
        const qreal radius = BoxShadow::clampRadius(line, _card->_look.borderRadius - half);
        painter.setPen(QPen(_card->resolvedBorder(), Tokens::Glass::kBorderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(line, radius, radius);
    }

private:
    GlassContainer *_card;
};

GlassContainer::GlassContainer(Look look, QWidget *parent)
    : QWidget(parent), _look(std::move(look)) {
    _border = new GlassBorder(this);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // applyLook uses the layout without a check, so the layout has to be installed first.
    applyLook();
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        _backdrop = QImage();
        update();
    });
}

GlassContainer::GlassContainer(QWidget *child, Look look, QWidget *parent)
    : GlassContainer(std::move(look), parent) {
    setChild(child);
}

void GlassContainer::setChild(QWidget *child) {
    // Without this test, setting the same child again would delete it and then add the dead
    // pointer. Null is accepted and leaves the card empty.
    if (_child == child) return;
    delete _child;
    _child = child;
    if (_child) layout()->addWidget(_child);
    // A newly added child is stacked on top of its siblings, so the border has to be raised above
    // it again.
    _border->raise();
}

void GlassContainer::setLook(Look look) {
    _look = std::move(look);
    _backdrop = QImage();
    applyLook();
    update();
    _border->update();
}

void GlassContainer::applyLook() {
    const QMarginsF bleed = BoxShadow::bleed(resolvedShadows());
    const QMargins outer = _look.margin + bleed.toMargins();
    layout()->setContentsMargins(outer + _look.padding);
    const int horizontal = outer.left() + outer.right();
    const int vertical = outer.top() + outer.bottom();
    // Fixed sizes set both the minimum and the maximum. They are released first, or a look without
    // a width would keep the width of the look before it.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The look's width is that of the card, padding included. A width of 200 with no margin and a
    // bleed of 10 on each side fixes the widget at 220.
    if (_look.width) setFixedWidth(*_look.width + horizontal);
    if (_look.height) setFixedHeight(*_look.height + vertical);
}

QColor GlassContainer::resolvedFill() const {
    if (_look.color) return *_look.color;
    return withOpacity(Tokens::kWhite, Tokens::Glass::kDefaultFillAlpha);
}

QColor GlassContainer::resolvedBorder() const {
    if (_look.borderColor) return *_look.borderColor;
    return withOpacity(Tokens::kWhite, Tokens::Glass::kDefaultBorderAlpha);
}

// An absent list means the default shadow, while a list that is set but empty means no shadow at
// all.
ShadowList GlassContainer::resolvedShadows() const {
    if (_look.boxShadow) return *_look.boxShadow;
    return {ShadowToken{Tokens::Glass::kDefaultShadow,
                        QPointF(0, Tokens::Glass::kDefaultShadowOffsetY),
                        Tokens::Glass::kDefaultShadowBlur, 0}};
}

QRectF GlassContainer::cardRect() const {
    const QMarginsF bleed = BoxShadow::bleed(resolvedShadows());
    return QRectF(rect()) - (QMarginsF(_look.margin) + bleed);
}

void GlassContainer::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _border->setGeometry(rect());
    _border->raise();
    _backdrop = QImage();
}

void GlassContainer::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    _backdrop = QImage();
}

void GlassContainer::paintBackdrop(QPainter &painter, const QPainterPath &shape) {
    const QWidget *owner = nullptr;
    const BackdropSource *source = BackdropSource::find(this, &owner);
    if (!source) return;
    const QRect card = cardRect().toAlignedRect();
    // The area is in the coordinates of the owner that paints the background. Comparing it also
    // catches a parent that moved inside the owner, which sends this widget no move event.
    const QRect area(mapTo(owner, card.topLeft()), card.size());
    if (_backdrop.isNull() || _backdropArea != area) {
        const qreal ratio = devicePixelRatioF();
        _backdrop = QImage(card.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        _backdrop.setDevicePixelRatio(ratio);
        _backdrop.fill(Qt::transparent);
        QPainter backdropPainter(&_backdrop);
        // The source paints in its owner's coordinates. For a card at (300, 120) this shift brings
        // that point to the image's corner.
        backdropPainter.translate(-area.topLeft());
        source->paintBackdrop(backdropPainter, area);
        // The painter has to let go of the image before the blur changes its pixels. The radius is
        // scaled along with them: a blur of 10 at ratio 2 is passed as 20.
        backdropPainter.end();
        blurImage(_backdrop, _look.blur * ratio);
        _backdropArea = area;
    }
    painter.save();
    painter.setClipPath(shape);
    painter.drawImage(card.topLeft(), _backdrop);
    painter.restore();
}

void GlassContainer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    if (card.isEmpty()) return;
    const qreal radius = BoxShadow::clampRadius(card, _look.borderRadius);
    BoxShadow::paint(painter, card, radius, resolvedShadows());

    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    if (_look.blur > 0) paintBackdrop(painter, shape);
    painter.setPen(Qt::NoPen);
    // A gradient wins over the look's colour, which is then not used.
    if (_look.gradient) {
        painter.setBrush(_look.gradient->brushFor(card));
    } else {
        painter.setBrush(resolvedFill());
    }
    painter.drawPath(shape);
}

#include "moc_glass_container.cpp"
