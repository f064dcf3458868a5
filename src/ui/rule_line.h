#pragma once

#include <QColor>

class QWidget;

// A one-pixel line across its layout's width, filled from its own palette: a plain widget
// rather than a style sheet, which each line would parse and restyle itself with.
[[nodiscard]] QWidget *makeRuleLine(const QColor &color);
