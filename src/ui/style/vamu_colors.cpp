/*
 * Defines the light and dark token sets and the operations that paint and blend them. Gradients
 * are stored relative to a box and become real brushes only in brushFor, so one token serves any
 * size. The list from colorTokens drives lerp, which Theme calls on each frame of a fade; painting
 * code reads the blended result through of().
 */
#include "ui/style/vamu_colors.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>

#include "ui/style/theme.h"

namespace {

QColor argbVamuColors(QRgb value) { return QColor::fromRgba(value); }

// Each axis is scaled by its own half size. In a 200 by 100 box at the origin, alignment (-0.55,
// -1) gives (45, 0) and (0.55, 1) gives (155, 100).
QPointF pointIn(const QRectF &box, QPointF alignment) {
    return {box.center().x() + alignment.x() * box.width() / 2.0,
            box.center().y() + alignment.y() * box.height() / 2.0};
}

// Colours and stops are paired by position. The loop counts stops only, so colors must hold at
// least as many entries.
GradientToken linear(std::initializer_list<QRgb> colors, std::initializer_list<qreal> stops) {
    GradientToken token;
    token.kind = GradientToken::Kind::Linear;
    token.begin = {-0.55, -1.0};
    token.end = {0.55, 1.0};
    auto color = colors.begin();
    for (qreal stop : stops) token.stops.append({stop, argbVamuColors(*color++)});
    return token;
}

// The end point keeps its default, as brushFor does not read it for a radial gradient. The pairing
// rule of linear applies here too.
GradientToken radial(QPointF centre, qreal radius, std::initializer_list<QRgb> colors,
                     std::initializer_list<qreal> stops) {
    GradientToken token;
    token.kind = GradientToken::Kind::Radial;
    token.begin = centre;
    token.radius = radius;
    auto color = colors.begin();
    for (qreal stop : stops) token.stops.append({stop, argbVamuColors(*color++)});
    return token;
}

ShadowList shadow(QRgb color, qreal dy, qreal blur) {
    return {ShadowToken{argbVamuColors(color), QPointF(0, dy), blur, 0}};
}

}  // namespace

// For the dark backgroundGradient in an 800 by 600 box, the centre is (224, 480) and the radius
// 1.25 * 600 = 750. Tying the radius to one side keeps the shape a circle in any box, and Qt's
// default pad spread continues the last stop's colour beyond it.
QBrush GradientToken::brushFor(const QRectF &box) const {
    if (kind == Kind::Linear) {
        QLinearGradient gradient(pointIn(box, begin), pointIn(box, end));
        gradient.setStops(stops);
        return gradient;
    }
    const qreal shorter = std::min(box.width(), box.height());
    QRadialGradient gradient(pointIn(box, begin), radius * shorter);
    gradient.setStops(stops);
    return gradient;
}

// The empty check is needed because all_of is true for an empty range, and a gradient without
// stops must not count as solid.
bool GradientToken::isOpaque() const {
    return !stops.isEmpty() &&
           std::all_of(stops.cbegin(), stops.cend(),
                       [](const QGradientStop &stop) { return stop.second.alpha() == 255; });
}

// The light backgroundGradient gives 0/-0.55,-1,0.55,1,0.5/0:ffece7fa/0.46:ffe4eef8/1:ffdcf2f3. A
// new field that affects the pixels must be added here, or different gradients would share a key.
QString GradientToken::cacheKey() const {
    QString key = QStringLiteral("%1/%2,%3,%4,%5,%6")
                      .arg(static_cast<int>(kind))
                      .arg(begin.x())
                      .arg(begin.y())
                      .arg(end.x())
                      .arg(end.y())
                      .arg(radius);
    for (const QGradientStop &stop : stops)
        key += QStringLiteral("/%1:%2").arg(stop.first).arg(stop.second.rgba(), 0, 16);
    return key;
}

// Both colours are converted to RGB first so that the channels are comparable, and alpha is mixed
// like the others. Red 27 to 241 at t = 0.5 gives 134; t outside 0 to 1 is clamped, so the result
// never overshoots.
QColor lerpColor(const QColor &a, const QColor &b, qreal t) {
    const qreal s = std::clamp(t, 0.0, 1.0);
    auto mix = [s](float x, float y) { return x + (y - x) * static_cast<float>(s); };
    const QColor from = a.toRgb();
    const QColor to = b.toRgb();
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

// Scales the existing alpha instead of replacing it: alpha 148 at opacity 0.5 becomes 74. The
// clamp covers an opacity above 1 or below 0.
QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

VamuColors VamuColors::light() {
    VamuColors c;
    c.textPrimary = argbVamuColors(0xFF1B2238);
    c.textSecondary = argbVamuColors(0xFF525E7D);
    c.textTertiary = argbVamuColors(0xFF8590AB);
    c.textMuted = argbVamuColors(0xFFAAB3C9);
    // Both borders are one colour at two strengths, about 13 % and 22 %, so they take on the
    // surface beneath them.
    c.borderSubtle = argbVamuColors(0x215C668E);
    c.borderStrong = argbVamuColors(0x385C668E);
    c.accentSoft = argbVamuColors(0xFFF1EFFE);
    c.accentMuted = argbVamuColors(0xFFE5E0FC);
    c.accentText = argbVamuColors(0xFF574AD0);
    c.surface = argbVamuColors(0xFFFFFFFF);
    // The fills differ only in the alpha of white: about 58, 42, 50 and 40 %. Subtle is therefore
    // weaker than muted.
    c.glassFill = argbVamuColors(0x94FFFFFF);
    c.glassFillSubtle = argbVamuColors(0x6BFFFFFF);
    c.glassFillMuted = argbVamuColors(0x80FFFFFF);
    c.glassFillFaint = argbVamuColors(0x66FFFFFF);
    c.glassHighlight = argbVamuColors(0xB8FFFFFF);
    c.tintWarm = argbVamuColors(0xFFFEEAD7);
    c.tintSuccess = argbVamuColors(0xFFD6F3E6);
    c.tintRose = argbVamuColors(0xFFFBE0E7);
    c.backgroundGradient = linear({0xFFECE7FA, 0xFFE4EEF8, 0xFFDCF2F3}, {0, 0.46, 1});
    c.backgroundGradientCool = linear({0xFFF2F3F9, 0xFFEEF2F8, 0xFFEDF5F5}, {0, 0.5, 1});
    c.backgroundGradientWarm = linear({0xFFF7F2EE, 0xFFF1EEF6, 0xFFEBF3F3}, {0, 0.52, 1});
    c.shadowCard = shadow(0x1C465482, 10, 30);
    c.shadowElevated = shadow(0x2E465482, 18, 44);
    c.shadowAccent = shadow(0x576C5CE7, 10, 22);
    c.shadowTeal = shadow(0x5715B3C3, 10, 22);
    c.shadowSoft = shadow(0x405048C8, 5, 12);
    return c;
}

VamuColors VamuColors::dark() {
    VamuColors c;
    c.textPrimary = argbVamuColors(0xFFF1F4FA);
    c.textSecondary = argbVamuColors(0xFFAEBBCB);
    c.textTertiary = argbVamuColors(0xFF7E8CA3);
    c.textMuted = argbVamuColors(0xFF5E6B82);
    c.borderSubtle = argbVamuColors(0x1AFFFFFF);
    c.borderStrong = argbVamuColors(0x2BFFFFFF);
    // The accent fills and the tints are translucent in this set but opaque in the light one, so
    // here their look depends on what lies beneath.
    c.accentSoft = argbVamuColors(0x337C6DF2);
    c.accentMuted = argbVamuColors(0x6B7C6DF2);
    c.accentText = argbVamuColors(0xFFC2B7FA);
    c.surface = argbVamuColors(0xFF16242E);
    c.glassFill = argbVamuColors(0x0EFFFFFF);
    c.glassFillSubtle = argbVamuColors(0x0AFFFFFF);
    c.glassFillMuted = argbVamuColors(0x0DFFFFFF);
    c.glassFillFaint = argbVamuColors(0x08FFFFFF);
    c.glassHighlight = argbVamuColors(0x1FFFFFFF);
    c.tintWarm = argbVamuColors(0x29F2953C);
    c.tintSuccess = argbVamuColors(0x2924B07E);
    c.tintRose = argbVamuColors(0x2EE86A8C);
    // The outermost stop has the same value as the dark theme's pageBackground, so the gradient
    // ends in the page colour.
    c.backgroundGradient = radial(
        {-0.44, 0.6}, 1.25, {0xFF16484F, 0xFF0D2A33, 0xFF0A1A22, 0xFF07121A}, {0, 0.36, 0.68, 1});
    c.backgroundGradientCool =
        radial({0, -0.44}, 1.2, {0xFF1B2A36, 0xFF111C26, 0xFF0A131B}, {0, 0.52, 1});
    c.backgroundGradientWarm =
        radial({-0.4, 0.5}, 1.2, {0xFF2C2436, 0xFF1A1622, 0xFF0E0B14}, {0, 0.5, 1});
    c.shadowCard = shadow(0x6B000000, 14, 34);
    c.shadowElevated = shadow(0x85000000, 22, 50);
    c.shadowAccent = shadow(0x736C5CE7, 12, 26);
    c.shadowTeal = shadow(0x6B15B3C3, 12, 26);
    c.shadowSoft = shadow(0x66000000, 6, 14);
    return c;
}

// This refers to the live theme, whose colours are overwritten during a fade. Copy the set if the
// values must stay fixed.
const VamuColors &VamuColors::of() { return Theme::current().colors; }

// lerp blends just the members listed here. A colour left out would jump at t = 0.5 instead of
// fading.
const QList<VamuColors::ColorToken> &VamuColors::colorTokens() {
    static const QList<ColorToken> tokens = {
        {"textPrimary", &VamuColors::textPrimary},
        {"textSecondary", &VamuColors::textSecondary},
        {"textTertiary", &VamuColors::textTertiary},
        {"textMuted", &VamuColors::textMuted},
        {"borderSubtle", &VamuColors::borderSubtle},
        {"borderStrong", &VamuColors::borderStrong},
        {"accentSoft", &VamuColors::accentSoft},
        {"accentMuted", &VamuColors::accentMuted},
        {"accentText", &VamuColors::accentText},
        {"surface", &VamuColors::surface},
        {"glassFill", &VamuColors::glassFill},
        {"glassFillSubtle", &VamuColors::glassFillSubtle},
        {"glassFillMuted", &VamuColors::glassFillMuted},
        {"glassFillFaint", &VamuColors::glassFillFaint},
        {"glassHighlight", &VamuColors::glassHighlight},
        {"tintWarm", &VamuColors::tintWarm},
        {"tintSuccess", &VamuColors::tintSuccess},
        {"tintRose", &VamuColors::tintRose},
    };
    return tokens;
}

VamuColors VamuColors::lerp(const VamuColors *other, qreal t) const {
    if (!other) return *this;
    // Picks the side that supplies gradients and shadows, since a linear light gradient has no
    // midpoint with a radial dark one. At t = 0.49 they are still the old ones, at 0.5 the new;
    // the loop then overwrites the listed colours with their blends.
    VamuColors out = t < 0.5 ? *this : *other;
    for (const ColorToken &token : colorTokens())
        out.*token.member = lerpColor(this->*token.member, other->*token.member, t);
    return out;
}
