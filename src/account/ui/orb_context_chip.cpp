/*
 * Paints a rounded chip with a coloured dot and a single line of text. Its size hint and its
 * painting rely on the same constants, so a change to the spacing has to suit both.
 */
#include "account/ui/orb_context_chip.h"

#include <QPainter>
#include <QStyle>

#include "ui/style/theme.h"
#include "ui/style/tokens.h"

namespace {
constexpr int kDot = 8;
constexpr int kPadX = 12;
constexpr int kHeight = 30;
}  // namespace

OrbContextChip::OrbContextChip(QString label, QString value, std::optional<QColor> dotColor,
                               QWidget *parent)
    : QWidget(parent), _label(std::move(label)), _value(std::move(value)), _dot(dotColor) {
    setObjectName(QStringLiteral("orbContextChip"));
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

// Without a colour of its own the dot reads the accent at each call, so the repaint on a theme
// change recolours it.
QColor OrbContextChip::dotColor() const { return _dot ? *_dot : Theme::current().primary; }

QSize OrbContextChip::sizeHint() const {
    const QFontMetrics metrics(Theme::current().font(TextRole::labelMedium));
    // Mirrors the positions in paintEvent(). A text 100 px wide is given a rectangle of 102: the
    // gap before it and both paddings are covered, with 2 px to spare.
    return {kPadX * 2 + kDot + Tokens::Space::kS + metrics.horizontalAdvance(text()) + 2, kHeight};
}

void OrbContextChip::paintEvent(QPaintEvent *) {
    const AppTheme &theme = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the outline, which is drawn centred on its path, inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(theme.colors.glassHighlight, Tokens::Glass::kBorderWidth));
    p.setBrush(theme.colors.glassFill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    // Right to left the dot leads at the right edge and the text follows it leftwards.
    const auto visual = [this](const QRectF &logical) {
        return QRectF(QStyle::visualRect(layoutDirection(), rect(), logical.toAlignedRect()));
    };
    p.setPen(Qt::NoPen);
    p.setBrush(dotColor());
    // Centred vertically: at the height of 30 the dot spans y 11 to 19.
    p.drawEllipse(visual(QRectF(kPadX, (height() - kDot) / 2.0, kDot, kDot)));
    p.setFont(theme.font(TextRole::labelMedium));
    p.setPen(theme.colors.textPrimary);
    const qreal textStart = kPadX + kDot + Tokens::Space::kS;
    p.drawText(visual(QRectF(textStart, 0, width() - textStart - kPadX, height())),
               Qt::AlignVCenter | Qt::AlignLeading, text());
}

#include "moc_orb_context_chip.cpp"
