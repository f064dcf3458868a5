/*
 * Blends a label's previous text out and its current one in, with a single linear tween whose
 * value is the new text's opacity and whose remainder is the old text's. showText saves the
 * outgoing words and colour before overwriting them. paintEvent draws both texts itself during a
 * fade and leaves the resting label to QLabel.
 */
#include "ui/cross_fade_label.h"

#include <QPainter>

#include "core/slot_guard.h"
#include "ui/tween.h"

CrossFadeLabel::CrossFadeLabel(std::chrono::milliseconds fade, QWidget *parent)
    : QLabel(parent), _fade(fade), _tween(new Tween(1, QEasingCurve::Linear, this)) {
    connect(_tween, &Tween::valueChanged, this,
            [this] { guardSlot(u"CrossFadeLabel", [this] { update(); }); });
}

void CrossFadeLabel::showText(const QString &text, const QColor &colour) {
    if (_started && text == this->text() && colour == _colour) return;
    // A change during a fade lets the text that shows more fade out.
    if (!_tween->isRunning() || _tween->value() >= 0.5) {
        // At 0.7 the incoming text becomes the outgoing one; at 0.3 the older text, still at 0.7,
        // keeps that role and the one between is dropped.
        _oldText = this->text();
        _oldColour = _colour;
    }
    _colour = colour;
    QPalette palette = this->palette();
    // QLabel takes its text colour from the palette when it paints the resting label.
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
    setText(text);
    if (!_started) {
        // The first text is where the label starts, not a change.
        _started = true;
        _oldText.clear();
        _tween->jumpTo(1);
        return;
    }
    _tween->jumpTo(0);
    _tween->animateTo(1, _fade);
}

qreal CrossFadeLabel::incomingOpacity() const { return _tween->value(); }

qreal CrossFadeLabel::outgoingOpacity() const {
    return _tween->value() < 1 && !_oldText.isEmpty() ? 1 - _tween->value() : 0.0;
}

void CrossFadeLabel::paintWords(QPainter &painter, const QString &text, const QColor &colour,
                                qreal opacity) {
    if (text.isEmpty() || opacity <= 0) return;
    painter.setOpacity(opacity);
    painter.setPen(colour);
    painter.drawText(contentsRect(), int(alignment()), text);
}

void CrossFadeLabel::paintEvent(QPaintEvent *event) {
    if (!_tween->isRunning() || _tween->value() >= 1) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    paintWords(painter, _oldText, _oldColour, outgoingOpacity());
    paintWords(painter, text(), _colour, incomingOpacity());
}
