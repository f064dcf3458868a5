#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <cmath>

// A picture of size (in logical pixels) at ratio, filled with colour.
[[nodiscard]] QImage blankPicture(QSize size, qreal ratio, const QColor &colour);

// Whether a widget that paints every pixel of its own covers whole device pixels at ratio: at a
// ratio that is not a whole number its edges would leave lines nothing paints.
[[nodiscard]] inline bool opaqueFitsRatio(qreal ratio) { return ratio == std::floor(ratio); }

// What its window paints beneath a widget over a region of it (in the widget's coordinates),
// for a widget that paints opaquely over a picture of it: the window's background, then, level
// by level down to the widget, each widget around it and every sibling stacked under the next
// one down, with their children. The picture covers the region's bounding box at the widget's
// pixel ratio; `fill` shows where nothing paints.
struct PictureBeneath {
    QImage picture;
    // The widgets whose paint lies in the picture: those around the widget, and every widget
    // beneath it that reaches into the region.
    QList<QPointer<QWidget>> painters;
};
[[nodiscard]] PictureBeneath pictureBeneath(const QWidget &above, const QRegion &region,
                                            const QColor &fill);

// What the window shows over the widget's rect as of its last frame, read from the window's own
// picture; none where the platform does not keep its last frame in one picture, where the window
// is not on screen, or where anything is stacked above the widget there, which the picture would
// hold too. Given `kept`, a picture at least as large that no one else holds any more, the copy
// goes into its memory, and otherwise `kept` becomes the new picture: a fresh window-sized one
// costs a page fault for every few kilobytes, several times the copy into memory already mapped.
[[nodiscard]] QImage shownPicture(const QWidget &widget, QImage *kept = nullptr);

// Whether the widget is painted through a graphics effect of a widget around it, into the
// effect's own picture rather than the window.
[[nodiscard]] bool paintedThroughAnEffect(const QWidget &widget);
