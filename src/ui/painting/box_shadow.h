#pragma once

#include <QMarginsF>
#include <QRectF>

#include "ui/style/vamu_colors.h"

class QPainter;

namespace BoxShadow {

// Room a widget keeps around its box so that its shadows are not cut off.
[[nodiscard]] QMarginsF bleed(const ShadowList &shadows);
// Paints the shadows of a rounded box (blurred, cached by size and colour).
void paint(QPainter &painter, const QRectF &box, qreal radius, const ShadowList &shadows);
// A radius no larger than half of the box's shorter side (so 999 makes a pill).
[[nodiscard]] qreal clampRadius(const QRectF &box, qreal radius);

}  // namespace BoxShadow
