#pragma once

#include <QBrush>
#include <QColor>
#include <QGradientStops>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

// A background gradient in box-relative terms: points are alignments from -1 (left, top) to 1
// (right, bottom); a radial radius is a fraction of the box's shorter side.
struct GradientToken {
    enum class Kind { Linear, Radial };
    Kind kind = Kind::Linear;
    QPointF begin;  // linear start, or radial centre
    QPointF end;    // linear end
    qreal radius = 0.5;
    QGradientStops stops;

    [[nodiscard]] QBrush brushFor(const QRectF &box) const;
    // Every stop solid: a picture of the gradient needs no alpha channel.
    [[nodiscard]] bool isOpaque() const;
    // Names everything the gradient's pixels depend on, for keys of pictures made from it.
    [[nodiscard]] QString cacheKey() const;
    bool operator==(const GradientToken &) const = default;
};

// One box shadow; blur is the blur radius in logical pixels.
struct ShadowToken {
    QColor color;
    QPointF offset;
    qreal blur = 0;
    qreal spread = 0;
    bool operator==(const ShadowToken &) const = default;
};
using ShadowList = QList<ShadowToken>;

// The application's own token set, one for each theme.
struct VamuColors {
    QColor textPrimary;
    QColor textSecondary;
    QColor textTertiary;
    QColor textMuted;
    QColor borderSubtle;
    QColor borderStrong;
    QColor accentSoft;
    QColor accentMuted;
    QColor accentText;
    QColor surface;
    QColor glassFill;
    QColor glassFillSubtle;
    QColor glassFillMuted;
    QColor glassFillFaint;
    QColor glassHighlight;
    QColor tintWarm;
    QColor tintSuccess;
    QColor tintRose;
    GradientToken backgroundGradient;
    GradientToken backgroundGradientCool;
    GradientToken backgroundGradientWarm;
    ShadowList shadowCard;
    ShadowList shadowElevated;
    ShadowList shadowAccent;
    ShadowList shadowTeal;
    ShadowList shadowSoft;

    [[nodiscard]] static VamuColors light();
    [[nodiscard]] static VamuColors dark();
    // The set of the theme in force.
    [[nodiscard]] static const VamuColors &of();

    // Colours move linearly towards other; gradients and shadows switch at t = 0.5.
    [[nodiscard]] VamuColors lerp(const VamuColors *other, qreal t) const;

    struct ColorToken {
        const char *name;
        QColor VamuColors::*member;
    };
    // The 18 colour tokens, in the order the palette lists them.
    [[nodiscard]] static const QList<ColorToken> &colorTokens();

    bool operator==(const VamuColors &) const = default;
};

[[nodiscard]] QColor lerpColor(const QColor &a, const QColor &b, qreal t);
// The colour with its alpha multiplied by opacity.
[[nodiscard]] QColor withOpacity(QColor color, qreal opacity);
