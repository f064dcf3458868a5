/*
 * Draws a pulsing halo that follows a sound level and runs its frame timer only while there is
 * movement to show. setInput() sets the target, tick() eases _shown towards it and requests a
 * repaint, and paintEvent() draws from _shown and phase(). run() and halt() keep the cycle
 * continuous: halt() saves the phase reached and the next run() goes on from there.
 */
#include "listening/ui/listening_sound_halo.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/slot_guard.h"
#include "listening/ui/listening_rules.h"
#include "listening/ui/listening_style.h"
#include "ui/style/tokens.h"

namespace S = ListeningStyle;

namespace {

// Clamped because setAlphaF() accepts only 0 to 1.
QColor faded(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

// Amount 0 gives the first colour and 1 the second. Alpha is not mixed; the result is opaque and
// callers fade it afterwards.
QColor blend(const QColor &from, const QColor &to, double amount) {
    const auto mix = [amount](float a, float b) {
        return static_cast<float>(a + (b - a) * std::clamp(amount, 0.0, 1.0));
    };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()));
}

}  // namespace

ListeningSoundHalo::ListeningSoundHalo(bool light, QWidget *parent)
    : QWidget(parent), _light(light), _frames(this) {
    setObjectName(QStringLiteral("soundHalo"));
    setFixedSize(S::kHaloSize, S::kHaloSize);
    // Lets clicks through to whatever lies beneath the halo.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _frames.setInterval(Tokens::Duration::kFrame);
    connect(&_frames, &Motion::Timer::timeout, this,
            [this] { guardSlot(u"ListeningSoundHalo", [&] { tick(); }); });
}

QSize ListeningSoundHalo::sizeHint() const { return {S::kHaloSize, S::kHaloSize}; }

// The level counts only while active; otherwise the target is 0 and a running timer lets the halo
// sink until tick() stops it. A hidden halo does not start here but in showEvent().
void ListeningSoundHalo::setInput(bool active, double level) {
    _active = active;
    _target = active ? level : 0;
    if (Motion::reduced()) {
        // Still pictures: the halo shows where it would come to rest.
        _shown = _target;
        update();
        return;
    }
    if (_active && !_frames.isActive() && isVisible()) run();
}

// Measured by the clock rather than by counting frames, so late frames do not slow the motion.
// From a saved 0.75, half a cycle later gives 1.25, which wraps to 0.25.
double ListeningSoundHalo::phase() const {
    if (!_frames.isActive()) return _phaseAt;
    const auto cycle = static_cast<double>(S::kHaloCycle.count());
    const double elapsed = static_cast<double>(Motion::clock().nowMs() - _startedAt);
    return std::fmod(_phaseAt + elapsed / cycle, 1.0);
}

// Call only while the timer is stopped: a second call would reset the start time and lose the
// phase gained since.
void ListeningSoundHalo::run() {
    _startedAt = Motion::clock().nowMs();
    _frames.start();
}

void ListeningSoundHalo::halt() {
    if (!_frames.isActive()) return;
    // Must come before stop(), because phase() returns the old saved value once the timer is
    // inactive.
    _phaseAt = phase();
    _frames.stop();
}

void ListeningSoundHalo::tick() {
    // Each frame closes a fixed share of the remaining distance, which slows down near the target.
    // The rest threshold below ends the fade instead of letting it creep towards 0.
    _shown += (_target - _shown) * S::kHaloEasing;
    if (!_active && _shown < S::kHaloRest) {
        _shown = 0;
        halt();
    }
    update();
}

void ListeningSoundHalo::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Also resumes a fade that was cut off by hiding, when _shown is still above 0.
    if (!Motion::reduced() && (_active || _shown > 0) && !_frames.isActive()) run();
}

void ListeningSoundHalo::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    halt();
}

void ListeningSoundHalo::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double r = std::min(width(), height()) / 2.0;
    const double t = phase();
    const double level = std::clamp(_shown, 0.0, 1.0);
    const QColor c1 = _light ? S::kAccentLight : S::kAccentDark;
    const QColor c2 = _light ? S::kSecondLight : S::kSecondDark;
    // Bars start on the ring at 0.40 r and the longest ends at 0.74 r, exactly the glow's radius
    // at level 0.
    const double e = 0.40 * r;
    const double d = 0.34 * r;

    // Glow.
    const double glow = (0.74 + 0.18 * level) * r;
    QRadialGradient glowShade(c, glow);
    glowShade.setColorAt(0, faded(c1, 0.10 + 0.24 * level));
    glowShade.setColorAt(1, faded(c1, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glowShade);
    painter.drawEllipse(c, glow, glow);

    // Ripples, a third of a cycle apart.
    painter.setBrush(Qt::NoBrush);
    for (int k = 0; k < 3; ++k) {
        // At t = 0.5 the ripples stand at 0.5, 0.83 and 0.17 of their way.
        const double m = std::fmod(t + k / 3.0, 1.0);
        // The sine is 0 at both ends of the way, so a ripple's jump from the rim back to the
        // inside is not seen.
        const double opacity = std::sin(std::numbers::pi * m) * (0.08 + 0.42 * level);
        if (opacity <= 0.01) continue;
        const double radius = d + m * (0.96 * r - d);
        painter.setPen(QPen(faded(c1, opacity), 1.5));
        painter.drawEllipse(c, radius, radius);
    }

    // Bars.
    for (int k = 0; k < ListeningRules::kHaloBars; ++k) {
        // The length factor also drives colour and opacity: longer bars are closer to c1 and less
        // transparent.
        const double length = ListeningRules::haloBarLength(ListeningRules::haloWave(k, t), level);
        const double angle = 2 * std::numbers::pi * k / ListeningRules::kHaloBars;
        const QPointF direction(std::cos(angle), std::sin(angle));
        const double opacity = _light ? 0.5 + 0.4 * length : 0.45 + 0.45 * length;
        QPen pen(faded(blend(c2, c1, length), opacity), 3);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(c + direction * e, c + direction * (e + d * length));
    }

    // Ring.
    painter.setPen(QPen(faded(_light ? c2 : c1, 0.25), 1));
    painter.drawEllipse(c, e, e);

    // Core and centre dot.
    const double core = 0.24 * r * (1 + 0.5 * level);
    QRadialGradient coreShade(c, core);
    coreShade.setColorAt(0, faded(c1, _light ? 0.85 : 0.95));
    coreShade.setColorAt(0.55, faded(c1, _light ? 0.45 : 0.55));
    coreShade.setColorAt(1, faded(c1, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(coreShade);
    painter.drawEllipse(c, core, core);
    const double dot = 0.05 * r * (1 + 0.4 * level);
    painter.setBrush(faded(Tokens::kWhite, 0.9));
    painter.drawEllipse(c, dot, dot);
}

#include "moc_listening_sound_halo.cpp"
