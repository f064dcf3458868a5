#pragma once

#include <QColor>
#include <QMargins>
#include <QString>

#include "ui/icons.h"

class GlassContainer;
class QLabel;
class QWidget;

// What the review screens (the deck, the flashcards page, the drill) draw their text, icons
// and frosted cards with.
namespace StudyStyle {

[[nodiscard]] QColor ink(bool dark);
[[nodiscard]] QColor muted(bool dark);
// A wrapping label in that size, weight and colour.
[[nodiscard]] QLabel *label(const QString &text, int pixelSize, int weight, const QColor &colour,
                            bool italic = false);
// An icon of that size as a label.
[[nodiscard]] QLabel *icon(Icon icon, const QColor &colour, int size);
// A frosted card around `inside`, its light fill at that opacity.
[[nodiscard]] GlassContainer *frostedCard(QWidget *inside, QMargins padding, bool dark,
                                          qreal lightOpacity);

}  // namespace StudyStyle
