#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/backdrop.h"
#include "ui/style/vamu_colors.h"

// The ground for a cached picture that starts with the gradient (see cachedPicture): an opaque
// gradient covers any ground, and a picture with a ground has no alpha channel, so it is copied
// instead of blended; a translucent one has none.
[[nodiscard]] std::optional<QColor> pictureGround(const GradientToken &gradient);

// The gradient over a box of the given size, drawn once per size, pixel ratio and gradient and
// then shared: a diagonal gradient costs a colour computation per pixel, a copy does not. An
// opaque gradient gives an image without alpha, which is copied onto a window line by line.
[[nodiscard]] QImage gradientPicture(const GradientToken &gradient, QSize size, qreal ratio);

// Paints the part `area` of `box` filled with the gradient over the whole box, from its picture.
void paintGradient(QPainter &painter, const GradientToken &gradient, const QRect &box,
                   const QRect &area);

// A page filled with one of the theme's background gradients (picked anew on theme changes).
class GradientBackground : public QWidget, public BackdropSource {
    Q_OBJECT
public:
    using Picker = std::function<GradientToken(const VamuColors &)>;

    explicit GradientBackground(QWidget *parent = nullptr);
    GradientBackground(Picker picker, QWidget *parent = nullptr);

    void paintBackdrop(QPainter &painter, const QRect &area) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picker _picker;
};
