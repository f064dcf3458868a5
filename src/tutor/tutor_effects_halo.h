#pragma once

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <array>

// The loudness of the conversation, smoothed: it rises by half the gap to a louder value at
// once and falls by a quarter of the gap per quieter one. Values are 0 to 1.
class AmplitudeSmoother {
public:
    // Below this the views that follow it hold still and their clocks stop.
    static constexpr double kRestLevel = 0.01;

    void add(double amplitude);
    void reset() { _level = 0; }
    [[nodiscard]] double level() const { return _level; }
    [[nodiscard]] bool atRest() const { return _level < kRestLevel; }

private:
    double _level = 0;
};

// The figures of the voice halo and the pulsing ripple; time is seconds on their clock.
namespace VoiceHaloFigures {

// The clock of both views stops after an hour.
inline constexpr double kClockEnd = 3600;
inline constexpr double kSide = 280;
inline constexpr int kOutlinePoints = 101;
// A layer whose wave amplitude is this or less is a plain circle.
inline constexpr double kFlatAmplitude = 0.1;

struct Layer {
    double radius;
    double blurSigma;
    double amplitudeShare;
    double opacity;
    double speed;
    double strokeWidth;
    double rotationOffset;
};

// Outermost first.
[[nodiscard]] const std::array<Layer, 3> &layers();
[[nodiscard]] double baseEnergy(bool isSpeaking, bool isListening);
// Never above 1.2, however loud.
[[nodiscard]] double energy(bool isSpeaking, bool isListening, double level);
[[nodiscard]] double waveAmplitude(const Layer &layer, double energy);
[[nodiscard]] double phase(double time, double speed);
// The closed wavy outline around centre: 101 points, the last repeating the first.
[[nodiscard]] QPolygonF outline(QPointF centre, double radius, double amplitude, double phase,
                                double rotationOffset);
// Radians the sweep gradient is turned by.
[[nodiscard]] double gradientRotation(double phase, double rotationOffset);
// Sky, pink, orange, yellow and sky again, at the layer's opacity.
[[nodiscard]] QList<QColor> sweepColors(double opacity);
// Room a layer's blurred stroke needs around its outline.
[[nodiscard]] double layerReach(const Layer &layer, double amplitude);

}  // namespace VoiceHaloFigures

namespace RippleFigures {

inline constexpr double kButton = 80;
inline constexpr double kSwell = 50;

[[nodiscard]] QColor color(bool isListening);
// The breath (every 2.5 s) mixed with the loudness, 0 to 1.
[[nodiscard]] double swell(double time, double level);
[[nodiscard]] double diameter(double swell);
[[nodiscard]] double opacity(double swell);

}  // namespace RippleFigures
