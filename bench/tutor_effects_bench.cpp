// One frame of the tutor's effects as the screen paints them: the voice halo (three blurred,
// wavy, colour-sweeping rings, its time moving a sixtieth of a second per frame so the wavy
// layers are drawn afresh every time) and eight suggestion bubbles (each with its glow), at
// device pixel ratios 1 and 2. Against the same outlines and pills painted without blur in
// the same run. The goal: a frame at 2x within 4 ms, so 60 frames a second leave room.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "support/ratio.h"
#include "tutor/tutor_effects_bubbles.h"
#include "tutor/ui/suggestions_overlay.h"
#include "tutor/ui/voice_halo.h"

namespace {

// Added to the halo's time by hand instead of reading a clock, so frame n shows the same moment on
// a slow machine as on a fast one; 60 frames advance it by one second.
constexpr double kFrameSeconds = 1.0 / 60;

// The image holds physical pixels while painting stays in logical units: 420 by 860 at ratio 2
// becomes 840 by 1720 pixels, four times as many as at ratio 1. The pixels start uninitialised, so
// callers must fill the image before painting on it.
QImage canvas(QSize logical, qreal devicePixelRatio) {
    QImage image(logical * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

void haloFrames(benchmark::State &state, qreal devicePixelRatio, bool blur) {
    // The bleed counts on both sides, leaving the halo centred with equal room around it.
    const int side = VoiceHalo::kSide + 2 * VoiceHalo::kBleed;
    QImage image = canvas(QSize(side, side), devicePixelRatio);
    // Lives across all frames of the run, so whatever the painter keeps between frames is reused,
    // as it is not made anew in the loop.
    VoiceHaloPainter painter;
    VoiceHaloPainter::Frame frame{0, 0.5, true, false};
    for (auto _ : state) {
        // Without clearing, each translucent frame would pile up on the last. The fill is part of
        // the measured time, with and without blur alike.
        image.fill(Qt::transparent);
        QPainter p(&image);
        painter.paint(p, QPointF(side / 2.0, side / 2.0), frame, devicePixelRatio, blur);
        // Ends painting before the pixels are looked at, so the whole frame is finished inside the
        // iteration.
        p.end();
        frame.time += kFrameSeconds;
        benchmark::DoNotOptimize(image.constBits());
    }
}

QList<SuggestionBubble> eightBubbles() {
    const QStringList texts{
        QStringLiteral("¿Qué tal tu día?"),
        QStringLiteral("Me gusta mucho la música"),
        QStringLiteral("¿Puedes repetirlo, por favor?"),
        QStringLiteral("Vivo en una ciudad pequeña"),
        QStringLiteral("No entiendo esa palabra"),
        QStringLiteral("Ayer fui al mercado con mi hermana"),
        QStringLiteral("¿Cómo se dice «weekend»?"),
        QStringLiteral("Sí, claro"),
    };
    QList<SuggestionBubble> bubbles;
    for (int i = 0; i < texts.size(); ++i) {
        SuggestionBubble bubble;
        bubble.text = texts[i];
        // Eight bubbles share the first four colours, each used twice; the palette must have at
        // least four entries.
        bubble.color = SuggestionPhysics::palette()[i % 4];
        // Two staggered columns: bubble 0 sits at (16, 120), bubble 1 at (196, 190) and bubble 7
        // at (196, 610). Opacity climbs with the index from 0.6 to 0.95, so every bubble is
        // blended.
        bubble.position = QPointF(16 + (i % 2) * 180, 120 + i * 70);
        bubble.opacity = 0.6 + 0.05 * i;
        bubble.size = SuggestionBubblePainter::measure(bubble.text, 300);
        bubbles.append(bubble);
    }
    return bubbles;
}

void bubbleFrames(benchmark::State &state, qreal devicePixelRatio, bool blur) {
    QImage image = canvas(QSize(420, 860), devicePixelRatio);
    SuggestionBubblePainter painter;
    // Text is measured here, once and before the loop, so the frames time painting and not layout
    // of the bubble size.
    QList<SuggestionBubble> bubbles = eightBubbles();
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (SuggestionBubble &bubble : bubbles) {
            // Changes the stored bubble, so the rise carries on from frame to frame: 0.35 logical
            // units, or 0.7 device pixels at ratio 2.
            bubble.position.ry() -= 0.35;
            const qreal scale = 0.9 + 0.1 * bubble.opacity;
            p.save();
            p.setOpacity(bubble.opacity);
            // Translating before scaling keeps the bubble anchored at its position; the other way
            // round, the position would shrink too. With opacity 0.6 the scale is 0.96. The save
            // and restore around it stop one bubble's transform and opacity from reaching the
            // next.
            p.translate(bubble.position);
            p.scale(scale, scale);
            painter.paint(p, bubble, devicePixelRatio, blur);
            p.restore();
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_HaloFrame1x(benchmark::State &state) { haloFrames(state, 1, true); }
void BM_HaloFrame2x(benchmark::State &state) { haloFrames(state, 2, true); }
void BM_HaloPlain1x(benchmark::State &state) { haloFrames(state, 1, false); }
void BM_HaloPlain2x(benchmark::State &state) { haloFrames(state, 2, false); }
void BM_BubblesFrame1x(benchmark::State &state) { bubbleFrames(state, 1, true); }
void BM_BubblesFrame2x(benchmark::State &state) { bubbleFrames(state, 2, true); }
void BM_BubblesPlain1x(benchmark::State &state) { bubbleFrames(state, 1, false); }
void BM_BubblesPlain2x(benchmark::State &state) { bubbleFrames(state, 2, false); }

}  // namespace

BENCHMARK(BM_HaloFrame1x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HaloFrame2x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HaloPlain1x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HaloPlain2x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BubblesFrame1x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BubblesFrame2x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BubblesPlain1x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BubblesPlain2x)->Unit(benchmark::kMillisecond);

// The budgets are in microseconds although the benchmarks report milliseconds: 4000 is the 4 ms
// goal.
VAMU_TIME("halo frame at 1x (µs)", "BM_HaloFrame1x", 4000.0);
VAMU_TIME("halo frame at 2x (µs)", "BM_HaloFrame2x", 4000.0);
VAMU_TIME("eight bubbles at 1x (µs)", "BM_BubblesFrame1x", 4000.0);
VAMU_TIME("eight bubbles at 2x (µs)", "BM_BubblesFrame2x", 4000.0);
VAMU_RATIO("halo at 2x vs without blur", "BM_HaloFrame2x", "BM_HaloPlain2x", 0.0);
VAMU_RATIO("bubbles at 2x vs without blur", "BM_BubblesFrame2x", "BM_BubblesPlain2x", 0.0);
