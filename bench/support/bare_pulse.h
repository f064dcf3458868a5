#pragma once

#include <QColor>
#include <QPainter>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <chrono>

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
        _frames.start(frame);
    }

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
