#pragma once

#include <QWidget>

class Tween;

// The session's XP total in the top bar: a gold coin and "n XP" on a translucent pill. A new
// total slides up into place while the old one leaves upwards.
class XpCounter final : public QWidget {
    Q_OBJECT
public:
    explicit XpCounter(QWidget *parent = nullptr);

    // Animates only when the total differs from the one shown.
    void setTotalXp(qint64 totalXp);
    [[nodiscard]] qint64 totalXp() const { return _total; }
    [[nodiscard]] bool isAnimating() const;
    [[nodiscard]] QString text() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 _total = 0;
    qint64 _previous = 0;
    Tween *_swap = nullptr;
};
