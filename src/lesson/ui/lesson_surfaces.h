#pragma once

#include <QScrollArea>
#include <QString>

class QLabel;
class QVBoxLayout;

class RoundedFrame;

// A frameless vertical scroll area that lets the lesson's background show through: neither the
// area, its viewport nor the content paints a background of its own.
[[nodiscard]] QScrollArea *makeLessonScrollArea(QWidget *content);

// After the next frame, scrolls the nearest lesson scroll area so that row shows with room to
// spare, moving there over 220 ms; nothing when either has gone or the row is hidden.
void revealSoon(QScrollArea *scroll, QWidget *row);

// The frosted card the lesson's panels sit on (corner radius 24).
[[nodiscard]] RoundedFrame *makeLessonCard(bool dark);

// A step's wait laid into box: the lesson's spinner `top` pixels down over a centred line of
// text (pixelSize, weight); what else the wait offers goes into the returned column.
struct LessonWait {
    QVBoxLayout *column = nullptr;
    QLabel *text = nullptr;
};
LessonWait makeLessonWait(QWidget *box, const QString &text, int pixelSize, int weight, int top,
                          bool dark);
