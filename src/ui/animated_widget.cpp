#include "ui/animated_widget.h"

#include <QEvent>

#include "core/slot_guard.h"
#include "ui/style/tokens.h"

FrameDriver::FrameDriver(QWidget *view, std::function<void()> onFrame)
    : QObject(view), _view(view), _onFrame(std::move(onFrame)) {
    _frames.setInterval(Tokens::Duration::kFrame);
    connect(&_frames, &Motion::Timer::timeout, this, [this] {
        guardSlot(u"FrameDriver", [&] {
            if (_onFrame) _onFrame();
            // Painted within the timer's own wake-up: a posted repaint wakes the event loop a
            // second time, which on a virtual machine costs about as much as the frame itself.
            if (_repaintsWholeView) _view->repaint();
        });
    });
}

void FrameDriver::setInterval(std::chrono::milliseconds interval) {
    _frames.setInterval(interval);
    if (_frames.isActive()) _frames.start();
}

qint64 FrameDriver::elapsedMs() const {
    if (Motion::reduced()) return 0;
    if (!_frames.isActive()) return _pausedAt;
    return Motion::clock().nowMs() - _startedAt;
}

void FrameDriver::setWanted(bool wanted) {
    const bool run = wanted && !Motion::reduced();
    if (run == _frames.isActive()) return;
    if (run) {
        _startedAt = Motion::clock().nowMs() - _pausedAt;
        _frames.start();
    } else {
        _pausedAt = Motion::clock().nowMs() - _startedAt;
        _frames.stop();
    }
    _view->update();
}

namespace {

// Whether any of the view lies inside every widget around it: what scrolling it away or
// sliding it out of its window leaves nothing of.
bool withinItsWindow(const QWidget *view) {
    QRect shown = view->rect();
    for (const QWidget *at = view; !at->isWindow(); at = at->parentWidget()) {
        shown.translate(at->pos());
        shown &= at->parentWidget()->rect();
        if (shown.isEmpty()) return false;
    }
    return true;
}

// The toolkit's visible region also takes away what opaque widgets above cover, which means
// walking every sibling at every level: too dear for each frame of a long page.
constexpr qint64 kCoveredCheckMs = 500;

}  // namespace

AnimatedWidget::AnimatedWidget(QWidget *parent)
    : QWidget(parent), _driver(this, [this] {
          // A frame nobody can see stops the clock; the next paint (scrolled back, the window
          // restored) starts it again.
          if (canBeSeen()) return frameAsked();
          _unseen = true;
          updateAnimation();
      }) {}

bool AnimatedWidget::canBeSeen() {
    if (window()->isMinimized() || !withinItsWindow(this)) return false;
    const qint64 now = Motion::clock().nowMs();
    if (_coverCheckedAt >= 0 && now - _coverCheckedAt < kCoveredCheckMs) return true;
    _coverCheckedAt = now;
    return !visibleRegion().isEmpty();
}

void AnimatedWidget::updateAnimation() {
    _coverCheckedAt = -1;
    _driver.setWanted(isVisible() && !_unseen && wantsMotion());
}

bool AnimatedWidget::event(QEvent *event) {
    if (event->type() == QEvent::Paint && _unseen) {
        _unseen = false;
        updateAnimation();
    }
    return QWidget::event(event);
}

void AnimatedWidget::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    updateAnimation();
}

void AnimatedWidget::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    updateAnimation();
}

#include "moc_animated_widget.cpp"
