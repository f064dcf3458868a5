#pragma once

#include <QColor>

#include "ui/animated_widget.h"

// An indeterminate progress ring: a quarter arc turning once a second.
class ProgressRing final : public AnimatedWidget {
    Q_OBJECT
public:
    struct Look {
        int diameter;
        qreal stroke;
        QColor color;
    };

    explicit ProgressRing(Look look, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] const Look &look() const { return _look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look _look;
};
