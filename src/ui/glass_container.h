#pragma once

#include <QImage>
#include <QMargins>
#include <QWidget>
#include <optional>

#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"

// The parameters of a GlassContainer; cards use a radius of 24, pills 999.
struct GlassLook {
    std::optional<int> width;
    std::optional<int> height;
    QMargins padding;
    QMargins margin;
    qreal borderRadius = Tokens::Radius::kCard;
    std::optional<QColor> color;
    std::optional<QColor> borderColor;
    qreal blur = 0;
    std::optional<GradientToken> gradient;
    std::optional<ShadowList> boxShadow;
};

// The frosted card: a rounded fill (gradient, colour, or white at 40 %), its shadows, an
// optional blur of the page background behind it, and a thin border above the content.
// The widget keeps room for its shadows around the card.
class GlassContainer : public QWidget {
    Q_OBJECT
public:
    using Look = GlassLook;

    explicit GlassContainer(Look look = {}, QWidget *parent = nullptr);
    GlassContainer(QWidget *child, Look look, QWidget *parent = nullptr);

    // Takes the child (one at a time; a previous child is deleted).
    void setChild(QWidget *child);
    [[nodiscard]] QWidget *child() const { return _child; }
    void setLook(Look look);
    [[nodiscard]] const Look &look() const { return _look; }

    // What the card paints with these parameters.
    [[nodiscard]] QColor resolvedFill() const;
    [[nodiscard]] QColor resolvedBorder() const;
    [[nodiscard]] ShadowList resolvedShadows() const;
    [[nodiscard]] bool blursBackdrop() const { return _look.blur > 0; }
    // The card's box inside the widget.
    [[nodiscard]] QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void applyLook();
    void paintBackdrop(QPainter &painter, const QPainterPath &shape);
    friend class GlassBorder;

    Look _look;
    QWidget *_child = nullptr;
    QWidget *_border = nullptr;
    QImage _backdrop;
    QRect _backdropArea;
};
