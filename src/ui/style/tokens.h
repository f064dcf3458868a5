#pragma once

#include <QColor>
#include <QMargins>
#include <chrono>

// Named colours, sizes and durations of the frame and the shared views; painting code uses
// these, never literals. Theme-dependent colours live in VamuColors and AppTheme.
namespace Tokens {

using std::chrono::milliseconds;

// Splash (shown before the theme is known).
inline const QColor kSplashBackgroundDark{0x0F, 0x17, 0x2A};
inline const QColor kSplashBackgroundLight{0xF8, 0xFA, 0xFC};
inline constexpr int kSplashRingSize = 28;
inline constexpr qreal kSplashRingStroke = 3.0;

// Brand and status colours that carry a meaning in both themes.
inline const QColor kBrandIndigo{0x4F, 0x46, 0xE5};
inline const QColor kBrandTint{0xC7, 0xD2, 0xFE};
inline const QColor kViolet{0x8B, 0x5C, 0xF6};
inline const QColor kSuccessGreen{0x10, 0xB9, 0x81};
inline const QColor kWarningAmber{0xF5, 0x9E, 0x0B};
inline const QColor kWarningOrange{0xF9, 0x73, 0x16};
inline const QColor kDangerRed{0xEF, 0x44, 0x44};
inline const QColor kSkyBlue{0x0E, 0xA5, 0xE9};
inline const QColor kCyan{0x06, 0xB6, 0xD4};
inline const QColor kWhite{0xFF, 0xFF, 0xFF};
inline const QColor kBlack{0x00, 0x00, 0x00};
inline const QColor kPlaceholderGrey{0xE2, 0xE8, 0xF0};
inline const QColor kPlaceholderText{0x64, 0x74, 0x8B};
// The coach card is the same nearly opaque white in both themes, with dark text.
inline const QColor kCoachCardFill{0xFF, 0xFF, 0xFF, 0xF2};
inline const QColor kCoachCardText{0x1B, 0x22, 0x38};

// Corner radii.
namespace Radius {
inline constexpr qreal kSmall = 8;
inline constexpr qreal kMedium = 12;
inline constexpr qreal kButton = 16;
inline constexpr qreal kLarge = 20;
inline constexpr qreal kCard = 24;
inline constexpr qreal kPill = 999;
}  // namespace Radius

// Spacing steps.
namespace Space {
inline constexpr int kXxs = 2;
inline constexpr int kXs = 4;
inline constexpr int kS = 8;
inline constexpr int kM = 12;
inline constexpr int kL = 16;
inline constexpr int kXl = 24;
inline constexpr int kXxl = 32;
inline constexpr int kXxxl = 48;
}  // namespace Space

// Durations; every animation passes them through Motion::duration.
namespace Duration {
inline constexpr milliseconds kThemeChange{200};
inline constexpr milliseconds kColorChange{200};
inline constexpr milliseconds kSidebar{240};
inline constexpr milliseconds kCrossFade{300};
inline constexpr milliseconds kSnackBarShow{250};
inline constexpr milliseconds kSnackBarStay{4000};
inline constexpr milliseconds kOrbBreath{2400};
inline constexpr milliseconds kSpinnerTurn{2000};
inline constexpr milliseconds kMeterWave{1100};
inline constexpr milliseconds kPlainRingTurn{1000};
inline constexpr milliseconds kFrame{16};
}  // namespace Duration

// Window widths, in logical pixels, at which the frame changes its layout.
namespace Breakpoint {
inline constexpr int kDesktopFrame = 900;
inline constexpr int kWideContent = 1280;
inline constexpr int kHeaderNavigation = 1200;
inline constexpr int kSideMenuAccountRows = 850;
inline constexpr int kFooterColumns = 768;
inline constexpr int kCompact = 600;
}  // namespace Breakpoint

// Content widths.
namespace Width {
inline constexpr int kContent = 1280;
inline constexpr int kWideContent = 1440;
inline constexpr int kStateCard = 400;
inline constexpr int kPlaceholderButton = 280;
inline constexpr int kCoachCard = 600;
}  // namespace Width

// The shared views.
namespace Glass {
inline constexpr qreal kBorderWidth = 1.2;
inline constexpr qreal kDefaultFillAlpha = 0.40;
inline constexpr qreal kDefaultBorderAlpha = 0.55;
inline const QColor kDefaultShadow{0, 0, 0, 20};  // black at 8 %
inline constexpr qreal kDefaultShadowOffsetY = 10;
inline constexpr qreal kDefaultShadowBlur = 20;
}  // namespace Glass

namespace Spinner {
inline constexpr int kLoadingViewSize = 56;
inline constexpr int kRoadmapSize = 64;
inline constexpr int kPlainSize = 36;
inline constexpr qreal kPlainStroke = 4.0;
}  // namespace Spinner

namespace Orb {
inline constexpr qreal kBreathScale = 1.06;
}  // namespace Orb

namespace Meter {
inline constexpr qreal kGap = 4;
}  // namespace Meter

namespace Dashed {
inline constexpr qreal kStroke = 2;
inline constexpr qreal kDash = 5;
inline constexpr qreal kGap = 3;
inline constexpr qreal kRadius = 12;
}  // namespace Dashed

namespace Download {
inline constexpr int kIconSize = 20;
inline constexpr int kButtonSize = 36;
inline constexpr qreal kRingStroke = 2.5;
}  // namespace Download

namespace Artwork {
inline constexpr qreal kHeightFraction = 0.62;
inline constexpr qreal kOpaqueUntil = 0.55;
// Daylight artwork is dimmed under the dark theme so light text stays readable over it.
inline constexpr qreal kDarkThemeOpacity = 0.28;
}  // namespace Artwork

namespace Button {
inline constexpr int kPaddingHorizontal = 24;
inline constexpr int kPaddingVertical = 12;
inline constexpr int kMinHeight = 44;
}  // namespace Button

// Kept for the splash and start-up views.
inline constexpr int kSpinnerSize = Spinner::kPlainSize;
inline constexpr qreal kSpinnerStroke = Spinner::kPlainStroke;
inline constexpr milliseconds kSpinnerTurn = Duration::kPlainRingTurn;

inline constexpr qreal kPlaceholderTitleScale = 1.8;

// The account screens and the onboarding flows.
namespace Account {
inline constexpr int kCardMaxWidth = 450;
inline constexpr int kCardMinWidth = 300;
inline constexpr int kFooterTextMaxWidth = 180;
inline constexpr int kResetCardMaxWidth = 400;
inline constexpr qreal kResetCardOpacity = 0.88;
inline constexpr int kHeroShares = 6;
inline constexpr int kFormShares = 4;
inline constexpr int kVerifyBreakpoint = 800;
inline constexpr int kVerifyWideSideMargin = 84;
inline constexpr int kVerifyNarrowSideMargin = 32;
inline constexpr int kButtonHeight = 56;
inline constexpr int kResetButtonHeight = 50;
inline constexpr int kLogoHeightWide = 48;
inline constexpr int kLogoHeightNarrow = 40;
inline constexpr int kProviderIconSize = 22;
inline constexpr int kFieldRadius = 12;
inline const QColor kErrorBoxFill{0xFE, 0xE2, 0xE2};
inline const QColor kErrorBoxText{0xB9, 0x1C, 0x1C};
inline const QColor kInfoBoxFill{0xD1, 0xFA, 0xE5};
inline const QColor kInfoBoxText{0x04, 0x78, 0x57};
inline const QColor kHeroShadeTop{0, 0, 0, 20};
inline const QColor kHeroShadeBottom{0, 0, 0, 90};
inline const QColor kResetShadeTop{0x0F, 0x17, 0x2A, 60};
inline const QColor kResetShadeBottom{0x0F, 0x17, 0x2A, 200};
}  // namespace Account

namespace Onboarding {
inline constexpr int kWelcomePickWidth = 928;
inline constexpr int kWelcomeNarrowWidth = 520;
inline constexpr int kAddLanguageWidth = 520;
inline constexpr int kWelcomeOrbSize = 96;
inline constexpr int kAddLanguageOrbSize = 88;
inline constexpr int kFlowPillWidth = 150;
inline constexpr int kFlowPillHeight = 110;
inline constexpr int kFlagWidth = 44;
inline constexpr int kFlagHeight = 32;
inline constexpr int kCefrPillWidth = 64;
inline constexpr int kCefrPillWideWidth = 132;
inline constexpr int kCefrPillHeight = 64;
inline constexpr int kMotivationPillWidth = 220;
inline constexpr int kMotivationPillHeight = 76;
inline constexpr int kCheckBadgeSize = 22;
inline constexpr int kHoverLift = 3;
inline constexpr qreal kPressScale = 0.98;
inline constexpr qreal kDimmedOpacity = 0.25;
inline constexpr qreal kIdleBuildOpacity = 0.55;
inline constexpr int kShakeAmplitude = 6;
inline constexpr milliseconds kHelloMoment{1500};
inline constexpr milliseconds kPress{150};
inline constexpr milliseconds kBadge{220};
inline constexpr milliseconds kDim{300};
inline constexpr milliseconds kShake{360};
inline constexpr milliseconds kCefrWidth{200};
inline constexpr milliseconds kProfessionResize{240};
inline constexpr milliseconds kWelcomeHeaderFade{400};
inline constexpr milliseconds kAddLanguageHeaderFade{350};
}  // namespace Onboarding

}  // namespace Tokens
