#pragma once

#include <QColor>
#include <QMargins>
#include <chrono>

// The landing page's colours, sizes and durations.
namespace HomeTokens {

using std::chrono::milliseconds;

// The page behind the sections, by theme.
inline const QColor kPageDark{0x1E, 0x29, 0x3B};
inline const QColor kPageLight{0xFF, 0xFF, 0xFF};
// Every other band, a shade off the page.
inline const QColor kTintDark{0x17, 0x21, 0x32};
inline const QColor kTintLight{0xF8, 0xFA, 0xFC};
// The call to action's diagonal.
inline const QColor kCtaFrom{0x4F, 0x46, 0xE5};
inline const QColor kCtaTo{0xC0, 0x26, 0xD3};
inline const QColor kStar{0xF5, 0x9E, 0x0B};
// The picture card's shade, clear at the top and dark at the bottom.
inline const QColor kShadeBottom{0x0F, 0x17, 0x2A, 210};
inline const QColor kBeginnerFill{0xD1, 0xFA, 0xE5};
inline const QColor kBeginnerText{0x04, 0x78, 0x57};
inline const QColor kAdvancedFill{0xE0, 0xE7, 0xFF};
inline const QColor kAdvancedText{0x43, 0x38, 0xCA};

inline constexpr int kContentWidth = 1600;
inline constexpr int kHowItWorksWidth = 1200;
inline constexpr int kTextColumnWidth = 620;
inline constexpr int kHeroWideFrom = 1024;
inline constexpr int kPictureWidth = 512;
inline constexpr int kPictureHeight = 384;
inline constexpr int kPictureGap = 64;
inline constexpr int kLanguageCardHeight = 320;
inline constexpr qreal kLanguagePictureShare = 0.6;
inline constexpr int kLanguageGap = 24;
inline constexpr int kFeatureGap = 32;
inline constexpr int kIconTile = 56;
inline constexpr int kArrowWidth = 40;
inline constexpr int kPortrait = 56;
inline constexpr int kStepsRowFrom = 600;
inline const QMargins kBandPadding{24, 72, 24, 72};
inline const QMargins kCardPadding{24, 24, 24, 24};

inline constexpr milliseconds kCrossFade{800};
inline constexpr milliseconds kSectionScroll{800};
inline constexpr milliseconds kSectionRetry{250};
inline constexpr int kSectionRetries = 60;

}  // namespace HomeTokens
