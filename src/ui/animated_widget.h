#pragma once

#include <QWidget>

#include "ui/motion.h"

// Base of the kit's animated views: a frame timer on the motion clock that runs only while
// the view is shown and motion is not reduced, and repaints only the view itself.
class AnimatedWidget : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedWidget(QWidget *parent = nullptr);
    [[nodiscard]] bool isAnimating() const { return _frames.isActive(); }

protected:
    // Milliseconds since the animation (re)started; 0 with reduced motion.
    [[nodiscard]] qint64 elapsedMs() const;
    // Whether the view wants to move now (a still orb does not).
    [[nodiscard]] virtual bool wantsMotion() const { return true; }
    // Call when wantsMotion may have changed.
    void updateAnimation();
    virtual void onFrame() { update(); }

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Motion::Timer _frames;
    qint64 _startedAt = 0;
    qint64 _pausedAt = -1;
};
