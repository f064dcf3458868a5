#pragma once

#include <QObject>
#include <chrono>

#include "ui/motion.h"

// Drives a praise banner from 0 to 1 over a duration on the motion clock. A run always takes
// its whole duration: with reduced motion it sends no frames and the banner stands still, so
// the praise is still there to read. A paused run keeps its place and its timers stop.
class CelebrationPraiseController final : public QObject {
    Q_OBJECT
public:
    explicit CelebrationPraiseController(std::chrono::milliseconds duration,
                                         QObject *parent = nullptr);

    void setDuration(std::chrono::milliseconds duration) { _duration = duration; }
    [[nodiscard]] std::chrono::milliseconds duration() const { return _duration; }

    // Back to 0, not running.
    void reset();
    // Runs from where it is to 1 over the rest of the duration.
    void forward();
    // Holds a run where it is (its view is hidden) or takes it up again.
    void setPaused(bool paused);

    [[nodiscard]] qreal value() const;
    // A run was started and has not completed (paused or not).
    [[nodiscard]] bool isRunning() const { return _running; }
    // Any of its timers is active.
    [[nodiscard]] bool isTicking() const { return _frames.isActive() || _end.isActive(); }
    // The run sends no frames: its view shows a still picture.
    [[nodiscard]] bool isStill() const { return _still; }

Q_SIGNALS:
    // The value moved (one frame).
    void ticked();
    // The run reached 1.
    void completed();

private:
    [[nodiscard]] qint64 elapsedMs() const;
    void startTimers();
    void stopTimers();
    void finish();

    std::chrono::milliseconds _duration;
    Motion::Timer _frames;
    Motion::Timer _end;
    bool _running = false;
    bool _paused = false;
    bool _still = false;
    qreal _value = 0;
    // Run time before the current stretch, and where the current stretch began on the clock.
    qint64 _elapsedBefore = 0;
    qint64 _stretchStartedAt = 0;
};
