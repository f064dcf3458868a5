#pragma once

#include <QColor>

#include "ui/icons.h"
#include "vocabulary/word_presentation.h"

// The colours and icons of the vocabulary page, its word list and the word details.
namespace VocabularyStyle {

inline const QColor kCyan{0x06, 0xB6, 0xD4};
inline const QColor kLevelGreen{0x22, 0xC5, 0x5E};
inline const QColor kViolet{0xA7, 0x8B, 0xFA};
inline const QColor kIndigo{0x4F, 0x46, 0xE5};
inline const QColor kDarkScreen{0x0F, 0x17, 0x2A};

// The tint, icon colour and icon of a part of speech.
struct CategoryLook {
    QColor tint;
    QColor iconColor;
    Icon icon;
    bool operator==(const CategoryLook &) const = default;
};
[[nodiscard]] CategoryLook lookOf(WordPresentation::PosCategory category);
[[nodiscard]] Icon iconOf(WordPresentation::GrammarIcon icon);

// Text colours by theme.
[[nodiscard]] QColor strongText(bool dark);
[[nodiscard]] QColor bodyText(bool dark);
[[nodiscard]] QColor mutedText(bool dark);
[[nodiscard]] QColor divider(bool dark);
// The fill and border of the list's cards and the list pane.
[[nodiscard]] QColor cardFill(bool dark);
[[nodiscard]] QColor cardBorder(bool dark);

}  // namespace VocabularyStyle
