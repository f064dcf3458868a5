/*
 * Builds the clickable rows of the frame, with the icons and the logo that go in or beside them. A
 * FrameButton keeps a Look whose colour functions are asked again at each paint with the current
 * theme and hover state, so a theme, hover or focus change needs only a repaint. The rounded fill,
 * border and focus ring are drawn through a picture cache under a key made of the colours and the
 * radius. Changes to the enabled state or the Look go through applyEnabledLook, which keeps the
 * fade and the cursor in step with them.
 */
#include "ui/frame_button.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>

#include "ui/cached_picture.h"
#include "ui/keyboard_access.h"
#include "ui/painting/box_shadow.h"
#include "ui/style/theme.h"

namespace {

constexpr qreal kDisabledOpacity = 0.45;

}  // namespace

FrameIcon::FrameIcon(Icon icon, int size, ColorPicker color, QWidget *parent)
    : QWidget(parent), _icon(icon), _color(std::move(color)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The colour is looked up while painting, so a repaint is enough to follow the theme. The
    // empty qOverload picks the update() without arguments.
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void FrameIcon::setIcon(Icon icon) {
    if (_icon == icon) return;
    _icon = icon;
    update();
}

void FrameIcon::setColorPicker(ColorPicker color) {
    // Function objects can't be compared, so unlike setIcon this repaints on each call.
    _color = std::move(color);
    update();
}

void FrameIcon::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = Theme::current();
    // An empty picker is allowed and gives the theme's secondary text colour.
    Icons::paint(painter, _icon, QRectF(rect()),
                 _color ? _color(theme) : theme.colors.textSecondary, layoutDirection());
}

FrameButton::FrameButton(Look look, QWidget *parent)
    : QAbstractButton(parent), _look(std::move(look)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setProperty(KeyboardAccess::kOwnFocusRing, true);
    // Labels inside take the window's text role, not the button text role.
    setBackgroundRole(QPalette::Window);
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(_look.padding);
    _row->setSpacing(_look.spacing);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void FrameButton::add(QWidget *view, int stretch, Qt::Alignment alignment) {
    // Mouse events pass through the child to the button, so a press on a label or icon still
    // clicks the row.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    _row->addWidget(view, stretch, alignment);
}

void FrameButton::addStretch() { _row->addStretch(1); }

void FrameButton::setLook(Look look) {
    _look = std::move(look);
    _row->setContentsMargins(_look.padding);
    _row->setSpacing(_look.spacing);
    // The new look may differ in fadeWhenDisabled. A button that is already disabled gets no
    // EnabledChange event for that, so the fade has to be brought up to date here.
    applyEnabledLook();
    update();
}

void FrameButton::paintEvent(QPaintEvent *) {
    const AppTheme &theme = Theme::current();
    const QColor fill = _look.fill ? _look.fill(theme, _hovered) : QColor(Qt::transparent);
    const QColor border = _look.border ? _look.border(theme, _hovered) : QColor();
    // With nothing visible to draw, the cache isn't touched. The border needs the validity test as
    // well, because a default QColor is invalid yet reports an alpha of 255.
    if (fill.alpha() == 0 && (!border.isValid() || border.alpha() == 0) && !_keyboardFocus) return;
    const bool bordered = border.isValid() && border.alpha() > 0;
    const QColor ring = _keyboardFocus ? theme.colors.accentText : QColor();
    // A frame shows dozens of these: the antialiased outline is drawn once per look and size.
    const QString key = u"frame-button:%1/%2/%3/%4"_s.arg(fill.rgba(), 8, 16)
                            .arg(bordered ? border.rgba() : 0u, 8, 16)
                            .arg(_look.radius)
                            .arg(ring.isValid() ? ring.rgba() : 0u, 8, 16);
    paintCachedPicture(
        *this, key,
        [&](QPainter &painter) {
            // Half a pixel of inset puts the 1 wide pen on the centre of the edge pixels. On a 100
            // wide button the box runs from 0.5 to 99.5, so the stroke fills the outermost pixel
            // columns and isn't cut off or smeared over two.
            const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            const qreal radius = BoxShadow::clampRadius(box, _look.radius);
            painter.setPen(bordered ? QPen(border, 1) : Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(box, radius, radius);
            if (ring.isValid()) {
                painter.setPen(QPen(ring, 1.5));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
            }
        },
        std::nullopt, _look.changing && _look.changing());
}

void FrameButton::enterEvent(QEnterEvent *event) {
    // The state is set before the signal goes out, so a listener that asks isHovered gets the new
    // value.
    _hovered = true;
    update();
    Q_EMIT hoveredChanged(true);
    QAbstractButton::enterEvent(event);
}

void FrameButton::leaveEvent(QEvent *event) {
    _hovered = false;
    update();
    Q_EMIT hoveredChanged(false);
    QAbstractButton::leaveEvent(event);
}

void FrameButton::focusInEvent(QFocusEvent *event) {
    const Qt::FocusReason reason = event->reason();
    // The ring is for focus that came from the keyboard. Other reasons, such as the window
    // becoming active again or a plain setFocus call, give focus without the ring.
    _keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                     reason == Qt::ShortcutFocusReason;
    update();
    QAbstractButton::focusInEvent(event);
}

void FrameButton::focusOutEvent(QFocusEvent *event) {
    _keyboardFocus = false;
    update();
    QAbstractButton::focusOutEvent(event);
}

void FrameButton::changeEvent(QEvent *event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) applyEnabledLook();
}

void FrameButton::applyEnabledLook() {
    if (isEnabled() || !_look.fadeWhenDisabled) {
        setGraphicsEffect(nullptr);
        // setGraphicsEffect deletes the effect it replaces, so this pointer would dangle. It must
        // be null as well for the next disabling to create a new effect in the branch below.
        _dimmed = nullptr;
    } else if (!_dimmed) {
        _dimmed = new QGraphicsOpacityEffect(this);
        _dimmed->setOpacity(kDisabledOpacity);
        setGraphicsEffect(_dimmed);
    }
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The transparent result lets FrameButton skip painting while the pointer is elsewhere, unless
// there is a border or a focus ring to show.
std::function<QColor(const AppTheme &, bool)> hoverFill() {
    return [](const AppTheme &theme, bool hovered) {
        return hovered ? theme.colors.accentSoft : QColor(Qt::transparent);
    };
}

QWidget *brandLogo(int size) {
    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("brandLogo"));
    const qreal ratio = logo->devicePixelRatioF();
    // The pixel ratio is part of the key because it decides the real pixel size: size 32 at ratio
    // 2 is scaled to fit 64 × 64 pixels. Setting the ratio on the result makes it show at 32
    // again.
    const QString key = QStringLiteral("vamu-logo-%1-%2").arg(size).arg(ratio);
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        const QPixmap source(QStringLiteral(":/res/images/vamu_logo_flat.png"));
        if (!source.isNull()) {
            scaled = source.scaled(QSize(size, size) * ratio, Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation);
            scaled.setDevicePixelRatio(ratio);
            QPixmapCache::insert(key, scaled);
        }
    }
    // If the image can't be loaded, nothing is cached and the label stays empty but still takes up
    // its fixed size. The label has no parent, so the caller has to place it in a layout or own
    // it.
    if (!scaled.isNull()) logo->setPixmap(scaled);
    logo->setFixedSize(size, size);
    return logo;
}

#include "moc_frame_button.cpp"
