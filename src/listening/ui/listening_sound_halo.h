#pragma once

#include <QWidget>

#include "ui/motion.h"

// The playback view's halo: a glow, three ripples travelling outwards, a ring of bars that
// swell with the loudness, and a core. While the audio plays it animates (one cycle every 8 s)
// and eases its shown level towards each new loudness by 18 % of the distance per frame; when
// the audio holds it sinks to rest and stops its clock. It repaints only its own box.
class ListeningSoundHalo final : public QWidget {
    Q_OBJECT
public:
    explicit ListeningSoundHalo(bool light, QWidget *parent = nullptr);

    // The view's inputs: whether the audio plays, and its loudness now (0 to 1).
    void setInput(bool active, double level);

    [[nodiscard]] bool isActive() const { return _active; }
    [[nodiscard]] bool isAnimating() const { return _frames.isActive(); }
    [[nodiscard]] double shownLevel() const { return _shown; }
    [[nodiscard]] double targetLevel() const { return _target; }
    // The animation's place in its cycle, 0 to 1.
    [[nodiscard]] double phase() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void tick();
    void run();
    void halt();

    bool _light;
    bool _active = false;
    double _shown = 0;
    double _target = 0;
    // The phase where the clock stopped, and when it started again.
    double _phaseAt = 0;
    qint64 _startedAt = 0;
    Motion::Timer _frames;
};
