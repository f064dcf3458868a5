#pragma once

#include <QRectF>

class QColor;
class QImage;
class QPainter;

// The raster engine cuts a large fill or copy into pieces it hands to worker threads, then waits
// for them. For the plain copies and fills a screen repeats on every frame (backdrops, the
// middles of panels, whole cached pictures) waking the threads costs several times the work,
// above all on a machine with few processors. These draw the same pixels in bands the engine
// keeps on the calling thread.

// Draws image's source rectangle into target, as QPainter::drawImage does. Banded when the copy
// is one to one under a painter that only moves; otherwise drawn at once.
void drawImageInBands(QPainter &painter, const QRectF &target, const QImage &image,
                      const QRectF &source);

// Fills the area with the colour, as QPainter::fillRect does. Band edges fall on whole pixels of
// the device for a whole pixel ratio, so no line is blended twice.
void fillInBands(QPainter &painter, const QRectF &area, const QColor &color);
