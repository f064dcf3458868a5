#pragma once

#include <QFont>
#include <QPointF>
#include <QStringList>
#include <QWidget>

#include "roadmap/celebration/celebration_praise_decoration.h"

class CelebrationPraiseController;

// Where the pill is at one moment of its motion.
struct PraisePose {
    qreal scale = 1;
    qreal opacity = 1;
    QPointF shift;
    // Radians, clockwise on screen, about the pill's centre.
    qreal rotation = 0;
    // The ring of the decoration's icon around the pill (confetti only).
    qreal ringRadius = 0;
    qreal particleOpacity = 0;

    [[nodiscard]] bool showsPill() const { return scale > 0 && opacity > 0; }
    [[nodiscard]] bool showsParticles() const { return particleOpacity > 0; }
};

// The title laid out in the pill: at most two lines, the last cut with an ellipsis when the
// title needs more.
struct PraisePillLayout {
    QStringList lines;
    qreal lineHeight = 0;
    qreal textWidth = 0;
    QSizeF size;
};

// The animated praise banner: a white pill with the decoration's icon and the title, flying,
// popping or swinging in and out as its controller runs from 0 to 1. It only draws: the owner
// of the controller times it. It stands with the top centre of its box at anchorOffset() and
// is sized to everything its motion can cover, so a frame repaints only the banner.
class CelebrationPraise final : public QWidget {
    Q_OBJECT
public:
    CelebrationPraise(const CelebrationPraiseController &controller, QString title,
                      CelebrationPraiseDecoration decoration, QWidget *parent = nullptr);

    // The pill is at most this wide (330 by default; less where the room is narrower).
    void setMaximumPillWidth(qreal width);

    [[nodiscard]] const QString &title() const { return _title; }
    [[nodiscard]] const CelebrationPraiseDecoration &decoration() const { return _decoration; }
    [[nodiscard]] const PraisePillLayout &pillLayout() const { return _pill; }
    // The top centre of the banner's box, in the widget.
    [[nodiscard]] QPoint anchorOffset() const;
    // The moment shown now: the controller's value, or the resting moment of a still run.
    [[nodiscard]] qreal progress() const;
    // What the banner covers at t, in the widget.
    [[nodiscard]] QRect paintedRect(qreal t) const;

    [[nodiscard]] static PraisePose poseAt(CelebrationPraiseAnimation animation, qreal t);
    // A moment of the motion at which the pill stands in place, fully shown.
    [[nodiscard]] static qreal restProgress(CelebrationPraiseAnimation animation);
    [[nodiscard]] static PraisePillLayout layOut(const QString &title, const QFont &font,
                                                 qreal maximumPillWidth);
    [[nodiscard]] static QFont titleFont();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();
    void onTick();
    // The centre of the pill at rest, relative to the anchor.
    [[nodiscard]] QPointF pillCentre() const;
    [[nodiscard]] QRectF coveredAt(qreal t) const;
    void paintParticles(QPainter &painter, const PraisePose &pose) const;
    void paintPill(QPainter &painter, const PraisePose &pose) const;

    const CelebrationPraiseController &_controller;
    QString _title;
    CelebrationPraiseDecoration _decoration;
    QFont _font;
    qreal _maximumPillWidth;
    PraisePillLayout _pill;
    // Everything the motion covers, relative to the anchor.
    QRectF _bounds;
    QRect _lastPainted;
};
