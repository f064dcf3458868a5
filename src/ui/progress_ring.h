#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// An indeterminate progress ring: a quarter arc turning once a second.
class ProgressRing final : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int diameter;
        qreal stroke;
        QColor color;
    };

    explicit ProgressRing(Look look, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] const Look &look() const { return _look; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Look _look;
    QTimer _frames;
    QElapsedTimer _clock;
};
