#pragma once

#include <QScrollArea>

class RoundedFrame;

// A frameless vertical scroll area that lets the lesson's background show through: neither the
// area, its viewport nor the content paints a background of its own.
[[nodiscard]] QScrollArea *makeLessonScrollArea(QWidget *content);

// The frosted card the lesson's panels sit on (corner radius 24).
[[nodiscard]] RoundedFrame *makeLessonCard(bool dark);
