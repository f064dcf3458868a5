#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "roadmap/roadmap_display_rules.h"
#include "ui/animated_widget.h"
#include "ui/icons.h"
#include "ui/label_picture.h"
#include "ui/style/vamu_colors.h"
#include "ui/wrapped_label.h"

class QPainter;

// The painted pieces of the roadmap screen. Each repaints only itself, and only when what it
// shows changes.

// A widget's look kept as a picture at its size and pixel ratio: scrolling repaints every piece
// in view on every frame, and copying a picture costs far less than laying out text, filling
// gradients and blurring glows again. Made again when the variant, the size or the ratio
// changes; let go while the widget is hidden.
class StillPicture {
public:
    void draw(QPainter &painter, const QWidget &widget, quint64 variant,
              const std::function<void(QPainter &)> &paint);
    void clear() { _pixmap = QPixmap(); }

private:
    quint64 _variant = 0;
    QSize _size;
    qreal _ratio = 0;
    QPixmap _pixmap;
};

// The inputs of one row's rail.
struct RailSegments {
    bool reachedAbove = false;
    bool reachedBelow = false;
    bool isFirst = false;
    bool isLast = false;
    // The node's centre from the row's top; none: half the row's height.
    std::optional<qreal> nodeCentre;
    bool operator==(const RailSegments &) const = default;
};

// The learning path behind one rail row: a solid teal segment where reached, grey dashes
// where not, with a gap around the node.
class RailView final : public QWidget {
    Q_OBJECT
public:
    explicit RailView(RailSegments segments, QWidget *parent = nullptr);
    void setSegments(const RailSegments &segments);
    [[nodiscard]] const RailSegments &segments() const { return _segments; }

    // The dashes of a segment from start to end: (from, to) pairs, the last one cut at end.
    [[nodiscard]] static QList<QPair<qreal, qreal>> dashes(qreal start, qreal end);

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void paintRail(QPainter &painter) const;
    RailSegments _segments;
    StillPicture _still;
};

// A child with a dashed rounded outline drawn in front of it.
class DashedBorder final : public QWidget {
    Q_OBJECT
public:
    DashedBorder(QWidget *child, QColor color, QWidget *parent = nullptr);
    void setColor(QColor color);
    [[nodiscard]] QColor color() const { return _color; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class DashedOutline;
    QColor _color;
    QWidget *_outline;
};

// The current step's dot: a cyan-to-indigo dot with a white rim, and a teal halo that grows
// and fades on a loop. The widget is larger than the dot so the halo has room; it lets every
// pointer event through.
class PulsingDot final : public AnimatedWidget {
    Q_OBJECT
public:
    explicit PulsingDot(bool large, QWidget *parent = nullptr);
    [[nodiscard]] int dotDiameter() const;
    // The room the widget takes for the halo at its widest.
    [[nodiscard]] static int extent(bool large);
    [[nodiscard]] QSize sizeHint() const override;
    // The animation's value, 0 to 1.
    [[nodiscard]] qreal phase() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void frameAsked() override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The dot with its glow, gradient and rim: one picture per size and pixel ratio.
    [[nodiscard]] static QImage stillDot(qreal dot, qreal ratio, const QSizeF &room);
    // Whether the picture beneath still shows what lies beneath the dot.
    [[nodiscard]] bool beneathFits(qreal ratio) const;
    void takeBeneath();
    void forgetBeneath();

    bool _large;
    QImage _still;
    qreal _stillRatio = 0;
    // The halo of the frame on show, drawn again for each frame.
    QImage _halo;
    // Once what lies around it has kept still for a few frames, the dot paints opaquely over a
    // picture of what lies beneath it, so that a frame repaints the dot alone. The picture is
    // taken again when the dot has moved in its window, a widget beneath it paints beside it,
    // and once a pulse.
    static constexpr int kCalmFrames = 3;
    QImage _beneath;
    QPoint _beneathAt;
    qint64 _beneathTakenAt = 0;
    QList<QPointer<QWidget>> _watched;
    QPoint _frameAt;
    int _calmFrames = 0;
    bool _beneathStale = true;
    bool _frameAsked = false;
    bool _taking = false;
};

// A disc of a colour over the image, at its pixel ratio, its edge pixels covered in proportion
// (an antialiased ellipse within a few levels). A painter would rasterise the round edge into
// hundreds of spans and hand them to worker threads, which costs many times this small loop on
// every frame of a pulse. The image is premultiplied ARGB32.
void fillDisc(QImage &image, const QPointF &centre, qreal radius, const QColor &color);

// A widget's picture kept while its size and pixel ratio hold, and shared through the image
// cache by every widget that names the same kind: the widgets alike of a long list paint it
// once.
class KeptPicture final {
public:
    // The picture of widget's size and pixel ratio that paint draws into a transparent image;
    // kind names all else it depends on, and a new kind draws it anew.
    const QImage &of(const QWidget &widget, const QString &kind,
                     const std::function<void(QPainter &, const QRectF &)> &paint);

private:
    QImage _image;
    QSize _size;
    qreal _ratio = 0;
    QString _kind;
};

// The dots of finished and locked rail rows.
class StaticDot final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { done, locked };
    StaticDot(Kind kind, bool dark, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintDot(QPainter &painter, const QRectF &room) const;
    Kind _kind;
    bool _dark;
    KeptPicture _picture;
};

// A round status badge: a check on green, a play arrow on blue, a padlock on translucent
// white.
class StatusBadge final : public QWidget {
    Q_OBJECT
public:
    enum class Look { main, satellite, overviewSatellite };
    StatusBadge(StepDisplayState state, Look look, bool dark, QWidget *parent = nullptr);
    [[nodiscard]] StepDisplayState state() const { return _state; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] int diameter() const;
    void paintBadge(QPainter &painter, const QRectF &room) const;
    StepDisplayState _state;
    Look _look;
    bool _dark;
    KeptPicture _picture;
};

// A pill with an icon and a label: a gradient fill with white text, or an outline. Busy shows
// a small spinner instead.
class PillButton final : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        std::optional<QColor> gradientStart;
        std::optional<QColor> gradientEnd;
        QColor foreground;
        std::optional<QColor> outline;
        std::optional<QColor> fill;
        bool glow = false;
        int height = 40;
        int fontSize = 14;
    };
    PillButton(const QString &text, std::optional<Icon> icon, Look look, QWidget *parent = nullptr);
    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const { return _busy; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void paintPill(QPainter &painter, qreal fade) const;
    std::optional<Icon> _icon;
    Look _look;
    bool _busy = false;
    bool _hovered = false;
    QWidget *_spinner = nullptr;
    StillPicture _still;
};

// Text filled with a diagonal gradient, wrapping like a label.
class GradientLabel final : public WrappedLabel {
    Q_OBJECT
public:
    GradientLabel(const QString &text, QColor start, QColor end, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _start;
    QColor _end;
};

// A widget that runs an action when clicked with the left button, while enabled.
class Tappable : public QWidget {
    Q_OBJECT
public:
    explicit Tappable(QWidget *parent = nullptr);
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
    // Also shows the hand pointer while tappable.
    void setTappable(bool tappable);
    [[nodiscard]] bool isTappable() const { return _tappable; }
    // Runs the action as a click would.
    void tap();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Enter, Return and Space tap it, as they press a button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> _onTap;
    bool _tappable = true;
    bool _pressed = false;
};

// A plain-text label whose text is laid out and drawn once per text, font, colour and size: a
// label lays its text out again on every paint, which scrolling would redo every frame.
class StillTextLabel final : public WrappedLabel {
    Q_OBJECT
public:
    explicit StillTextLabel(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    LabelPicture _picture;
};

// An emoji in the colour font at a pixel size.
[[nodiscard]] QLabel *makeEmojiLabel(const QString &emoji, int pixelSize);
// A label with a font and a colour; wrapping when asked.
[[nodiscard]] QLabel *makeText(const QString &text, const QFont &font, const QColor &color,
                               bool wrap = true);

// Draws a built piece and everything in it faded (a locked card) without drawing it offscreen
// first, which scrolling would redo every frame: texts and pictures inside take the opacity at
// once, and the painted pieces read it with fadeOf() when they paint. Fading a piece inside a
// faded one multiplies the two.
void fadeContent(QWidget *root, qreal opacity);
// The opacity a painted piece is drawn at: 1 unless it or a piece around it was faded.
[[nodiscard]] qreal fadeOf(const QWidget *widget);

struct PanelPicture;

// A rounded box behind its children: a fill, an optional outline and an optional soft shadow.
class RoundedFrame : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        std::optional<QColor> border;
        qreal borderWidth = 1;
        qreal radius = 24;
        std::optional<ShadowToken> shadow;
        std::optional<QColor> gradientStart;
        std::optional<QColor> gradientEnd;
        bool operator==(const Look &) const = default;
    };
    explicit RoundedFrame(Look look, QWidget *parent = nullptr);
    ~RoundedFrame() override;
    void setLook(const Look &look);
    [[nodiscard]] const Look &look() const { return _look; }
    // The box the frame fills (inside the room kept for its shadow).
    [[nodiscard]] QRectF box() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void keepShadowRoom();
    Look _look;
    std::unique_ptr<PanelPicture> _panel;
};

// The picture of a panel a widget drew last, kept so that its next paint copies it at once.
struct PanelPicture {
    QSizeF size;
    qreal ratio = 0;
    RoundedFrame::Look look;
    QImage picture;
};

// A rounded panel of a look (shadow, fill, border) over the card's box, the shadow outside it.
void paintPanel(QPainter &painter, const QRectF &card, const RoundedFrame::Look &look, qreal ratio);
// The same, drawn from the picture kept when nothing it depends on changed. Given the part a
// paint exposes, pieces of the panel outside it are left alone: a small animation beside a card
// repaints only a corner of it.
void paintPanel(QPainter &painter, const QRectF &card, const RoundedFrame::Look &look, qreal ratio,
                PanelPicture &kept, const std::optional<QRectF> &exposed = std::nullopt);
// The panel's picture (its shadow's room around the card), shared by panels of one look and size.
[[nodiscard]] QImage panelPicture(const QSizeF &cardSize, const RoundedFrame::Look &look,
                                  qreal ratio);

// Text cut with "…" to the width it has, on one line.
class ElidedLabel final : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(const QString &text, const QFont &font, const QColor &color,
                QWidget *parent = nullptr);
    [[nodiscard]] const QString &text() const { return _text; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString _text;
    QColor _color;
    StillPicture _still;
};

// The screen's text faces: the sans body face and the display face of titles.
[[nodiscard]] QFont sans(int pixelSize, int weight, qreal letterSpacing = 0);
[[nodiscard]] QFont display(int pixelSize, int weight);
// The soft lavender shadow of light-theme cards (none in the dark theme).
[[nodiscard]] std::optional<ShadowToken> softShadow(bool dark);
// The room a glass card keeps around its box for the soft shadow; pieces beside such cards
// keep the same room, so their edges line up.
[[nodiscard]] QMargins softShadowRoom(bool dark);
// The frosted card of the page.
[[nodiscard]] RoundedFrame::Look glassLook(bool dark, qreal radius = 24);
// A pill holding an optional icon and a text.
[[nodiscard]] QWidget *makePill(std::optional<Icon> icon, const QString &text,
                                const QColor &foreground, const QColor &fill,
                                std::optional<QColor> border = std::nullopt);
