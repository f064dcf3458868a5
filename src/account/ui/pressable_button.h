#pragma once

#include <QAbstractButton>

class Tween;

// The painted cards of the onboarding pickers: a click reports a pick, Enter and Space press
// it from the keyboard, a press shrinks it a little (the subclass reads pressValue() when it
// paints), hovering is known, and a checked state never flips by itself.
class PressableButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PressableButton(QWidget *parent = nullptr);
    [[nodiscard]] bool isHovered() const { return _hovered; }

protected:
    // 0 at rest, 1 fully pressed.
    [[nodiscard]] qreal pressValue() const;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void nextCheckState() override {}
    // Drops the press and the hover at once (a pill that stops taking the pointer).
    void resetPointer();

private:
    Tween *_press;
    bool _hovered = false;
};
