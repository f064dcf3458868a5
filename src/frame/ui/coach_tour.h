#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "frame/coach/coach_marks.h"
#include "frame/coach/coach_placement.h"
#include "ui/glass_container.h"

class FrameDriver;
class QScrollArea;
class Tween;
class VamuButton;

enum class CoachShape { Circle, RoundedRect };

// One stop of a tour: the control it highlights (while that view exists) and the card that
// explains it.
struct CoachTarget {
    QString identify;
    QPointer<QWidget> key;
    CoachShape shape = CoachShape::RoundedRect;
    qreal radius = 12;
    CoachAlign align = CoachAlign::Bottom;
    QString title;
    QString body;
    bool isLast = false;
};

// A tour stop with its card placed above or below the control (see resolveCoachPlacement).
[[nodiscard]] CoachTarget coachTarget(CoachAlign align, QString body, QString identify,
                                      QWidget *key, CoachShape shape, QString title,
                                      bool isLast = false, qreal radius = 12);

// The card of a tour stop: title and body in dark text on nearly opaque white (in both
// themes), then "Skip" and "Next" (or "Done" on the last stop).
class CoachCard final : public GlassContainer {
    Q_OBJECT
public:
    CoachCard(const QString &title, const QString &body, bool isLast,
              std::optional<qreal> maxHeight, std::function<void()> onNext,
              std::function<void()> onSkip, QWidget *parent = nullptr);
    [[nodiscard]] VamuButton *nextButton() const { return _next; }
    [[nodiscard]] VamuButton *skipButton() const { return _skip; }
    [[nodiscard]] QString title() const { return _title; }
    // Lays the card out for this width (texts scrolling within the card's limit) and answers
    // its height.
    int fitTo(int width);

private:
    QString _title;
    std::optional<qreal> _maxHeight;
    QWidget *_texts = nullptr;
    VamuButton *_next;
    VamuButton *_skip;
};

// The tour on screen: the window dimmed but for a cut-out around the current control, which
// fades in and pulses, and the card beside it. A tap on the control advances like Next; a tap
// on the dimmed area does nothing. Next on the last stop finishes; a stop whose control is
// gone finishes the tour at once.
class CoachTourOverlay final : public QWidget {
    Q_OBJECT
public:
    CoachTourOverlay(QWidget *window, QList<CoachTarget> targets, std::function<void()> onFinish,
                     std::function<bool()> onSkip);
    ~CoachTourOverlay() override;

    void start();
    void next();
    void skip();
    // Ends the tour through its finish path (once).
    void finish();
    // Ends it as finish does, for a screen being destroyed: the keyboard focus stays where it
    // is. What had it before the tour may be going with the screen, and a widget that takes the
    // focus once its own destruction has begun stays the window's focus after it is gone.
    void dispose();

    [[nodiscard]] int currentIndex() const { return _index; }
    [[nodiscard]] const CoachTarget *currentTarget() const;
    [[nodiscard]] CoachCard *card() const { return _card; }
    [[nodiscard]] bool hasEnded() const { return _ended; }
    [[nodiscard]] bool isPulsing() const;
    // How far the dimming and the ring are shown, 0 to 1: up on start, down again at the end.
    [[nodiscard]] qreal reveal() const;
    // The highlighted box in this overlay's coordinates (with the focus padding); empty when
    // there is none.
    [[nodiscard]] QRectF highlight() const;
    [[nodiscard]] CoachPlacement placement() const { return _placement; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class RingPane;
    // The ring's colour and pen width at this moment of its pulse.
    struct RingLook {
        QColor color;
        qreal width = 2;
    };

    void showCurrent();
    void placeCard();
    void updatePulse();
    void pulseFrame();
    // The ring's pulse, quantised: between the fades the pane keeps a picture of each step.
    static constexpr int kRingSteps = 16;
    [[nodiscard]] int ringStep() const;
    [[nodiscard]] RingLook lookAt(int step) const;
    [[nodiscard]] RingLook ringLook() const { return lookAt(ringStep()); }
    // Between the fades the band is covered by an opaque pane that draws the ring over a
    // picture of the dimmed screen beneath, so a frame repaints the pane alone and nothing
    // under it. Answers whether it covers `band` now.
    bool coverWithPane(const QRegion &band);
    void dropPane();
    void paintPane(QWidget &pane, const QRegion &region);
    // One rectangle of the pane at one step of the pulse, the card's shadow over it, opaque.
    [[nodiscard]] QImage paneFrame(const QRect &piece, const RingLook &look);
    // What a frame of the ring's pulse changes: the band the ring's widest pen can reach, not
    // the control inside it, whose repaint would repaint the screen beneath too.
    [[nodiscard]] QRegion ringBand() const;
    // The cut-out around the current control; empty when there is none.
    [[nodiscard]] QPainterPath hole() const;
    // The window's dimming at full strength with the cut-out, made once per stop and size:
    // between the fades a frame copies its pixels instead of filling a path that spans the
    // window.
    [[nodiscard]] const QImage &dimLayer(const QPainterPath &hole);
    // The ring as the pen would stroke the cut-out's edge, worked out pixel by pixel over the
    // pixels of `under` within area: a stroke around a large control spans enough lines for the
    // engine to hand it to its threads at every frame.
    // `under`'s top left lies at underOrigin in this overlay.
    void paintRing(QPainter &painter, const QRegion &area, const RingLook &look,
                   const QImage &under, QPoint underOrigin = {});
    // The ring around the cut-out spot, its corners rounded by corner, over the pixels of
    // `under` within piece, written into into's top left (at least the piece's size in device
    // pixels). False, and nothing written, where piece rounds past under's edge at a fractional
    // ratio.
    bool shadeRing(const QRectF &spot, qreal corner, const QRect &piece, const RingLook &look,
                   const QImage &under, QPoint underOrigin, QImage &into) const;
    void end(bool skipped, bool restoreFocus = true);

    QList<CoachTarget> _targets;
    std::function<void()> _onFinish;
    std::function<bool()> _onSkip;
    int _index = -1;
    bool _ended = false;
    CoachCard *_card = nullptr;
    QPointer<QWidget> _focusBefore;
    CoachPlacement _placement;
    Tween *_reveal;
    FrameDriver *_pulse;
    QRegion _ringBefore;
    QImage _dimmed;
    QPainterPath _dimmedHole;
    QImage _ringFrame;
    // The pane, the band and cut-out it was laid for, the card's face it keeps clear of, and
    // the dimmed screen beneath it, its top left at litOrigin.
    RingPane *_pane = nullptr;
    QRegion _paneBand;
    QRectF _paneSpot;
    QRegion _paneFace;
    QImage _lit;
    QPoint _litOrigin;
    // The pane's rectangles, and for each step of the pulse shown so far a picture of each:
    // once a whole pulse has gone by, a frame copies pixels and works out none.
    QList<QRect> _paneRects;
    std::array<QList<QImage>, kRingSteps + 1> _paneFrames;
    int _paneStep = -1;
    // The card's shadow over the band, its top left at cardOverOrigin.
    QImage _cardOver;
    QPoint _cardOverOrigin;
};

// What a screen with a one-time tour mixes in (besides QWidget): it decides once per screen
// whether the tour shows (not seen yet, the screen still there after two frames), shows it
// with the screen's targets, and marks it seen when it ends however it ends. One tour is on
// screen at a time in the whole application.
class CoachTourMixin {
public:
    CoachTourMixin(QWidget &host, ICoachMarks &coachMarks);
    virtual ~CoachTourMixin();
    CoachTourMixin(const CoachTourMixin &) = delete;
    CoachTourMixin &operator=(const CoachTourMixin &) = delete;

    // Finishes the tour on screen, if any (it counts as seen).
    static void dismissActiveTour();
    [[nodiscard]] static CoachTourOverlay *currentTour();

protected:
    // The screen's stops in order.
    [[nodiscard]] virtual QList<CoachTarget> buildCoachTargets() = 0;
    // Runs at most once per screen. afterTour (the tutor's session start) runs exactly once:
    // at once when no tour shows, else when the tour ends, unless the screen is gone by then.
    void triggerCoachTour(QString tourId, std::function<void()> afterTour = {});
    // The screen's disposal: finishes its tour (seen) without running afterTour.
    void disposeCoachTour();
    [[nodiscard]] CoachTourOverlay *activeTour() const;

private:
    struct State;

    QPointer<QWidget> _host;
    std::shared_ptr<State> _state;
};
