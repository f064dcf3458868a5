#pragma once

#include <QEasingCurve>
#include <QObject>
#include <chrono>

#include "ui/motion.h"

// A number moving towards a target along a curve, on the motion clock. With reduced motion
// (or a zero duration) it is at the target at once. Its timer runs only while it moves.
class Tween final : public QObject {
    Q_OBJECT
public:
    explicit Tween(qreal initial = 0, QEasingCurve curve = QEasingCurve::Linear,
                   QObject *parent = nullptr);

    // Moves from where it is now to target over the nominal duration.
    void animateTo(qreal target, std::chrono::milliseconds nominal);
    // Stops and sits at value.
    void jumpTo(qreal value);
    // Stops where it is.
    void stop();

    [[nodiscard]] qreal value() const { return _value; }
    [[nodiscard]] qreal target() const { return _to; }
    [[nodiscard]] bool isRunning() const { return _frames.isActive(); }

Q_SIGNALS:
    void valueChanged(qreal value);
    // The target was reached.
    void finished();

private:
    void step();

    QEasingCurve _curve;
    Motion::Timer _frames;
    qreal _value;
    qreal _from;
    qreal _to;
    qint64 _startedAt = 0;
    qint64 _durationMs = 0;
};
