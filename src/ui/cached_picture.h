#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

class QPainter;
class QWidget;

// What `draw` paints on a transparent picture of this size (in logical pixels) at this pixel
// ratio, made once per key, size and ratio and kept while it is among the recently used.
// The key names everything `draw` depends on besides the size. With a ground, the picture is
// painted over that opaque colour instead and has no alpha channel.
[[nodiscard]] QImage cachedPicture(const QString &key, QSize size, qreal ratio,
                                   const std::function<void(QPainter &)> &draw,
                                   std::optional<QColor> ground = std::nullopt);

// Paints over the whole widget what `draw` paints, from a cached picture of the widget's size.
// For painted pieces that come back the same on many paints (cards, pills, buttons, marks):
// rasterising antialiased curves and shaping short labels costs more than the rest of a
// screen. A widget that knows the plain colour beneath it passes it as the ground: its picture
// is then copied instead of blended. While its look is `changing` (a fade, a resize under way),
// each frame is drawn as it stands and not kept: no later frame would use it, and it would push
// the kept pictures of other screens out.
void paintCachedPicture(QWidget &widget, const QString &key,
                        const std::function<void(QPainter &)> &draw,
                        std::optional<QColor> ground = std::nullopt, bool changing = false);
