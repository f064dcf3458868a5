#include "ui/animated_widget.h"

#include "ui/style/tokens.h"

AnimatedWidget::AnimatedWidget(QWidget *parent) : QWidget(parent) {
    _frames.setInterval(Tokens::Duration::kFrame);
    connect(&_frames, &Motion::Timer::timeout, this, [this] {
        try {
            onFrame();
        } catch (...) {
        }
    });
}

qint64 AnimatedWidget::elapsedMs() const {
    if (Motion::reduced()) return 0;
    if (!_frames.isActive()) return _pausedAt >= 0 ? _pausedAt : 0;
    return Motion::clock().nowMs() - _startedAt;
}

void AnimatedWidget::updateAnimation() {
    const bool run = isVisible() && !Motion::reduced() && wantsMotion();
    if (run == _frames.isActive()) return;
    if (run) {
        // Resume where a pause left the animation.
        _startedAt = Motion::clock().nowMs() - std::max<qint64>(0, _pausedAt);
        _frames.start();
    } else {
        _pausedAt = Motion::clock().nowMs() - _startedAt;
        _frames.stop();
    }
    update();
}

void AnimatedWidget::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    updateAnimation();
}

void AnimatedWidget::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    updateAnimation();
}
