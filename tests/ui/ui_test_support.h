#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "ui/motion.h"

// Real motion on a hand-driven clock for one test; reduced motion and the steady clock after.
class MovingClock {
public:
    MovingClock() {
        Motion::setReduced(false);
        Motion::setClockForTesting(&clock);
    }
    ~MovingClock() {
        Motion::setClockForTesting(nullptr);
        Motion::setReduced(true);
    }
    MovingClock(const MovingClock &) = delete;
    MovingClock &operator=(const MovingClock &) = delete;

    void advance(qint64 ms) { clock.advance(std::chrono::milliseconds(ms)); }

    Motion::ManualClock clock;
};

// Only a hand-driven clock, motion still reduced (timed views, not animations).
class HandClock {
public:
    HandClock() { Motion::setClockForTesting(&clock); }
    ~HandClock() { Motion::setClockForTesting(nullptr); }
    HandClock(const HandClock &) = delete;
    HandClock &operator=(const HandClock &) = delete;

    void advance(qint64 ms) { clock.advance(std::chrono::milliseconds(ms)); }

    Motion::ManualClock clock;
};

// Counts the paints of a view, to tell a still view from one that keeps drawing.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget *view) { view->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};
