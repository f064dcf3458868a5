#pragma once

#include <QObject>
#include <chrono>
#include <functional>

#include "ui/animated_widget.h"

// One animated number on the motion clock: moves linearly from where it is to a target over a
// duration, repainting its view while it runs. With reduced motion it is at the target at once.
class Tween final : public QObject {
    Q_OBJECT
public:
    Tween(QWidget *view, qreal initial, std::function<void()> onFrame = {});

    void animateTo(qreal target, std::chrono::milliseconds nominal);
    void jumpTo(qreal value);
    // The value now, linear in time.
    [[nodiscard]] qreal value() const;
    [[nodiscard]] qreal target() const { return _to; }
    [[nodiscard]] bool isRunning() const { return _driver.isRunning(); }

    [[nodiscard]] static qreal easeInOut(qreal t);

private:
    [[nodiscard]] qreal progress() const;

    FrameDriver _driver;
    std::function<void()> _onFrame;
    qreal _from;
    qreal _to;
    qint64 _start = 0;
    qint64 _duration = 0;
};
