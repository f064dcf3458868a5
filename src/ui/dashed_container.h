#pragma once

#include <QWidget>

#include "ui/style/tokens.h"

// A child inside a dashed rounded outline (stroke 2, dashes of 5 with gaps of 3, radius 12).
class DashedContainer final : public QWidget {
    Q_OBJECT
public:
    DashedContainer(QWidget *child, QColor color, QWidget *parent = nullptr);
    void setColor(QColor color);
    [[nodiscard]] QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _color;
};
