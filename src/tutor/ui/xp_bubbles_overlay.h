#pragma once

#include <QList>
#include <QPointF>
#include <QWidget>
#include <memory>

#include "core/clock.h"
#include "tutor/tutor_effects_celebrations.h"

class EffectClock;
class RandomSource;
class TutorCubit;

// A "+n XP" bubble for each XP grant, rising 400 px, swaying and fading over 3 s; several may
// fly at once. It fills the screen it is placed on and lets every pointer event through; its
// frame clock runs only while a bubble flies, and a frame repaints only where bubbles were
// and are.
class XpBubblesOverlay final : public QWidget {
    Q_OBJECT
public:
    struct Bubble {
        QString id;
        qint64 amount = 0;
        // Top-left corner at spawn.
        QPointF start;
        // When it spawned, in seconds on the overlay's clock.
        double spawnedAt = 0;
    };

    explicit XpBubblesOverlay(QWidget *parent = nullptr);
    // A fixed clock and random source for tests and screenshots; both must outlive the overlay.
    XpBubblesOverlay(const Clock &clock, RandomSource &random, QWidget *parent = nullptr);
    ~XpBubblesOverlay() override;

    // Shows tutor's grants from now on.
    void listenTo(const TutorCubit &tutor);
    void addXp(qint64 amount);

    [[nodiscard]] int bubbleCount() const;
    [[nodiscard]] const QList<Bubble> &bubbles() const { return _bubbles; }
    [[nodiscard]] bool isTicking() const;
    // The box a bubble covers now, in the view.
    [[nodiscard]] QRectF bubbleRect(const Bubble &bubble) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] double progressOf(const Bubble &bubble) const;
    void onFrame();
    void repaintBubbles();

    std::unique_ptr<RandomSource> _ownRandom;
    const Clock &_clock;
    RandomSource &_random;
    XpBubbleSpawner _spawner;
    QList<Bubble> _bubbles;
    EffectClock *_frames = nullptr;
    QRegion _lastPainted;
    qint64 _lastId = 0;
};
