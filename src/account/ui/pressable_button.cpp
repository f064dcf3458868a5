/*
 * Keeps a press amount running between 0 and 1 from mouse presses and releases, and a hover flag
 * from enter and leave, for subclasses that paint themselves from both. The mouse handlers start
 * the animation and then pass the event on, so QAbstractButton still decides what counts as a
 * click.
 */
#include "account/ui/pressable_button.h"

#include <QKeyEvent>

#include "account/ui/auth_widgets.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/tween.h"

PressableButton::PressableButton(QWidget *parent)
    : QAbstractButton(parent), _press(AuthUi::tween(this, 0, {}, QEasingCurve::InOutCubic)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

qreal PressableButton::pressValue() const { return _press->value(); }

void PressableButton::mousePressEvent(QMouseEvent *event) {
    _press->animateTo(1, Tokens::Onboarding::kPress);
    QAbstractButton::mousePressEvent(event);
}

void PressableButton::mouseReleaseEvent(QMouseEvent *event) {
    _press->animateTo(0, Tokens::Onboarding::kPress);
    QAbstractButton::mouseReleaseEvent(event);
}

void PressableButton::keyPressEvent(QKeyEvent *event) {
    // QAbstractButton presses on Space by itself; Return and Enter are added here, with
    // animateClick() sending the clicked signal.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PressableButton::enterEvent(QEnterEvent *event) {
    // Entering a disabled button does not count as hovering.
    _hovered = isEnabled();
    update();
    QAbstractButton::enterEvent(event);
}

void PressableButton::leaveEvent(QEvent *event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PressableButton::resetPointer() {
    _hovered = false;
    _press->jumpTo(0);
}

#include "moc_pressable_button.cpp"
