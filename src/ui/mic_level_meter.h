#pragma once

#include <QColor>

#include "ui/animated_widget.h"

// Bars that ripple with a wave and rise with the smoothed microphone level. Levels arrive through
// addLevel (or a subscribed signal); the meter repaints on its wave ticks only.
class MicLevelMeter final : public AnimatedWidget {
    Q_OBJECT
public:
    struct Look {
        int barCount = 7;
        QColor color;
        int width = 64;
        int height = 26;
    };

    explicit MicLevelMeter(Look look, QWidget *parent = nullptr);

    // Subscribes to a level signal for the meter's lifetime.
    template <typename Sender, typename Signal>
    void subscribe(const Sender *sender, Signal signal) {
        connect(sender, signal, this, &MicLevelMeter::addLevel);
    }

    // The smoothing rule: towards v x 4 (limited to 1), 60 % of the way up or 20 % down.
    [[nodiscard]] static qreal smooth(qreal shown, qreal value);
    // Bar i's height for the shown level at wave phase p.
    [[nodiscard]] qreal barHeight(int index, qreal level, qreal phase) const;
    [[nodiscard]] qreal level() const { return _level; }
    [[nodiscard]] QSize sizeHint() const override { return {_look.width, _look.height}; }

public Q_SLOTS:
    void addLevel(double value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] qreal barWidth() const;

    Look _look;
    qreal _level = 0;
};
