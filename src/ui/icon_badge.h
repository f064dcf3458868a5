/*
 * Declares a badge whose icon, colours and size are all given to the constructor, with no setters
 * for them.
 */
#pragma once

#include <QWidget>

#include "ui/icons.h"

// An icon in a filled circle.
class IconBadge final : public QWidget {
    Q_OBJECT
public:
    IconBadge(Icon icon, QColor iconColor, QColor fill, int diameter, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon _icon;
    QColor _iconColor;
    QColor _fill;
};
