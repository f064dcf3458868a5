/*
 * Swaps the child view of a slot with the help of two tweens: one blends the new view in and a
 * grabbed picture of the old one out, the other moves the reported height from the old value to
 * the new. setView can start both, and a later layout request from the view goes through
 * followHeight, so growth in place is animated too. The slot never resizes itself: it calls
 * updateGeometry and relies on the parent layout to ask for heightForWidth again.
 */
#include "ui/cross_fade_area.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>

#include "core/slot_guard.h"
#include "ui/tween.h"

// The replaced view as it last looked, fading out above the new one.
class CrossFadeArea::Snapshot final : public QWidget {
public:
    explicit Snapshot(QWidget *parent) : QWidget(parent) {
        // The picture lies above the new view, which has to receive the clicks during the fade.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void setPicture(QPixmap picture) {
        _picture = std::move(picture);
        resize(_picture.deviceIndependentSize().toSize());
    }
    void setOpacity(qreal opacity) {
        _opacity = opacity;
        update();
    }
    [[nodiscard]] qreal opacity() const { return _opacity; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setOpacity(_opacity);
        painter.drawPixmap(0, 0, _picture);
    }

private:
    QPixmap _picture;
    qreal _opacity = 1;
};

CrossFadeArea::CrossFadeArea(std::chrono::milliseconds fade, std::chrono::milliseconds resize,
                             int minimumHeight, QWidget *parent)
    : QWidget(parent),
      _fadeDuration(fade),
      _resizeDuration(resize),
      _minimumHeight(minimumHeight),
      _snapshot(new Snapshot(this)),
      _fade(new Tween(1, QEasingCurve::Linear, this)),
      _resize(new Tween(1, QEasingCurve::InOutCubic, this)) {
    // With a fixed vertical policy the layout gives the slot the height it reports, which is what
    // makes the height tween visible.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(_fade, &Tween::valueChanged, this, [this](qreal value) {
        guardSlot(u"CrossFadeArea", [&] {
            if (_effect) _effect->setOpacity(value);
            // The two opacities add up to 1: at 0.3 the new view shows at 0.3 and the picture at
            // 0.7.
            _snapshot->setOpacity(1 - value);
            if (value >= 1) endFade();
        });
    });
    connect(_resize, &Tween::valueChanged, this, [this] {
        guardSlot(u"CrossFadeArea", [this] {
            updateGeometry();
            placeView();
        });
    });
}

void CrossFadeArea::setView(QWidget *view, bool fade) {
    QWidget *old = _view;
    // A hidden or empty view has no look worth grabbing, so it is replaced without a fade.
    const bool fades = fade && old && old->isVisible() && !old->size().isEmpty();
    // A view replaced without a fade of its own while one runs takes over the fading in.
    const bool continues = !fades && _fade->isRunning();
    QPixmap picture;
    const QPoint at = old ? old->pos() : QPoint();
    if (fades) {
        // A fade still running ends where it is: the picture shows the view as it looked last.
        picture = old->grab();
        // Must follow the grab, since it takes away the effect and the picture that make up the
        // running fade.
        endFade();
    } else if (!continues) {
        endFade();
    }
    if (old) {
        // Deletion waits for the event loop, so a handler of the old view that leads here can
        // still return into it. The new view must therefore be a different widget.
        old->hide();
        old->deleteLater();
    }
    _view = view;
    view->setParent(this);
    if (fades || continues) {
        _effect = new QGraphicsOpacityEffect(view);
        // A view that takes over a running fade starts at the tween's present value, say 0.4, and
        // the picture above it carries on from 0.6.
        _effect->setOpacity(fades ? 0.0 : _fade->value());
        view->setGraphicsEffect(_effect);
    }
    if (fades) {
        _snapshot->setPicture(std::move(picture));
        _snapshot->move(at);
        _fade->jumpTo(0);
        _snapshot->setOpacity(1);
        _snapshot->show();
    }
    _snapshot->raise();
    placeView();
    view->show();
    followHeight();
    if (fades) _fade->animateTo(1, _fadeDuration);
}

qreal CrossFadeArea::incomingOpacity() const { return _effect ? _effect->opacity() : 1.0; }

qreal CrossFadeArea::outgoingOpacity() const {
    return _snapshot->isVisible() ? _snapshot->opacity() : 0.0;
}

int CrossFadeArea::naturalHeight(int width) const {
    // The minimum also holds for an empty slot and for a view that wants less.
    if (!_view) return _minimumHeight;
    const int wanted =
        _view->hasHeightForWidth() ? _view->heightForWidth(width) : _view->sizeHint().height();
    return std::max(_minimumHeight, wanted);
}

int CrossFadeArea::heightForWidth(int width) const {
    const int natural = naturalHeight(width);
    if (!_resize->isRunning()) return natural;
    // The target is worked out afresh for the width asked about: from 100 towards 200 at 0.25
    // gives 125.
    return qRound(_fromHeight + (natural - _fromHeight) * _resize->value());
}

QSize CrossFadeArea::sizeHint() const {
    // Before the first layout the slot has no width, so the view's preferred width stands in for
    // it.
    const int width = this->width() > 0 ? this->width() : (_view ? _view->sizeHint().width() : 0);
    return {_view ? _view->sizeHint().width() : 0, heightForWidth(width)};
}

QSize CrossFadeArea::minimumSizeHint() const {
    return {_view ? _view->minimumSizeHint().width() : 0, _minimumHeight};
}

void CrossFadeArea::followHeight() {
    const int natural = naturalHeight(width());
    // Layout requests that leave the wanted height alone must not restart the movement.
    if (natural == _targetHeight) return;
    const bool first = _targetHeight < 0 || width() <= 0;
    _fromHeight = _resize->isRunning() ? heightForWidth(width()) : std::max(height(), 0);
    _targetHeight = natural;
    // With no earlier target, or no width to measure by, there is nothing meaningful to move from,
    // so the height is taken at once.
    if (first) {
        _resize->jumpTo(1);
        updateGeometry();
        return;
    }
    _resize->jumpTo(0);
    updateGeometry();
    _resize->animateTo(1, _resizeDuration);
}

void CrossFadeArea::placeView() {
    if (!_view) return;
    const int width = this->width();
    // The view keeps its full natural height while the slot is still shorter, so it is clipped
    // instead of squeezed: 200 wanted in a slot of 120 hides the lower 80. In a slot that is still
    // taller, it fills the slot.
    _view->setGeometry(0, 0, width, std::max(naturalHeight(width), height()));
}

void CrossFadeArea::endFade() {
    if (_effect) {
        // Setting no effect makes the view delete the old one.
        if (_view) _view->setGraphicsEffect(nullptr);
        _effect = nullptr;
    }
    _snapshot->hide();
    _snapshot->setPicture({});
}

bool CrossFadeArea::event(QEvent *event) {
    // The shown view's layout changed: it may want another height.
    if (event->type() == QEvent::LayoutRequest)
        guardSlot(u"CrossFadeArea", [this] {
            followHeight();
            placeView();
        });
    return QWidget::event(event);
}

void CrossFadeArea::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    guardSlot(u"CrossFadeArea", [this] {
        // A new width is no change of content: the height follows at once.
        if (!_resize->isRunning()) _targetHeight = naturalHeight(width());
        placeView();
    });
}
