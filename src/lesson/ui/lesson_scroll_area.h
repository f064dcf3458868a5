#pragma once

#include <QScrollArea>

// A frameless vertical scroll area that lets the lesson's background show through: neither the
// area, its viewport nor the content paints a background of its own.
[[nodiscard]] QScrollArea *makeLessonScrollArea(QWidget *content);
