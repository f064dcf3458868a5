#pragma once

#include <QWidget>
#include <functional>

#include "ui/motion.h"

class QLabel;
class PillButton;

// Covers the roadmap while a step's content is prepared: a spinner, the message, the seconds
// waited and "Cancel". From 45 seconds the message admits the long wait; at 90 seconds the
// overlay cancels by itself, once. It takes every tap and key while shown.
class LessonLoadingOverlay final : public QWidget {
    Q_OBJECT
public:
    explicit LessonLoadingOverlay(std::function<void()> onCancel, QWidget *parent = nullptr);

    [[nodiscard]] int elapsedSeconds() const { return _elapsedSeconds; }
    [[nodiscard]] QString message() const;
    [[nodiscard]] QString counterText() const;
    [[nodiscard]] PillButton *cancelButton() const { return _cancel; }

    [[nodiscard]] static QString messageFor(int elapsedSeconds);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void tick();
    void cancel();

    std::function<void()> _onCancel;
    int _elapsedSeconds = 0;
    bool _autoCancelled = false;
    QLabel *_message;
    QLabel *_counter;
    PillButton *_cancel;
    Motion::Timer _timer;
};
