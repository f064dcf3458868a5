#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>

class QGraphicsOpacityEffect;
class Tween;

// A slot that shows one view at a time. A new view fades in while a picture of the one it
// replaces fades out over it, and whenever the shown view's height changes (a new view, or
// the view growing in place) the slot moves from its old height to the new one, clipping the
// view meanwhile. A change of width takes effect at once.
class CrossFadeArea final : public QWidget {
public:
    CrossFadeArea(std::chrono::milliseconds fade, std::chrono::milliseconds resize,
                  int minimumHeight, QWidget *parent = nullptr);

    // Shows `view`, which the slot then owns; the view shown before goes. Fades only when
    // asked and something was on show.
    void setView(QWidget *view, bool fade);
    [[nodiscard]] QWidget *view() const { return _view; }

    // 1 when the shown view is not fading in.
    [[nodiscard]] qreal incomingOpacity() const;
    // The picture of the replaced view; 0 when none is fading out.
    [[nodiscard]] qreal outgoingOpacity() const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Snapshot;

    [[nodiscard]] int naturalHeight(int width) const;
    void followHeight();
    void placeView();
    void endFade();

    std::chrono::milliseconds _fadeDuration;
    std::chrono::milliseconds _resizeDuration;
    int _minimumHeight;
    QPointer<QWidget> _view;
    QPointer<QGraphicsOpacityEffect> _effect;
    Snapshot *_snapshot;
    Tween *_fade;
    Tween *_resize;
    int _fromHeight = 0;
    int _targetHeight = -1;
};
