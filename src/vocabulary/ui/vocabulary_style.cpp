/*
 * Turns a word category, a kind of grammar note or the theme flag into the colours and icons that
 * the widgets draw with. The functions keep no state and do not look up the theme themselves: the
 * caller passes `dark`, so a widget that has stored a colour must ask again once the theme
 * changes.
 */
#include "vocabulary/ui/vocabulary_style.h"

#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"

namespace VocabularyStyle {

CategoryLook lookOf(WordPresentation::PosCategory category) {
    using enum WordPresentation::PosCategory;
    // There is no `default`, so a compiler that checks switches can point out a new category
    // without a look. `other` leaves the switch for the neutral grey look below, as would a value
    // outside the enum.
    switch (category) {
        case verb:
            return {QColor(0xBF, 0xE3, 0xFF), QColor(0x1F, 0x6F, 0xB0), Icon::arrowForward};
        case noun:
            return {QColor(0xE2, 0xD6, 0xFF), QColor(0x6E, 0x47, 0xC9), Icon::favorite};
        case pronoun:
            return {QColor(0xCF, 0xE4, 0xFF), QColor(0x2C, 0x6F, 0xBF), Icon::person};
        case adjective:
            return {QColor(0xFF, 0xE7, 0xA8), QColor(0xB0, 0x7A, 0x1B), Icon::star};
        case adverb:
            return {QColor(0xFF, 0xD8, 0xB5), QColor(0xB7, 0x6A, 0x1F), Icon::bolt};
        case preposition:
            return {QColor(0xFF, 0xCD, 0xC9), QColor(0xC0, 0x46, 0x3E), Icon::arrowRightAlt};
        case article:
            return {QColor(0xFF, 0xE2, 0xB5), QColor(0xB0, 0x75, 0x15), Icon::bookmarkBorder};
        case conjunction:
            return {QColor(0xFF, 0xE0, 0xB8), QColor(0xB0, 0x70, 0x25), Icon::link};
        case interjection:
            return {QColor(0xCF, 0xEA, 0xD4), QColor(0x3D, 0x8C, 0x5C), Icon::panTool};
        case other:
            break;
    }
    return {QColor(0xE0, 0xE5, 0xEE), QColor(0x55, 0x62, 0x7A), Icon::menuBook};
}

Icon iconOf(WordPresentation::GrammarIcon icon) {
    using enum WordPresentation::GrammarIcon;
    // Built like `lookOf()`: `other` falls through to the general icon after the switch.
    switch (icon) {
        case gender:
            return Icon::group;
        case plural:
            return Icon::description;
        case superlative:
            return Icon::emojiEvents;
        case comparative:
            return Icon::trendingUp;
        case conjugation:
            return Icon::autorenew;
        case compound:
            return Icon::link;
        case other:
            break;
    }
    return Icon::autoAwesome;
}

QColor strongText(bool dark) { return dark ? Tokens::kWhite : QColor(0x1B, 0x22, 0x38); }
QColor bodyText(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.78) : QColor(0x47, 0x52, 0x6E);
}
// In the dark theme the text steps down by opacity, white at 1, 0.78 and 0.55, so it takes on some
// of what lies beneath. The light theme uses three opaque colours instead.
QColor mutedText(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.55) : QColor(0x64, 0x74, 0x8B);
}
QColor divider(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.12) : withOpacity(QColor(0x1B, 0x22, 0x38), 0.1);
}
// Translucent in both themes at 0.72, so 28 percent of the background shows through the card.
QColor cardFill(bool dark) {
    return dark ? withOpacity(QColor(0x1E, 0x29, 0x3B), 0.72) : withOpacity(Tokens::kWhite, 0.72);
}
QColor cardBorder(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.14) : withOpacity(QColor(0x94, 0xA3, 0xB8), 0.35);
}

}  // namespace VocabularyStyle
