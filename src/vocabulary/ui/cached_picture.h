#pragma once

#include <QImage>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

// What `draw` paints on a transparent picture of this size (in logical pixels) at this pixel
// ratio, made once per key, size and ratio and kept while it is among the recently used.
// The key names everything `draw` depends on besides the size.
[[nodiscard]] QImage cachedPicture(const QString &key, QSize size, qreal ratio,
                                   const std::function<void(QPainter &)> &draw);

// Paints over the whole widget what `draw` paints, from a cached picture of the widget's size.
// For the vocabulary page's frosted cards, pills, decorations and list rows: rasterising their
// antialiased curves and shaping their short labels costs more than the rest of the page, and
// the same ones come back on every word and every open.
void paintCachedPicture(QWidget &widget, const QString &key,
                        const std::function<void(QPainter &)> &draw);
