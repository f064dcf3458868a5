#pragma once

#include <QString>
#include <functional>

class QPainter;
class QWidget;

// Paints over the whole widget what `draw` paints, from a picture made once per key, size and
// pixel ratio and kept for the process. For the vocabulary page's frosted cards, pills and
// decorations: rasterising their antialiased curves costs more than the rest of the page, and
// the same ones come back on every word and every open. The key names everything `draw`
// depends on besides the size.
void paintCachedPicture(QWidget &widget, const QString &key,
                        const std::function<void(QPainter &)> &draw);
