#pragma once

#include <QColor>
#include <QList>
#include <optional>

#include "core/random_source.h"

// How a praise banner moves in and out.
enum class CelebrationPraiseAnimation { scaleSlideUp, confettiBurst, sideSwing };

enum class IconGlyphStyle { solid, regular };

// A glyph of the packaged icon font, by code point and style.
struct IconGlyph {
    char32_t codePoint = 0;
    IconGlyphStyle style = IconGlyphStyle::solid;

    bool operator==(const IconGlyph &) const = default;
};

// The look of one praise banner.
struct CelebrationPraiseDecoration {
    IconGlyph icon;
    QColor color;
    CelebrationPraiseAnimation animation = CelebrationPraiseAnimation::scaleSlideUp;

    bool operator==(const CelebrationPraiseDecoration &) const = default;
};

namespace CelebrationPraiseTables {

// Star, outlined star, thumbs up, heart, fire, lightning bolt, grinning face, medal, award
// ribbon, crown.
[[nodiscard]] const QList<IconGlyph> &icons();
// Amber, emerald, coral, cyan, violet, light violet, indigo, purple.
[[nodiscard]] const QList<QColor> &colors();
[[nodiscard]] const QList<CelebrationPraiseAnimation> &animations();

}  // namespace CelebrationPraiseTables

// Picks banner looks at random so that consecutive banners always differ in icon, colour
// and motion.
class CelebrationPraiseDecorationPicker final {
public:
    // The random source must outlive the picker.
    explicit CelebrationPraiseDecorationPicker(RandomSource &random) : _random(random) {}

    [[nodiscard]] CelebrationPraiseDecoration next();

    // A uniform index in [0, count) other than `previous` (any index when there is none);
    // 0 when count is 1 or less.
    [[nodiscard]] static int pickDifferent(RandomSource &random, int count,
                                           std::optional<int> previous);

private:
    RandomSource &_random;
    std::optional<int> _lastIcon;
    std::optional<int> _lastColor;
    std::optional<int> _lastAnimation;
};
