/*
 * Watches the whole application's events to tell keyboard use from mouse use, and keeps at most
 * one ring on the focused control. A key press or a Tab focus turns the keyboard mode on and a
 * mouse press turns it off; follow() then makes, keeps or deletes the ring to match the mode and
 * the focus. The ring is a child of its control, so it can be deleted along with it, and the
 * QPointer then reads as null.
 */
#include "ui/keyboard_access.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "core/slot_guard.h"
#include "ui/style/theme.h"

namespace {

// A control that paints its own ring is ruled out first, even if it is a button or also sets
// kFocusRing.
bool wantsRing(const QWidget *widget) {
    if (!widget || widget->property(KeyboardAccess::kOwnFocusRing).toBool()) return false;
    return qobject_cast<const QAbstractButton *>(widget) ||
           widget->property(KeyboardAccess::kFocusRing).toBool();
}

bool isActivationKey(const QKeyEvent *event) {
    // The Enter key of the number pad carries KeypadModifier, which must not count as a held
    // modifier.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           modifiers == Qt::NoModifier;
}

}  // namespace

// Drawn over its control, inside its bounds, so it moves and clips with it.
class FocusRing final : public QWidget {
public:
    explicit FocusRing(QWidget *control) : QWidget(control) {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // A child is not resized with its parent, so the ring listens for the control's Resize
        // events.
        control->installEventFilter(this);
        setGeometry(control->rect());
        raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half the pen's width and half a pixel more, so that the 2 wide line stays inside the
        // widget and is not cut off.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        const QVariant asked = parentWidget()->property(KeyboardAccess::kFocusRingRadius);
        // For a control 40 high the box is 37 high and the radius 12; for one 20 high it is 17 and
        // the radius 8.5.
        const qreal radius =
            asked.isValid() ? asked.toReal() : std::min<qreal>(12, box.height() / 2);
        const AppTheme &theme = Theme::current();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.primary, 2));
        painter.drawRoundedRect(box, radius, radius);
        // A control filled with the primary colour would hide the ring: a line of the colour
        // drawn on the primary runs inside it, unseen on light surfaces.
        const QRectF inner = box.adjusted(2, 2, -2, -2);
        const qreal innerRadius = std::max<qreal>(0, radius - 2);
        painter.setPen(QPen(theme.onPrimary, 1.5));
        painter.drawRoundedRect(inner, innerRadius, innerRadius);
    }
};

KeyboardAccess::KeyboardAccess(QObject *parent) : QObject(parent) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { guardSlot(u"Keyboard", [&] { follow(now); }); });
}

void KeyboardAccess::install() {
    if (!qApp || qApp->findChild<KeyboardAccess *>(QString(), Qt::FindDirectChildrenOnly)) return;
    // The application is the parent and owns the filter, which is also how the check above finds
    // it.
    qApp->installEventFilter(new KeyboardAccess(qApp));
}

QWidget *KeyboardAccess::visibleRing() {
    const KeyboardAccess *access =
        qApp ? qApp->findChild<KeyboardAccess *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return access && access->_ring && access->_ring->isVisible() ? access->_ring.data() : nullptr;
}

void KeyboardAccess::follow(QWidget *focused) {
    if (!_keyboardMode || !wantsRing(focused)) {
        delete _ring;
        return;
    }
    // Tab reaches here twice, from the FocusIn event and from focusChanged: the second call keeps
    // the ring.
    if (_ring && _ring->parentWidget() == focused) return;
    delete _ring;
    _ring = new FocusRing(focused);
    _ring->show();
}

bool KeyboardAccess::eventFilter(QObject *watched, QEvent *event) {
    bool consumed = false;
    guardSlot(u"Keyboard", [&] {
        if (event->type() == QEvent::FocusIn) {
            // Tab and Backtab are the keyboard's, whoever sent them.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
                _keyboardMode = true;
                if (watched == QApplication::focusWidget()) follow(QApplication::focusWidget());
            }
        } else if (event->type() == QEvent::MouseButtonPress && _keyboardMode) {
            _keyboardMode = false;
            delete _ring;
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Escape alone does not bring up the ring, as it often just closes something.
            if (!_keyboardMode && key->key() != Qt::Key_Escape) {
                _keyboardMode = true;
                follow(QApplication::focusWidget());
            }
            auto *button = qobject_cast<QAbstractButton *>(watched);
            if (button && button == QApplication::focusWidget() && isActivationKey(key)) {
                if (button->isEnabled()) button->animateClick();
                // Consumed for a disabled button too, so that the button's own key handling does
                // not act on the same press.
                consumed = true;
            }
        }
    });
    return consumed || QObject::eventFilter(watched, event);
}

#include "moc_keyboard_access.cpp"
