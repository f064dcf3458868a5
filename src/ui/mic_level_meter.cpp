/*
 * Draws a row of rounded bars that swing on a sine wave and grow with a smoothed level. addLevel
 * folds each value into _level without asking for a repaint; paintEvent later combines _level with
 * the elapsed time to size the bars.
 */
#include "ui/mic_level_meter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"

MicLevelMeter::MicLevelMeter(Look look, QWidget *parent)
    : AnimatedWidget(parent), _look(std::move(look)) {
    setFixedSize(_look.width, _look.height);
}

qreal MicLevelMeter::smooth(qreal shown, qreal value) {
    // A value of 0.25 already means full. From shown 0.5, a value of 0.25 gives 0.8 and a value of
    // 0 gives 0.4.
    const qreal target = std::clamp(value * 4.0, 0.0, 1.0);
    const qreal rate = target > shown ? 0.6 : 0.2;
    return shown + (target - shown) * rate;
}

void MicLevelMeter::addLevel(double value) {
    // A NaN would pass through the clamp and stay in _level, since each step starts from the last
    // one.
    if (!std::isfinite(value)) return;
    _level = smooth(_level, value);
}

qreal MicLevelMeter::barWidth() const {
    const int count = std::max(1, _look.barCount);
    return (_look.width - (count - 1) * Tokens::Meter::kGap) / count;
}

qreal MicLevelMeter::barHeight(int index, qreal level, qreal phase) const {
    const qreal b = barWidth();
    const qreal s = std::sin(index * std::numbers::pi / 3 + 2 * std::numbers::pi * phase);
    const qreal wave = s * 0.5 + 0.5;
    const qreal f = std::clamp(wave * 0.12 + (wave * 0.6 + 0.4) * level, 0.0, 1.0);
    // The lower bound b leaves a bar at rest as a circle.
    return std::clamp(f * (_look.height - b) + b, b, static_cast<qreal>(_look.height));
}

void MicLevelMeter::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(_look.color, 0.45 + 0.55 * _level));
    const auto wave = Tokens::Duration::kMeterWave.count();
    const qreal phase = static_cast<qreal>(elapsedMs() % wave) / static_cast<qreal>(wave);
    const qreal b = barWidth();
    for (int i = 0; i < _look.barCount; ++i) {
        const qreal h = barHeight(i, _level, phase);
        const QRectF bar(i * (b + Tokens::Meter::kGap), (_look.height - h) / 2, b, h);
        painter.drawRoundedRect(bar, b / 2, b / 2);
    }
}

#include "moc_mic_level_meter.cpp"
