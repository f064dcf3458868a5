#pragma once

#include <QRect>

class QPainter;
class QWidget;

// A widget that paints a page background (gradient, artwork) and can paint any part of it again
// for the frosted views above it to blur.
class BackdropSource {
public:
    virtual ~BackdropSource() = default;
    // Paints the background under area (in the source widget's coordinates) with the painter
    // already translated so that area's top-left is at the origin.
    virtual void paintBackdrop(QPainter &painter, const QRect &area) const = 0;

    // The nearest ancestor of widget that is a source, and that ancestor as a widget.
    [[nodiscard]] static const BackdropSource *find(const QWidget *widget,
                                                    const QWidget **owner = nullptr);
};
