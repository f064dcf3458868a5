#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <optional>

#include "tutor/tutor_effects_halo.h"

class AmplitudeClock;
class TutorCubit;

// Paints the halo's three layers. Each layer's blurred stroke is drawn into an image of its
// own, kept between frames at the resolution its blur allows (coarser for the wider blurs,
// which lose nothing by it); a layer that is a plain circle is drawn once and then only
// turned. The layers meet in one picture, which at 1x and 2x is enlarged into a kept image at
// the device pixel ratio that reaches the screen unscaled. The kept image is rebuilt only
// when the frame or the device pixel ratio changes.
class VoiceHaloPainter {
public:
    struct Frame {
        double time = 0;
        double level = 0;
        bool isSpeaking = false;
        bool isListening = false;
        bool operator==(const Frame &) const = default;
    };

    // blur false strokes the same outlines without blur or cache (the benchmark's baseline).
    void paint(QPainter &painter, QPointF centre, const Frame &frame, qreal devicePixelRatio,
               bool blur = true);
    // The picture last put on the screen, at the device pixel ratio.
    [[nodiscard]] const QImage &keptImage() const { return _device; }

private:
    struct Cache {
        QImage image;
        bool flat = false;
        double scale = 0;
        double reach = 0;
    };
    void compose(const Frame &frame, qreal devicePixelRatio);
    void paintLayer(QPainter &painter, QPointF centre, const VoiceHaloFigures::Layer &layer,
                    double amplitude, double phase, Cache &cache);

    std::array<Cache, 3> _caches;
    QImage _frame;
    QImage _device;
    // Logical distance from the centre to the kept image's edge.
    double _reach = 0;
    std::optional<Frame> _keptFrame;
    qreal _keptRatio = 0;
};

// Three glowing, wavy, colour-sweeping rings around the tutor's avatar that swell with the
// loudness of the conversation. The rings are laid out on a 280 × 280 canvas around the
// avatar; the view is larger by kBleed on each side for their glow, so place it centred on
// the avatar. Its frame clock stops when the loudness has fallen to rest, and the rings hold
// still until a louder value arrives.
class VoiceHalo final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 280;
    static constexpr int kBleed = 60;

    explicit VoiceHalo(QWidget *parent = nullptr);
    ~VoiceHalo() override;

    void setActivity(bool isSpeaking, bool isListening);
    // Follows tutor's amplitude from now on.
    void listenTo(const TutorCubit &tutor);
    // One loudness value, 0 to 1.
    void addAmplitude(double amplitude);

    [[nodiscard]] double level() const;
    [[nodiscard]] bool isTicking() const;
    // Seconds on its clock.
    [[nodiscard]] double time() const;
    [[nodiscard]] QSize sizeHint() const override {
        return {kSide + 2 * kBleed, kSide + 2 * kBleed};
    }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool _isSpeaking = false;
    bool _isListening = false;
    AmplitudeClock *_clock = nullptr;
    VoiceHaloPainter _painter;
};
