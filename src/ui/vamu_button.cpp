/*
 * Paints a button in three variants from the theme's current values, which are read at paint time,
 * so a theme change needs only a repaint. The setters and the hover events store state and ask for
 * an update. accent() settles the main colour, and paintEvent() draws the box, the focus ring and
 * then either the busy arc or the icon and text. sizeHint() and paintEvent() add up icon, gap and
 * text in the same way, so a change to one must be made in the other.
 */
#include "ui/vamu_button.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/keyboard_access.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"

namespace {
constexpr int kVamuButtonIconSize = 18;
constexpr int kIconGap = 8;
}  // namespace

VamuButton::VamuButton(const QString &text, Variant variant, QWidget *parent)
    : QAbstractButton(parent), _variant(variant) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The button draws its own focus ring in paintEvent(), and this property marks it as doing so.
    setProperty(KeyboardAccess::kOwnFocusRing, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

VamuButton *VamuButton::make(const QString &objectName, const QString &text, Variant variant,
                             std::optional<Icon> icon, std::optional<QColor> accent) {
    // The button is made without a parent, so the caller has to give it one or delete it.
    auto *button = new VamuButton(text, variant);
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setAccent(std::move(accent));
    return button;
}

void VamuButton::setIcon(std::optional<Icon> icon) {
    _icon = icon;
    // The icon counts towards sizeHint(), so the layout has to ask again as well as repaint.
    updateGeometry();
    update();
}

void VamuButton::setAccent(std::optional<QColor> accent) {
    _accent = std::move(accent);
    update();
}

void VamuButton::setFullWidth(bool fullWidth) {
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VamuButton::setBusy(bool busy) {
    _busy = busy;
    // sizeHint() ignores the busy state, so the button keeps its width and no new layout is
    // needed.
    update();
}

QFont VamuButton::labelFont() const { return Theme::current().font(TextRole::labelLarge); }

QColor VamuButton::accent() const {
    // An accent set by the caller wins over the theme for every variant.
    if (_accent) return *_accent;
    const AppTheme &theme = Theme::current();
    return _variant == Variant::Filled ? theme.raisedButton.fill : theme.colors.accentText;
}

QSize VamuButton::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    int width = metrics.horizontalAdvance(text()) + 2 * Tokens::Button::kPaddingHorizontal;
    if (_icon) width += kVamuButtonIconSize + (text().isEmpty() ? 0 : kIconGap);
    // The text variant has one horizontal padding in total, not one on each side.
    if (_variant == Variant::Text) width -= Tokens::Button::kPaddingHorizontal;
    const int height = std::max(Tokens::Button::kMinHeight,
                                metrics.height() + 2 * Tokens::Button::kPaddingVertical);
    return {width, height};
}

QSize VamuButton::minimumSizeHint() const {
    // The width may shrink well below the label's, down to the minimum height, while the height
    // stays that of the hint.
    return {Tokens::Button::kMinHeight, sizeHint().height()};
}

void VamuButton::enterEvent(QEnterEvent *event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void VamuButton::leaveEvent(QEvent *event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void VamuButton::changeEvent(QEvent *event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) update();
}

void VamuButton::paintEvent(QPaintEvent *) {
    const AppTheme &theme = Theme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one pixel inset leaves room for the outline's pen, half of which falls outside the path.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius =
        _variant == Variant::Filled ? theme.raisedButton.radius : Tokens::Radius::kMedium;
    const QColor tone = accent();
    QColor label;
    switch (_variant) {
        case Variant::Filled:
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() || _hovered ? tone.darker(110) : tone);
            painter.drawRoundedRect(box, radius, radius);
            // The theme's label colour is matched to the theme's fill, so a fill overridden by an
            // accent takes white instead.
            label = _accent ? Tokens::kWhite : theme.raisedButton.label;
            break;
        case Variant::Outlined:
            painter.setPen(QPen(withOpacity(tone, 0.7), 1.2));
            painter.setBrush(_hovered || isDown() ? withOpacity(tone, 0.08) : Qt::transparent);
            painter.drawRoundedRect(box, radius, radius);
            label = tone;
            break;
        case Variant::Text:
            if (_hovered || isDown()) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(withOpacity(tone, 0.08));
                painter.drawRoundedRect(box, radius, radius);
            }
            label = tone;
            break;
    }
    // The box is already painted at this point, so the halved opacity applies only to what
    // follows: focus ring, busy arc, icon and text.
    if (!isEnabled()) painter.setOpacity(0.5);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        if (_variant == Variant::Filled) {
            // A ring of the fill's own colour would not show: the label's colour runs inside.
            painter.setPen(QPen(label, 2));
            // Taking the inset off the radius keeps the corners concentric with the box, and the
            // floor of 0 covers radii below 3.
            painter.drawRoundedRect(box.adjusted(3, 3, -3, -3), std::max<qreal>(0, radius - 3),
                                    std::max<qreal>(0, radius - 3));
        } else {
            painter.setPen(QPen(withOpacity(tone, 0.5), 2));
            painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
        }
    }
    if (_busy) {
        const qreal d = 18;
        const QRectF ring(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
        painter.setPen(QPen(label, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Starts at twelve o'clock and runs clockwise for three quarters of a circle; the negative
        // span gives the direction.
        painter.drawArc(ring, 90 * 16, -270 * 16);
        return;
    }
    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text());
    const int contentWidth =
        textWidth + (_icon ? kVamuButtonIconSize + (text().isEmpty() ? 0 : kIconGap) : 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon and text are centred as one block. In a button 140 wide with a text of 60, the block is
    // 18 + 8 + 60 = 86 and starts at 27, putting the text at 53. Right to left, the text starts at
    // 27 and the icon at 27 + 86 - 18 = 95, which leaves the same gap of 8.
    qreal x = box.center().x() - contentWidth / 2.0;
    const qreal centreY = box.center().y();
    QRectF iconBox;
    QRectF textBox;
    if (_icon) {
        const qreal iconX = rtl ? x + contentWidth - kVamuButtonIconSize : x;
        iconBox = QRectF(iconX, centreY - kVamuButtonIconSize / 2.0, kVamuButtonIconSize,
                         kVamuButtonIconSize);
        x = rtl ? x : x + kVamuButtonIconSize + kIconGap;
    }
    textBox = QRectF(x, box.top(), textWidth, box.height());
    if (_icon) Icons::paint(painter, *_icon, iconBox, label, layoutDirection());
    painter.setFont(font);
    painter.setPen(label);
    painter.drawText(textBox, Qt::AlignCenter, text());
}

#include "moc_vamu_button.cpp"
