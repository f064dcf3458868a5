#include "tutor/ui/voice_halo.h"

#include <QConicalGradient>
#include <QPainter>
#include <QtMath>
#include <cmath>

#include "tutor/tutor_cubit.h"
#include "tutor/ui/tutor_effects_clock.h"
#include "ui/painting/blur.h"

namespace {

// A blur keeps its look when the image under it is coarser, as long as its sigma stays a few
// pixels wide there: the wide glows are drawn at a fraction of the resolution and scaled up.
constexpr double kSigmaPixels = 2;

QBrush sweep(QPointF centre, double rotation, double opacity) {
    // The sweep runs clockwise on screen from the rotation; a conical gradient runs the other
    // way, so its stops are mirrored and its start angle negated.
    QConicalGradient gradient(centre, -qRadiansToDegrees(rotation));
    const QList<QColor> colors = VoiceHaloFigures::sweepColors(opacity);
    const auto last = colors.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) gradient.setColorAt(1.0 - double(i) / last, colors[i]);
    return QBrush(gradient);
}

void strokeOutline(QPainter &painter, QPointF centre, const VoiceHaloFigures::Layer &layer,
                   double amplitude, double phase) {
    const QPolygonF outline =
        VoiceHaloFigures::outline(centre, layer.radius, amplitude, phase, layer.rotationOffset);
    const double rotation = VoiceHaloFigures::gradientRotation(phase, layer.rotationOffset);
    QPen pen(sweep(centre, rotation, layer.opacity), layer.strokeWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(outline);
}

}  // namespace

void VoiceHaloPainter::paint(QPainter &painter, QPointF centre, const Frame &frame,
                             qreal devicePixelRatio, bool blur) {
    const double energy =
        VoiceHaloFigures::energy(frame.isSpeaking, frame.isListening, frame.level);
    const auto &layers = VoiceHaloFigures::layers();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!blur) {
        for (const auto &layer : layers)
            strokeOutline(painter, centre, layer, VoiceHaloFigures::waveAmplitude(layer, energy),
                          VoiceHaloFigures::phase(frame.time, layer.speed));
        painter.restore();
        return;
    }
    // The layers meet in one image at the resolution of the sharpest of them, which then goes
    // onto the screen in one scaled draw instead of three.
    double reach = 0;
    double sharpest = 0;
    for (const auto &layer : layers) {
        reach = std::max(reach, VoiceHaloFigures::layerReach(
                                    layer, VoiceHaloFigures::waveAmplitude(layer, energy)));
        sharpest = std::max(sharpest, std::min(1.0, kSigmaPixels / layer.blurSigma));
    }
    reach = std::ceil(reach);
    const double scale = devicePixelRatio * sharpest;
    const int side = int(std::ceil(2 * reach * scale));
    if (_frame.size() != QSize(side, side))
        _frame = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    _frame.fill(Qt::transparent);
    {
        QPainter framePainter(&_frame);
        framePainter.setRenderHint(QPainter::SmoothPixmapTransform);
        framePainter.scale(scale, scale);
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const auto &layer = layers[i];
            paintLayer(framePainter, QPointF(reach, reach), layer,
                       VoiceHaloFigures::waveAmplitude(layer, energy),
                       VoiceHaloFigures::phase(frame.time, layer.speed), devicePixelRatio,
                       _caches[i]);
        }
    }
    painter.drawImage(QRectF(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach), _frame);
    painter.restore();
}

void VoiceHaloPainter::paintLayer(QPainter &painter, QPointF centre,
                                  const VoiceHaloFigures::Layer &layer, double amplitude,
                                  double phase, qreal devicePixelRatio, Cache &cache) {
    const bool flat = amplitude <= VoiceHaloFigures::kFlatAmplitude;
    const double scale = devicePixelRatio * std::min(1.0, kSigmaPixels / layer.blurSigma);
    const double reach = std::ceil(VoiceHaloFigures::layerReach(layer, flat ? 0 : amplitude));
    const int side = int(std::ceil(2 * reach * scale));
    const double rotation = VoiceHaloFigures::gradientRotation(phase, layer.rotationOffset);
    // A plain circle looks the same turned: its image is drawn at rotation 0 once and turned.
    const bool reuse =
        flat && cache.flat && cache.scale == scale && cache.reach == reach && !cache.image.isNull();
    if (!reuse) {
        if (cache.image.size() != QSize(side, side))
            cache.image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        cache.image.fill(Qt::transparent);
        {
            QPainter layerPainter(&cache.image);
            layerPainter.setRenderHint(QPainter::Antialiasing);
            layerPainter.scale(scale, scale);
            strokeOutline(layerPainter, QPointF(reach, reach), layer, amplitude,
                          flat ? -layer.rotationOffset * 2 : phase);
        }
        blurImage(cache.image, layer.blurSigma * scale);
        cache.flat = flat;
        cache.scale = scale;
        cache.reach = reach;
    }
    const QRectF target(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach);
    if (!flat) {
        painter.drawImage(target, cache.image);
        return;
    }
    painter.save();
    painter.translate(centre);
    painter.rotate(qRadiansToDegrees(rotation));
    painter.translate(-centre);
    painter.drawImage(target, cache.image);
    painter.restore();
}

VoiceHalo::VoiceHalo(QWidget *parent)
    : QWidget(parent), _clock(new AmplitudeClock(u"VoiceHalo", this)) {
    setObjectName(QStringLiteral("voiceHalo"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(sizeHint());
}

VoiceHalo::~VoiceHalo() = default;

void VoiceHalo::setActivity(bool isSpeaking, bool isListening) {
    if (isSpeaking == _isSpeaking && isListening == _isListening) return;
    _isSpeaking = isSpeaking;
    _isListening = isListening;
    update();
}

void VoiceHalo::listenTo(const TutorCubit &tutor) {
    connect(&tutor, &TutorCubit::amplitude, this, &VoiceHalo::addAmplitude);
}

void VoiceHalo::addAmplitude(double amplitude) { _clock->addAmplitude(amplitude); }

double VoiceHalo::level() const { return _clock->level(); }

bool VoiceHalo::isTicking() const { return _clock->isRunning(); }

double VoiceHalo::time() const { return _clock->time(); }

void VoiceHalo::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    _clock->refresh();
}

void VoiceHalo::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    _clock->refresh();
}

void VoiceHalo::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const VoiceHaloPainter::Frame frame{time(), level(), _isSpeaking, _isListening};
    _painter.paint(painter, QRectF(rect()).center(), frame, devicePixelRatioF());
}
