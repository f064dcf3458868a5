#pragma once

#include <QColor>
#include <QLabel>
#include <chrono>

class Tween;

// A one-line label whose text and colour change by a cross-fade: the words it showed fade out
// in their colour while the new ones fade in, in place. The first text and a text that does not
// change start nothing.
class CrossFadeLabel final : public QLabel {
public:
    explicit CrossFadeLabel(std::chrono::milliseconds fade, QWidget *parent = nullptr);

    // Shows text in colour; fades when either differs from what is shown.
    void showText(const QString &text, const QColor &colour);
    [[nodiscard]] QColor colour() const { return _colour; }

    // 1 when the shown text is not fading in.
    [[nodiscard]] qreal incomingOpacity() const;
    // The replaced text's opacity; 0 when none is fading out.
    [[nodiscard]] qreal outgoingOpacity() const;
    [[nodiscard]] QString outgoingText() const { return _oldText; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintWords(QPainter &painter, const QString &text, const QColor &colour, qreal opacity);

    std::chrono::milliseconds _fade;
    Tween *_tween;
    QColor _colour;
    QString _oldText;
    QColor _oldColour;
    bool _started = false;
};
