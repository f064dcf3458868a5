/*
 * Fills a fixed-height widget through its Window palette role and returns it without a parent, for
 * the caller to place.
 */
#include "ui/rule_line.h"

#include <QPalette>
#include <QWidget>

QWidget *makeRuleLine(const QColor &color) {
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, color);
    line->setPalette(palette);
    return line;
}
