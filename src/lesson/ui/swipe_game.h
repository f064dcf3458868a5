#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>

#include "lesson/swipe_physics.h"
#include "ui/motion.h"

// The swipe game's stack: the top card that follows the pointer, tilts, tints and stamps, and
// the next card behind it. A release is thrown or springs back as the physics say; `onRelease`
// decides, and the stack flies the card out or back.
class SwipeCardStack final : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        // The card was let go at that offset and velocity (px/s).
        std::function<void(QPointF offset, QPointF velocity)> onRelease;
        // A thrown card has left.
        std::function<void()> onGone;
        // An arrow key: -1 left, +1 right.
        std::function<void(int direction)> onKey;
    };

    SwipeCardStack(bool dark, Callbacks callbacks, QWidget *parent = nullptr);

    // A stamp's opaque plate and the colour of its ring and mark.
    struct StampLook {
        QColor plate;
        QColor ink;
    };
    [[nodiscard]] static StampLook stampLook(bool approve, bool dark);
    [[nodiscard]] static QColor cardSurface(bool dark);

    void setCards(const SwipeCard *top, const SwipeCard *behind);
    // Starts a release from the current offset: a flight out towards `to` or a spring back.
    void startRelease(QPointF to, bool flinging);
    [[nodiscard]] bool isReleasing() const { return _release.has_value(); }
    [[nodiscard]] QPointF dragOffset() const { return _offset; }
    [[nodiscard]] qreal grabSign() const { return _grabSign; }
    [[nodiscard]] qreal cardOpacity() const { return _opacity; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    [[nodiscard]] QRectF cardBox() const;
    void paintCard(QPainter &painter, const SwipeCard &card, bool top, qreal dx);
    void tick();

    bool _dark;
    Callbacks _callbacks;
    std::optional<SwipeCard> _top;
    std::optional<SwipeCard> _behind;
    QPointF _offset;
    qreal _grabSign = 1;
    qreal _opacity = 1;
    bool _dragging = false;
    QPointF _pressedAt;
    QList<QPair<qint64, QPointF>> _samples;
    std::optional<SwipePhysics::Release> _release;
    qint64 _releaseStart = 0;
    Motion::Timer _frames;
};
