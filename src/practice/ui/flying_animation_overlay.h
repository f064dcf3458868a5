#pragma once

#include <QList>
#include <QPointF>
#include <QWidget>
#include <chrono>
#include <functional>

#include "ui/icons.h"

class Tween;

// One flying icon.
struct FlyingItem {
    QPointF start;
    QPointF end;
    Icon icon = Icon::star;
    QColor color;
    std::chrono::milliseconds delay{0};
};

// Icons that fly from one control to another above the whole window; it lets every click
// through and removes itself when the flight is over.
class FlyingAnimationOverlay final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kItemDelay{100};
    static constexpr std::chrono::milliseconds kFlight{800};

    // Flies `count` icons from the centre of `from` to the centre of `to` and runs `done` when
    // the flight is over; at once when either control is not on screen.
    static void show(QWidget *context, int count, QWidget *from, QWidget *to, Icon icon,
                     std::function<void()> done);

    [[nodiscard]] const QList<FlyingItem> &items() const { return _items; }
    // The overlays flying on widget's window.
    [[nodiscard]] static QList<FlyingAnimationOverlay *> flyingOn(const QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FlyingAnimationOverlay(QWidget *window, QList<FlyingItem> items, std::function<void()> done);
    void end();

    QList<FlyingItem> _items;
    std::function<void()> _done;
    Tween *_progress;
    std::chrono::milliseconds _total;
};
