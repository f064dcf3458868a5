#pragma once

#include <QObject>
#include <functional>

#include "tutor/tutor_effects_halo.h"
#include "ui/motion.h"

// The frame clock of the tutor's effects: seconds of running time on the motion clock, one
// callback per frame while running, nothing at all while stopped. It keeps its place across
// a stop; restart() begins again from zero. The owner repaints what the frame changed.
class EffectClock final : public QObject {
    Q_OBJECT
public:
    EffectClock(QStringView component, std::function<void()> onFrame, QObject *parent);

    void start();
    void stop();
    void restart();
    [[nodiscard]] bool isRunning() const { return _frames.isActive(); }
    [[nodiscard]] double seconds() const;

private:
    QString _component;
    std::function<void()> _onFrame;
    Motion::Timer _frames;
    qint64 _startedAt = 0;
    qint64 _pausedAt = 0;
};

class QWidget;

// The clock and loudness of the halo and the ripple: the view repaints on every frame while
// the smoothed loudness is above rest, values keep coming (a stream gone quiet for a second
// holds the picture still) and the hour is not over; otherwise no frame runs at all.
class AmplitudeClock final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kQuietAfterMs = 1000;

    AmplitudeClock(QStringView component, QWidget *view);

    void addAmplitude(double amplitude);
    [[nodiscard]] double level() const { return _smoother.level(); }
    [[nodiscard]] bool isRunning() const { return _clock->isRunning(); }
    // Seconds since the view was placed, held at the hour's end.
    [[nodiscard]] double time() const;
    // Call when the view is shown or hidden.
    void refresh();

private:
    QWidget *_view;
    AmplitudeSmoother _smoother;
    EffectClock *_clock;
    qint64 _lastValueAt = 0;
};
