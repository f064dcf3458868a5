/*
 * Reserves a margin around a body widget for a soft shadow and paints the card into what is left.
 * The constructor and cardRect() both take that margin from shadowRoom(), which keeps the body
 * inside the painted box. paintEvent() passes its drawing routine to paintCachedPicture() with a
 * key for the theme and the ground colour found among the ancestors.
 */
#include "vocabulary/ui/frosted_card.h"

#include <QPainter>
#include <QVBoxLayout>
#include <optional>

#include "ui/cached_picture.h"
#include "ui/painting/box_shadow.h"
#include "ui/style/tokens.h"
#include "vocabulary/ui/vocabulary_style.h"

using namespace Qt::StringLiterals;
namespace S = VocabularyStyle;

namespace {

ShadowList cardShadows() {
    return {ShadowToken{Tokens::Glass::kDefaultShadow,
                        QPointF(0, Tokens::Glass::kDefaultShadowOffsetY),
                        Tokens::Glass::kDefaultShadowBlur, 0}};
}

QMarginsF shadowRoom() {
    // Computed on the first call and then kept, since the shadow is built from constants alone.
    static const QMarginsF room = BoxShadow::bleed(cardShadows());
    return room;
}

// The nearest ancestor's plain background colour, when one is named and opaque.
std::optional<QColor> plainGroundOf(const QWidget &card) {
    for (const QWidget *above = card.parentWidget(); above; above = above->parentWidget()) {
        const QVariant named = above->property(FrostedCard::kPlainGround);
        // The first ancestor that has the property decides. An invalid or translucent colour there
        // ends the search without looking further up.
        if (!named.isValid()) continue;
        const QColor ground = named.value<QColor>();
        if (ground.isValid() && ground.alpha() == 255) return ground;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

FrostedCard::FrostedCard(QWidget *body, QMargins padding, bool dark, QWidget *parent)
    : QWidget(parent), _body(body), _dark(dark) {
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(shadowRoom().toMargins() + padding);
    layout->addWidget(_body);
}

QRectF FrostedCard::cardRect() const { return QRectF(rect()) - shadowRoom(); }

void FrostedCard::paintEvent(QPaintEvent *) {
    const QRectF box = cardRect();
    // A widget smaller than its shadow margins gives a box of negative size, which counts as
    // empty.
    if (box.isEmpty()) return;
    const auto draw = [&](QPainter &painter) {
        const qreal radius = BoxShadow::clampRadius(box, Tokens::Radius::kCard);
        BoxShadow::paint(painter, box, radius, cardShadows());
        painter.setPen(Qt::NoPen);
        painter.setBrush(S::cardFill(_dark));
        painter.drawRoundedRect(box, radius, radius);
        // The border lies inside the box, as thin as the kit's frosted cards draw theirs.
        const qreal half = Tokens::Glass::kBorderWidth / 2;
        // A pen is centred on its path, so moving the path in by half the width keeps the outer
        // edge of the line on the box.
        const QRectF line = box.adjusted(half, half, -half, -half);
        const qreal lineRadius = BoxShadow::clampRadius(line, Tokens::Radius::kCard - half);
        painter.setPen(QPen(S::cardBorder(_dark), Tokens::Glass::kBorderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(line, lineRadius, lineRadius);
    };
    paintCachedPicture(*this, _dark ? u"card/dark"_s : u"card/light"_s, draw, plainGroundOf(*this));
}

#include "moc_frosted_card.cpp"
