#pragma once

#include <QImage>
#include <QWidget>

#include "ui/backdrop.h"
#include "ui/style/vamu_colors.h"

// The page backdrop: a full-size gradient and, over its top 62 % of the window height, an image
// scaled to cover, aligned top centre and faded out towards its bottom. An image that cannot be
// loaded leaves the gradient alone.
class TopFadeArtworkBackground final : public QWidget, public BackdropSource {
    Q_OBJECT
public:
    TopFadeArtworkBackground(QString assetPath, GradientToken gradient, QWidget *parent = nullptr);
    void setGradient(GradientToken gradient);
    [[nodiscard]] bool hasArtwork() const { return !_artwork.isNull(); }

    void paintBackdrop(QPainter &painter, const QRect &area) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] const QImage &fadedArtwork() const;

    QString _assetPath;
    QImage _artwork;
    GradientToken _gradient;
    mutable QImage _faded;
    // The composed backdrop last drawn and what it was composed for: a repaint of a small
    // region (an animation in front) copies it without naming it again.
    mutable QImage _composed;
    mutable QSize _composedFor;
    mutable int _composedWindowHeight = -1;
    mutable bool _composedDark = false;
};
