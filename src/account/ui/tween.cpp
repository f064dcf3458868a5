/*
 * Computes a number from the clock on demand instead of stepping it, with a frame driver that is
 * wanted only while it moves.
 */
#include "account/ui/tween.h"

#include <QEasingCurve>
#include <algorithm>

#include "ui/motion.h"

Tween::Tween(QWidget *view, qreal initial, std::function<void()> onFrame)
    : QObject(view),
      _driver(view,
              [this] {
                  if (_onFrame) _onFrame();
                  if (progress() >= 1) _driver.setWanted(false);
              }),
      _onFrame(std::move(onFrame)),
      _from(initial),
      _to(initial) {}

qreal Tween::easeInOut(qreal t) {
    return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(t);
}

void Tween::animateTo(qreal target, std::chrono::milliseconds nominal) {
    // A repeated call with the same target must not restart a running move.
    if (target == _to) return;
    // Read before _to and _start change, since value() depends on them: turned round halfway from
    // 0 to 10, the new move starts at 5.
    _from = value();
    _to = target;
    _start = Motion::clock().nowMs();
    _duration = Motion::duration(nominal).count();
    _driver.setWanted(_duration > 0);
    if (_onFrame) _onFrame();
}

void Tween::jumpTo(qreal value) {
    _from = _to = value;
    _duration = 0;
    _driver.setWanted(false);
    if (_onFrame) _onFrame();
}

qreal Tween::progress() const {
    if (_duration <= 0) return 1;
    return std::clamp(qreal(Motion::clock().nowMs() - _start) / qreal(_duration), 0.0, 1.0);
}

qreal Tween::value() const { return _from + (_to - _from) * progress(); }
