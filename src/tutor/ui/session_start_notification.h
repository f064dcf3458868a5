#pragma once

#include <QString>
#include <QWidget>

class Tween;

// The card that drops in from above at the start of a session and leaves again: it fills the
// screen it is placed on (letting pointer events through) and shows a teal frosted card 400 px
// below the top while shown or moving.
class SessionStartNotification final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardTop = 400;

    explicit SessionStartNotification(QWidget *parent = nullptr);

    void setMessage(const QString &message);
    [[nodiscard]] const QString &message() const { return _message; }
    // Runs in when it becomes true and out when it becomes false, from where it stands.
    void setShowing(bool showing);
    [[nodiscard]] bool isShowing() const { return _showing; }
    // 0 (out of sight) to 1 (in place).
    [[nodiscard]] qreal progress() const;
    [[nodiscard]] bool isAnimating() const;
    // Where the card stands now, in the view; empty while nothing shows.
    [[nodiscard]] QRectF cardRect() const;
    [[nodiscard]] qreal cardOpacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QSizeF cardSize() const;
    void repaintCard();

    QString _message;
    bool _showing = false;
    Tween *_progress = nullptr;
    QRect _lastPainted;
};
