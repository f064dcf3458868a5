/*
 * Holds the fixed tables of icons, colours and motions and draws a banner look from them. next()
 * picks one index per table and remembers all three for the following call, so each table avoids
 * its own last entry independently.
 */
#include "roadmap/celebration/celebration_praise_decoration.h"

namespace CelebrationPraiseTables {

// Repeats are judged by position, not by code point: the first two entries share 0xF005 and differ
// in style, so one may follow the other.
const QList<IconGlyph> &icons() {
    static const QList<IconGlyph> table = {
        {0xF005, IconGlyphStyle::solid},   {0xF005, IconGlyphStyle::regular},
        {0xF164, IconGlyphStyle::regular}, {0xF004, IconGlyphStyle::solid},
        {0xF06D, IconGlyphStyle::solid},   {0xF0E7, IconGlyphStyle::solid},
        {0xF580, IconGlyphStyle::solid},   {0xF5A2, IconGlyphStyle::solid},
        {0xF559, IconGlyphStyle::solid},   {0xF521, IconGlyphStyle::solid},
    };
    return table;
}

const QList<QColor> &colors() {
    static const QList<QColor> table = {
        QColor(0xF5, 0x9E, 0x0B), QColor(0x10, 0xB9, 0x81), QColor(0xFF, 0x6B, 0x6B),
        QColor(0x06, 0xB6, 0xD4), QColor(0x8B, 0x5C, 0xF6), QColor(0xA7, 0x8B, 0xFA),
        QColor(0x4F, 0x46, 0xE5), QColor(0x6C, 0x5C, 0xE7),
    };
    return table;
}

const QList<CelebrationPraiseAnimation> &animations() {
    static const QList<CelebrationPraiseAnimation> table = {
        CelebrationPraiseAnimation::scaleSlideUp,
        CelebrationPraiseAnimation::confettiBurst,
        CelebrationPraiseAnimation::sideSwing,
    };
    return table;
}

}  // namespace CelebrationPraiseTables

int CelebrationPraiseDecorationPicker::pickDifferent(RandomSource &random, int count,
                                                     std::optional<int> previous) {
    if (count <= 1) return 0;
    if (!previous) return static_cast<int>(random.nextInt(static_cast<std::uint32_t>(count)));
    // Draws from one value fewer and counts on from the index after the previous one, wrapping
    // round. With count 3 and previous 2, offset 0 gives 3 % 3 = 0 and offset 1 gives 4 % 3 = 1;
    // returning 2 would need offset 2, which is out of range.
    const auto offset = static_cast<int>(random.nextInt(static_cast<std::uint32_t>(count - 1)));
    return (*previous + 1 + offset) % count;
}

CelebrationPraiseDecoration CelebrationPraiseDecorationPicker::next() {
    using namespace CelebrationPraiseTables;
    const int icon = pickDifferent(_random, static_cast<int>(icons().size()), _lastIcon);
    const int color = pickDifferent(_random, static_cast<int>(colors().size()), _lastColor);
    const int animation =
        pickDifferent(_random, static_cast<int>(animations().size()), _lastAnimation);
    _lastIcon = icon;
    _lastColor = color;
    _lastAnimation = animation;
    return {icons().at(icon), colors().at(color), animations().at(animation)};
}
