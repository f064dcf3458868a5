#pragma once

#include <QWidget>

class QPainter;

// The tutor screen's background: a diagonal gradient of three blues, lighter at the top left,
// with two faint white circles over it.
class TutorBackground final : public QWidget {
    Q_OBJECT
public:
    explicit TutorBackground(QWidget *parent = nullptr);

    // The two circles alone, over a canvas of the given size.
    static void paintPattern(QPainter &painter, const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;
};
