/*
 * Moves a value by timer, computing each step from the time since the start, so a late frame does
 * not slow the movement. animateTo() sets the ends and starts the timer, and step() emits each
 * value until the target is reached.
 */
#include "ui/tween.h"

#include "ui/style/tokens.h"

Tween::Tween(qreal initial, QEasingCurve curve, QObject *parent)
    : QObject(parent), _curve(std::move(curve)), _value(initial), _from(initial), _to(initial) {
    _frames.setInterval(Tokens::Duration::kFrame);
    connect(&_frames, &Motion::Timer::timeout, this, &Tween::step);
}

void Tween::animateTo(qreal target, std::chrono::milliseconds nominal) {
    const auto duration = Motion::duration(nominal);
    // Starting from the current value lets a new target take over halfway without a jump.
    _from = _value;
    _to = target;
    // qFuzzyCompare is unreliable next to zero, so both sides are shifted by 1.
    if (duration.count() <= 0 || qFuzzyCompare(_from + 1, _to + 1)) {
        jumpTo(target);
        Q_EMIT finished();
        return;
    }
    _durationMs = duration.count();
    _startedAt = Motion::clock().nowMs();
    _frames.start();
}

void Tween::jumpTo(qreal value) {
    _frames.stop();
    _from = _to = value;
    if (_value == value) return;
    _value = value;
    Q_EMIT valueChanged(_value);
}

void Tween::stop() {
    _frames.stop();
    _to = _value;
}

void Tween::step() {
    const qreal t = std::clamp(
        static_cast<qreal>(Motion::clock().nowMs() - _startedAt) / static_cast<qreal>(_durationMs),
        0.0, 1.0);
    _value = _from + (_to - _from) * _curve.valueForProgress(t);
    if (t >= 1.0) {
        // Sets the exact target, free of the curve's rounding.
        _value = _to;
        _frames.stop();
    }
    Q_EMIT valueChanged(_value);
    if (t >= 1.0) Q_EMIT finished();
}

#include "moc_tween.cpp"
