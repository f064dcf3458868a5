/*
 * Turns loudness and clock time into the numbers the voice halo and the ripple are drawn with. A
 * level becomes an energy, each layer scales that energy to its own wave amplitude, and the
 * amplitude and a phase shape the layer's outline. Only the smoother keeps state; the rest are
 * pure functions.
 */
#include "tutor/tutor_effects_halo.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

void AmplitudeSmoother::add(double amplitude) {
    // An amplitude of 0.25 already counts as full loudness. From rest, two such values bring the
    // level to 0.5 and then 0.75, and a silent one after them lowers it to 0.5625.
    const double target = std::clamp(amplitude * 4, 0.0, 1.0);
    const double k = target > _level ? 0.5 : 0.25;
    _level += k * (target - _level);
}

namespace VoiceHaloFigures {

const std::array<Layer, 3> &layers() {
    static const std::array<Layer, 3> table{{
        {112, 16, 0.4, 0.25, 0.5, 40, 0},
        {105, 10, 0.7, 0.45, 1.0, 25, M_PI / 4},
        {98, 4, 1.0, 0.85, 1.5, 12, -M_PI / 4},
    }};
    return table;
}

double baseEnergy(bool isSpeaking, bool isListening) {
    if (isSpeaking) return 0.45;
    if (isListening) return 0.3;
    return 0.15;
}

double energy(bool isSpeaking, bool isListening, double level) {
    // Speaking at level 1 gives 0.45 + 0.75 = 1.2, exactly the cap.
    return std::clamp(baseEnergy(isSpeaking, isListening) + level * 0.75, 0.0, 1.2);
}

double waveAmplitude(const Layer &layer, double energy) { return layer.amplitudeShare * energy; }

// At speed 1 the phase makes a full turn in 4 s, at 0.5 in 8 s.
double phase(double time, double speed) { return time * M_PI * 0.5 * speed; }

QPolygonF outline(QPointF centre, double radius, double amplitude, double phase,
                  double rotationOffset) {
    QPolygonF points;
    points.reserve(kOutlinePoints);
    const bool flat = amplitude <= kFlatAmplitude;
    for (int i = 0; i < kOutlinePoints; ++i) {
        // The last point is computed from i / 100 = 1 rather than copied, which lands on the
        // first to within rounding; it is set to the first exactly so the outline closes.
        if (i == kOutlinePoints - 1) {
            points.append(points.first());
            break;
        }
        const double theta = double(i) / (kOutlinePoints - 1) * 2 * M_PI;
        double deformation = 0;
        // The multiples of theta must stay whole numbers, or the wave would not meet itself after
        // a full turn. The weights 8, 5 and 4 add up to the 17 used by layerReach, so the two
        // change together.
        if (!flat)
            deformation = 8 * amplitude * std::sin(3 * theta + phase) +
                          5 * amplitude * std::sin(5 * theta - 0.7 * phase + rotationOffset) +
                          4 * amplitude * std::cos(2 * theta + 1.3 * phase);
        const double reach = radius + deformation;
        points.append(centre + QPointF(std::cos(theta), std::sin(theta)) * reach);
    }
    return points;
}

double gradientRotation(double phase, double rotationOffset) {
    return phase * 0.5 + rotationOffset;
}

QList<QColor> sweepColors(double opacity) {
    // The first and last colours match so that the sweep closes without a seam.
    QList<QColor> colors{QColor(0x38, 0xBD, 0xF8), QColor(0xF4, 0x72, 0xB6),
                         QColor(0xFB, 0x92, 0x3C), QColor(0xFA, 0xCC, 0x15),
                         QColor(0x38, 0xBD, 0xF8)};
    for (QColor &color : colors) color.setAlphaF(float(opacity));
    return colors;
}

double layerReach(const Layer &layer, double amplitude) {
    // The deformation is at most 17 A; the blur spreads about three sigmas.
    return layer.radius + 17 * amplitude + layer.strokeWidth / 2 + 3 * layer.blurSigma;
}

}  // namespace VoiceHaloFigures

namespace RippleFigures {

QColor color(bool isListening) {
    return isListening ? QColor(0xEF, 0x44, 0x44) : QColor(0x8B, 0x5C, 0xF6);
}

double swell(double time, double level) {
    // The sine is mapped to 0 to 1 and given a weight of 0.4, so in silence the ripple's diameter
    // swings between 80 and 100.
    return std::clamp((std::sin(time * M_PI * 0.8) * 0.5 + 0.5) * 0.4 + level * 0.6, 0.0, 1.0);
}

double diameter(double swell) { return kButton + kSwell * swell; }

double opacity(double swell) { return 0.1 + 0.3 * swell; }

}  // namespace RippleFigures
