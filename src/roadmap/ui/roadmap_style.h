#pragma once

#include <QColor>
#include <chrono>

#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"

// The roadmap screen's own colours, sizes and durations. Colours that carry a step's state
// are the same in both themes; surfaces follow the theme through the functions below.
namespace RoadmapStyle {

using std::chrono::milliseconds;

// State colours.
inline const QColor kCompletedGreen{0x10, 0xB9, 0x81};
inline const QColor kCompletedGreenLight{0x34, 0xD3, 0x99};
inline const QColor kCurrentIndigo{0x4F, 0x46, 0xE5};
inline const QColor kCurrentBlue{0x3B, 0x82, 0xF6};
inline const QColor kMainGradientStart{0x81, 0x8C, 0xF8};
inline const QColor kSatelliteGradientStart{0x60, 0xA5, 0xFA};
inline const QColor kViolet{0x8B, 0x5C, 0xF6};
inline const QColor kAmber{0xF5, 0x9E, 0x0B};
inline const QColor kRailTeal{0x15, 0xB3, 0xC3};
inline const QColor kTrackTeal{0x5E, 0xEA, 0xD4};
inline const QColor kActionStart{0x63, 0x66, 0xF1};
inline const QColor kActionEnd{0x22, 0xD3, 0xEE};
inline const QColor kDotCyan{0x22, 0xD3, 0xEE};
inline const QColor kDarkSlate{0x0F, 0x17, 0x2A};
inline const QColor kLightGlass{0xF7, 0xF8, 0xFE};
inline const QColor kDanger{0xEF, 0x44, 0x44};
inline const QColor kUpdatingGreen{0x16, 0xA3, 0x4A};
inline const QColor kHeroStart{0x22, 0xB8, 0xCF};
inline const QColor kHeroEnd{0x34, 0xD3, 0x99};
inline const QColor kHeroPaleStart{0xCF, 0xF6, 0xFC};
inline const QColor kHeroPaleEnd{0xD5, 0xF7, 0xE6};
inline constexpr qreal kHeroDarkAlpha = 0.16;
inline const QColor kHeroInk{0x0F, 0x2A, 0x3D, 0xD8};
inline const QColor kHeroPillFill{0x0E, 0x74, 0x90};
inline const QColor kTitleOnDarkStart{0xA5, 0xB4, 0xFC};
inline const QColor kTitleOnDarkEnd{0xC4, 0xB5, 0xFD};
inline const QColor kTitleDarkStart{0xFD, 0xE0, 0x47};
inline const QColor kTitleDarkEnd{0xF5, 0x9E, 0x0B};
inline const QColor kTitleLightStart{0x4F, 0x46, 0xE5};
inline const QColor kTitleLightEnd{0x8B, 0x5C, 0xF6};
inline const QColor kMutedGrey{0x94, 0xA3, 0xB8};

inline constexpr qreal kGlassFillDarkAlpha = 0.15;
inline constexpr qreal kGlassFillLightAlpha = 0.62;
inline constexpr qreal kLockedOpacity = 0.70;
inline constexpr qreal kLockedSatelliteOpacity = 0.50;
inline constexpr qreal kLockedOverviewSatelliteOpacity = 0.55;
inline constexpr qreal kPlaceholderOpacity = 0.85;

// Timeline.
inline constexpr int kColumnMaxWidth = 1280;
inline constexpr int kColumnMargin = 20;
inline constexpr int kBottomRoom = 120;
inline constexpr int kCardRadius = 24;
inline constexpr int kCardPadding = 20;
inline constexpr int kCardShadowDrop = 6;
inline constexpr int kStepEmojiSize = 30;
inline constexpr int kBadgeSize = 32;
inline constexpr int kBadgeIconSize = 20;
inline constexpr int kConnectorWidth = 4;
inline constexpr int kConnectorHeight = 24;
inline constexpr int kConnectorLeft = 36;
inline constexpr int kPlaceholderSpinner = 22;
inline constexpr int kHeaderBlur = 10;
inline constexpr int kHeaderRadius = 20;
inline constexpr int kHeaderTitleSize = 26;
inline constexpr int kFailureTextLimit = 180;

// Overview.
inline constexpr int kHeroRadius = 28;
inline constexpr int kHeroTitleSize = 34;
inline constexpr int kHeroDescriptionWidth = 720;
inline constexpr int kSectionTitleSize = 22;
inline constexpr int kFocusedTitleSize = 21;
inline constexpr int kMiniTitleSize = 15;
inline constexpr int kFocusedCardPadding = 28;
inline constexpr int kTrackHeight = 7;
inline constexpr int kTrackGap = 4;
inline constexpr int kThumbSize = 16;
inline constexpr qreal kThumbStroke = 2.5;
inline constexpr int kContextTile = 40;
inline constexpr int kSatelliteBadgeSize = 28;

// The rail.
inline constexpr int kRailColumn = 42;
inline constexpr qreal kRailX = 21;
inline constexpr qreal kRailWidth = 2;
inline constexpr qreal kRailGap = 13;
inline constexpr qreal kRailDash = 5;
inline constexpr qreal kRailDashGap = 6;
inline constexpr int kFocalNodeCentre = 35;
inline constexpr int kFocalNodeTop = 22;
inline constexpr int kDoneDot = 20;
inline constexpr int kLockedDot = 15;
inline constexpr qreal kLockedDotStroke = 2;
inline constexpr int kPulsingDotLarge = 26;
inline constexpr int kPulsingDotSmall = 18;
inline constexpr int kPulsingHaloExtra = 12;
inline constexpr qreal kPulsingHaloGrowth = 1.1;
inline constexpr qreal kPulsingHaloOpacity = 0.5;
inline constexpr qreal kPulsingRim = 3;
inline constexpr int kGeneratingSpinner = 16;
inline constexpr milliseconds kPulse{2600};
// Over one pulse the halo's edge moves about 20 px and its opacity falls by half: at a frame
// every 80 ms a frame moves it two thirds of a pixel and its opacity 1.5 %, below what the
// eye sees as a step in a soft glow. Each frame wakes the process, which on a virtual machine
// costs a tenth of a millisecond or more whatever it paints: at rest the pulse is most of
// what the screen spends, a fifth of a frame per display refresh.
inline constexpr milliseconds kPulseFrame{80};

// The dashed outline of the collapse row.
inline constexpr qreal kDashedRadius = 14;
inline constexpr qreal kDashedDash = 5;
inline constexpr qreal kDashedGap = 4;
inline constexpr qreal kDashedStroke = 1.5;

// Bottom bar.
inline constexpr int kBottomBarHeight = 64;
inline constexpr int kBottomBarRadius = 24;
inline constexpr int kBottomBarInset = 20;
inline constexpr int kBottomBarIcon = 24;

// Loading view and overlay.
inline constexpr int kLoadingCardWidth = 360;
inline constexpr int kLoadingTextHeight = 60;
inline constexpr int kMessageSize = 18;
inline constexpr milliseconds kMessageFade{3000};
inline constexpr milliseconds kMessagePause{1000};
inline constexpr qreal kOverlayDim = 0.60;
inline constexpr qreal kOverlayCardSlateAlpha = 0.88;
inline constexpr int kOverlayCardWidth = 340;
inline constexpr int kOverlayMargin = 24;
inline constexpr int kCounterSize = 13;
inline constexpr milliseconds kOverlayTick{1000};
inline constexpr int kLongWaitSeconds = 45;
inline constexpr int kAutoCancelSeconds = 90;

// Probe view.
inline constexpr int kProbeWidth = 520;

// The one-time scroll to the current step.
inline constexpr milliseconds kScrollToCurrent{500};
inline constexpr qreal kScrollAlignment = 0.3;
// How close to the end a scroll asks for a further step.
inline constexpr int kGrowthScrollDistance = 500;
// The window widths of the artwork background.
inline constexpr int kArtworkMinWidth = 768;

// The glass fill of the page's cards.
[[nodiscard]] inline QColor glassFill(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, kGlassFillDarkAlpha)
                : withOpacity(kLightGlass, kGlassFillLightAlpha);
}
[[nodiscard]] inline QColor glassBorder(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.14) : withOpacity(Tokens::kWhite, 0.85);
}
[[nodiscard]] inline QColor textStrong(bool dark) {
    return dark ? Tokens::kWhite : QColor(0x1B, 0x22, 0x38);
}
[[nodiscard]] inline QColor textBody(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.74) : QColor(0x47, 0x52, 0x6E);
}
[[nodiscard]] inline QColor textFaint(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.5) : QColor(0x8A, 0x94, 0xAD);
}

}  // namespace RoadmapStyle
