/*
 * Paints a disc whose size and opacity follow the loudness held by an AmplitudeClock. Amplitudes
 * go straight to the clock, and each paint reads its time and level back and turns them into a
 * single swell that sets diameter and opacity. The widget itself stores just the listening flag,
 * which picks the colour.
 */
#include "tutor/ui/pulsing_ripple.h"

#include <QPainter>

#include "tutor/tutor_cubit.h"
#include "tutor/tutor_effects_halo.h"
#include "tutor/ui/tutor_effects_clock.h"

PulsingRipple::PulsingRipple(QWidget *parent)
    : QWidget(parent), _clock(new AmplitudeClock(u"PulsingRipple", this)) {
    setObjectName(QStringLiteral("pulsingRipple"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(sizeHint());
}

PulsingRipple::~PulsingRipple() = default;

void PulsingRipple::setListening(bool isListening) {
    // Setting the same value again causes no repaint.
    if (isListening == _isListening) return;
    _isListening = isListening;
    update();
}

void PulsingRipple::listenTo(const TutorCubit &tutor) {
    connect(&tutor, &TutorCubit::amplitude, this, &PulsingRipple::addAmplitude);
}

void PulsingRipple::addAmplitude(double amplitude) { _clock->addAmplitude(amplitude); }

double PulsingRipple::level() const { return _clock->level(); }

bool PulsingRipple::isTicking() const { return _clock->isRunning(); }

double PulsingRipple::time() const { return _clock->time(); }

void PulsingRipple::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    _clock->refresh();
}

void PulsingRipple::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    _clock->refresh();
}

void PulsingRipple::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double swell = RippleFigures::swell(time(), level());
    const double diameter = RippleFigures::diameter(swell);
    QColor color = RippleFigures::color(_isListening);
    color.setAlphaF(float(RippleFigures::opacity(swell)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Centring in floating point gives (65, 65) for the 130-pixel side, where QRect's integer
    // centre would give (64, 64). drawEllipse takes radii, hence the halved diameter.
    const QPointF centre = QRectF(rect()).center();
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

#include "moc_pulsing_ripple.cpp"
