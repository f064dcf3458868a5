#pragma once

#include <QRectF>

class QColor;
class QImage;
class QPainter;
class QRect;
class QRegion;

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

// Draws image's source rectangle into the target rectangle, as drawImageInBands does, under a
// clip of that rectangle alone. A clip of several rectangles (a paint event's region) makes the
// engine copy span by span, and it hands the spans to the threads as it does a large fill.
void drawImageClippedTo(QPainter &painter, const QRect &target, const QImage &image,
                        const QRectF &source);

// Draws the part of image (placed at the painter's origin, at its own pixel ratio) that lies in
// region, within any clip the painter already has, a rectangle at a time.
void drawImageWithin(QPainter &painter, const QRegion &region, const QImage &image);
