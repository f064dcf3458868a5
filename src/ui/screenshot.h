#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QWidget;

// Offscreen rendering of a view for galleries, screenshots and visual checks.
namespace Screenshot {

// Shows widget at size (a height of 0 takes the height the layout asks for at that width), lets
// layout and pending events settle, and grabs it.
[[nodiscard]] QImage render(QWidget *widget, QSize size);
// Renders and writes a PNG; false when the file cannot be written.
bool save(QWidget *widget, QSize size, const QString &path);

}  // namespace Screenshot
