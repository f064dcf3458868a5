#pragma once

#include <QEvent>
#include <QObject>
#include <QPainter>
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

// A backdrop of coloured squares: a picture of any part of it shows where it was taken.
class Squares final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        for (int y = 0; y < height(); y += 10)
            for (int x = 0; x < width(); x += 10)
                painter.fillRect(x, y, 10, 10, QColor(x % 256, y % 256, 128));
    }
};
