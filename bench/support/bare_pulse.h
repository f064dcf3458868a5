#pragma once

#include <benchmark/benchmark.h>

#include <QColor>
#include <QPainter>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <string>

#include "support/at_rest.h"
#include "support/ratio.h"

// The least any pulse costs: a window with nothing in it but one square the size of a pulsing
// dot, painted anew at the pulse's frame rate by a plain timer. Each frame wakes the process and
// paints, and on some machines (virtual ones especially) the wake-up alone costs a good part of
// a screen's budget at rest. A plain square, because an antialiased disc of that size is
// already handed to the raster engine's threads at every frame.
class BarePulseWindow final : public QWidget {
public:
    BarePulseWindow(QSize size, int extent, std::chrono::milliseconds frame) {
        resize(size);
        _square.setParent(this);
        _square.setGeometry(size.width() / 3, size.height() / 3, extent, extent);
        QObject::connect(&_frames, &QTimer::timeout, &_square, qOverload<>(&QWidget::update));
        _frames.setInterval(frame);
    }

protected:
    // Like a screen's pulse, it ticks only while it can be seen: hidden, it costs nothing.
    void showEvent(QShowEvent *) override { _frames.start(); }
    void hideEvent(QHideEvent *) override { _frames.stop(); }

private:
    class Square final : public QWidget {
    protected:
        void paintEvent(QPaintEvent *) override {
            QPainter painter(this);
            painter.fillRect(rect(), QColor::fromHsv(_hue, 160, 220));
            _hue = (_hue + 3) % 360;
        }

    private:
        int _hue = 0;
    };

    Square _square;
    QTimer _frames;
};

// A screen's rest measured in alternate seconds with the bare pulse's: each iteration is a
// second of the screen's window, after which the window is hidden for a second of a bare pulse
// window as large, recorded under `pulseName`, and shown again. The host's speed moves by as much
// as twice within a minute on a virtual machine, so a bare pulse measured seconds before its
// screen moved their ratio with it. A window just shown is given `swapMilliseconds` to paint
// itself whole and its pulse to settle before its second is measured.
inline void measureAtRestBesidePulse(benchmark::State &state, QWidget &screen,
                                     const std::string &pulseName, int pulseExtent,
                                     std::chrono::milliseconds pulseFrame, int settleMilliseconds,
                                     int swapMilliseconds = 700) {
    BarePulseWindow pulse(screen.size(), pulseExtent, pulseFrame);
    runFor(settleMilliseconds);
    for (auto _ : state) {
        state.SetIterationTime(cpuSecondsOver(1000));
        screen.hide();
        pulse.show();
        runFor(swapMilliseconds);
        benchRecordTime(pulseName, cpuSecondsOver(1000) * 1e9);
        pulse.hide();
        screen.show();
        runFor(swapMilliseconds);
    }
}
