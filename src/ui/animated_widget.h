#pragma once

#include <QWidget>
#include <functional>

#include "ui/motion.h"

// Frames on the motion clock for one view: runs only while asked to and motion is not reduced,
// keeps its place across a pause, and repaints only its view.
class FrameDriver final : public QObject {
    Q_OBJECT
public:
    explicit FrameDriver(QWidget *view, std::function<void()> onFrame = {});
    // Runs when wanted and motion is not reduced; stops otherwise.
    void setWanted(bool wanted);
    // The time between frames (one display frame unless changed).
    void setInterval(std::chrono::milliseconds interval);
    // Off: a frame runs onFrame alone, which repaints only the part of the view that moves, at
    // once (`repaint`) as the driver does, so that a frame costs the process one wake-up.
    void setRepaintsWholeView(bool whole) { _repaintsWholeView = whole; }
    [[nodiscard]] bool isRunning() const { return _frames.isActive(); }
    // Milliseconds of running time since the first start; 0 with reduced motion.
    [[nodiscard]] qint64 elapsedMs() const;

private:
    QWidget *_view;
    std::function<void()> _onFrame;
    Motion::Timer _frames;
    qint64 _startedAt = 0;
    qint64 _pausedAt = 0;
    bool _repaintsWholeView = true;
};

// Base of the kit's animated views: animates while shown and wanting motion, and rests while
// nothing of it can be seen (scrolled away, covered, the window minimised) until it is painted
// again.
class AnimatedWidget : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedWidget(QWidget *parent = nullptr);
    [[nodiscard]] bool isAnimating() const { return _driver.isRunning(); }

protected:
    [[nodiscard]] qint64 elapsedMs() const { return _driver.elapsedMs(); }
    // A slow motion that changes less than a pixel per display frame needs fewer frames.
    void setFrameInterval(std::chrono::milliseconds interval) { _driver.setInterval(interval); }
    // Whether the view wants to move now (a still orb does not).
    [[nodiscard]] virtual bool wantsMotion() const { return true; }
    // Call when wantsMotion may have changed.
    void updateAnimation();
    // Each frame the view is to be repainted for, just before it is asked for.
    virtual void frameAsked() {}

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    // At every frame; whether it is covered, at most every so often.
    [[nodiscard]] bool canBeSeen();

    FrameDriver _driver;
    bool _unseen = false;
    qint64 _coverCheckedAt = -1;
};
