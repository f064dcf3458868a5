#include "tutor/ui/voice_halo.h"

#include <QConicalGradient>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "tutor/tutor_cubit.h"
#include "tutor/ui/tutor_effects_clock.h"
#include "ui/painting/blur.h"

namespace {

// A blur keeps its look when the image under it is coarser, as long as its sigma stays a few
// pixels wide there: each layer is drawn at the resolution where its sigma spans kSigmaPixels,
// whatever the screen, and the layers meet at the finest of these, a half of a logical pixel
// (the sharpest sigma is 4). The result is enlarged for the screen once, by a whole factor.
constexpr double kSigmaPixels = 2;
constexpr double kFrameScale = 0.5;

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

// Two channels of a premultiplied pixel eight bits apart, so that one sum works on both; the
// weighted sums below stay under 16 bits and never spill into the neighbouring channel.
constexpr quint32 kLanes = 0x00FF00FF;

// Where the k-th of factor new pixels across one source pixel falls: its nearer neighbour is
// on the side of the sign, and it weighs |offset| parts of 2 × factor against the pixel's own.
constexpr int offsetOf(int k, int factor) { return 2 * k + 1 - factor; }

// One source row enlarged across with the weights of a smooth scaled draw.
template <int factor>
void enlargeRow(const QRgb *row, int width, quint32 *redBlue, quint32 *alphaGreen) {
    for (int x = 0; x < width; ++x) {
        const quint32 hereRb = row[x] & kLanes;
        const quint32 hereAg = (row[x] >> 8) & kLanes;
        for (int k = 0; k < factor; ++k) {
            const int offset = offsetOf(k, factor);
            const QRgb next = row[std::clamp(x + (offset < 0 ? -1 : 1), 0, width - 1)];
            const auto far = quint32(std::abs(offset));
            const quint32 near = quint32(2 * factor) - far;
            redBlue[factor * x + k] = near * hereRb + far * (next & kLanes);
            alphaGreen[factor * x + k] = near * hereAg + far * ((next >> 8) & kLanes);
        }
    }
}

// source enlarged by factor (2 or 4) in each direction into target, with the look of a smooth
// scaled draw (each new pixel mixes its source pixel and the nearest neighbour by distance)
// but without its cost: the weights are fixed, so the work is a few sums per pixel.
template <int factor>
void enlargeImage(const QImage &source, QImage &target) {
    const int width = source.width();
    const int height = source.height();
    const int wide = factor * width;
    static_assert(factor == 2 || factor == 4);
    constexpr int shift = factor == 2 ? 4 : 6;  // the weights add up to (2 × factor)²
    const quint32 half = quint32(1) << (shift - 1);
    const quint32 rounding = half | (half << 16);
    // Three rows enlarged across, the row above, this one and the one below; edges repeat.
    std::vector<quint32> lanes(static_cast<std::size_t>(6 * wide));
    const auto redBlue = [&](int slot) { return lanes.data() + std::size_t(2 * slot * wide); };
    const auto alphaGreen = [&](int slot) { return redBlue(slot) + wide; };
    const auto spread = [&](int y, int slot) {
        enlargeRow<factor>(reinterpret_cast<const QRgb *>(source.constScanLine(y)), width,
                           redBlue(slot), alphaGreen(slot));
    };
    const auto blend = [&](int here, int next, quint32 far, QRgb *out) {
        const quint32 near = quint32(2 * factor) - far;
        const quint32 *hereRb = redBlue(here), *nextRb = redBlue(next);
        const quint32 *hereAg = alphaGreen(here), *nextAg = alphaGreen(next);
        for (int x = 0; x < wide; ++x) {
            const quint32 rb = ((near * hereRb[x] + far * nextRb[x] + rounding) >> shift) & kLanes;
            const quint32 ag = ((near * hereAg[x] + far * nextAg[x] + rounding) >> shift) & kLanes;
            out[x] = rb | (ag << 8);
        }
    };
    auto *pixels = reinterpret_cast<QRgb *>(target.bits());
    const qsizetype stride = target.bytesPerLine() / qsizetype(sizeof(QRgb));
    int above = 0, here = 1, below = 2;
    spread(0, above);
    spread(0, here);
    for (int y = 0; y < height; ++y) {
        spread(std::min(y + 1, height - 1), below);
        for (int k = 0; k < factor; ++k) {
            const int offset = offsetOf(k, factor);
            blend(here, offset < 0 ? above : below, quint32(std::abs(offset)),
                  pixels + (factor * y + k) * stride);
        }
        std::tie(above, here, below) = std::tuple(here, below, above);
    }
}

}  // namespace

void VoiceHaloPainter::paint(QPainter &painter, QPointF centre, const Frame &frame,
                             qreal devicePixelRatio, bool blur) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!blur) {
        const double energy =
            VoiceHaloFigures::energy(frame.isSpeaking, frame.isListening, frame.level);
        for (const auto &layer : VoiceHaloFigures::layers())
            strokeOutline(painter, centre, layer, VoiceHaloFigures::waveAmplitude(layer, energy),
                          VoiceHaloFigures::phase(frame.time, layer.speed));
        painter.restore();
        return;
    }
    // A repaint without a new frame (another view passing over the halo, say) reuses it.
    if (_keptFrame != frame || _keptRatio != devicePixelRatio || _device.isNull()) {
        compose(frame, devicePixelRatio);
        _keptFrame = frame;
        _keptRatio = devicePixelRatio;
    }
    const QRectF target(QPointF(centre.x() - _reach, centre.y() - _reach),
                        _device.deviceIndependentSize());
    const QTransform &device = painter.deviceTransform();
    if (device.type() <= QTransform::TxScale && _device.devicePixelRatio() == devicePixelRatio &&
        device.m11() == devicePixelRatio && device.m22() == devicePixelRatio) {
        // Put on whole device pixels, the image is copied as it stands, with no resampling.
        const QPointF corner = device.map(target.topLeft());
        const QPointF logical((std::round(corner.x()) - device.dx()) / devicePixelRatio,
                              (std::round(corner.y()) - device.dy()) / devicePixelRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(logical, _device);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, _device);
    }
    painter.restore();
}

void VoiceHaloPainter::compose(const Frame &frame, qreal devicePixelRatio) {
    const double energy =
        VoiceHaloFigures::energy(frame.isSpeaking, frame.isListening, frame.level);
    const auto &layers = VoiceHaloFigures::layers();
    double reach = 0;
    for (const auto &layer : layers)
        reach = std::max(reach, VoiceHaloFigures::layerReach(
                                    layer, VoiceHaloFigures::waveAmplitude(layer, energy)));
    reach = std::ceil(reach);
    const int side = int(std::ceil(2 * reach * kFrameScale));
    if (_frame.size() != QSize(side, side))
        _frame = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    _frame.fill(Qt::transparent);
    {
        QPainter framePainter(&_frame);
        framePainter.setRenderHint(QPainter::SmoothPixmapTransform);
        framePainter.scale(kFrameScale, kFrameScale);
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const auto &layer = layers[i];
            paintLayer(framePainter, QPointF(reach, reach), layer,
                       VoiceHaloFigures::waveAmplitude(layer, energy),
                       VoiceHaloFigures::phase(frame.time, layer.speed), _caches[i]);
        }
    }
    // Screens at 1x and 2x get the picture enlarged to their pixels here; others at drawing.
    const double factor = devicePixelRatio / kFrameScale;
    if (factor != 2 && factor != 4) {
        _device = _frame;
        _device.setDevicePixelRatio(kFrameScale);
    } else {
        const QSize size = _frame.size() * int(factor);
        if (_device.size() != size || _device.devicePixelRatio() != devicePixelRatio ||
            !_device.isDetached()) {
            _device = QImage(size, QImage::Format_ARGB32_Premultiplied);
            _device.setDevicePixelRatio(devicePixelRatio);
        }
        if (factor == 2)
            enlargeImage<2>(_frame, _device);
        else
            enlargeImage<4>(_frame, _device);
    }
    _reach = reach;
}

void VoiceHaloPainter::paintLayer(QPainter &painter, QPointF centre,
                                  const VoiceHaloFigures::Layer &layer, double amplitude,
                                  double phase, Cache &cache) {
    const bool flat = amplitude <= VoiceHaloFigures::kFlatAmplitude;
    const double scale = std::min(kFrameScale, kSigmaPixels / layer.blurSigma);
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

#include "moc_voice_halo.cpp"
