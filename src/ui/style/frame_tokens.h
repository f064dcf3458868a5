#pragma once

#include <QColor>
#include <chrono>

// Sizes, durations and colours of the application frame: shell, sidebar, header, menus, side
// menu, footer, language switching and coach tours.
namespace FrameTokens {

using std::chrono::milliseconds;

namespace Sidebar {
inline constexpr int kExpandedWidth = 248;
inline constexpr int kCollapsedWidth = 76;
inline constexpr int kItemHeight = 44;
inline constexpr qreal kItemRadius = 12;
inline constexpr int kIconSize = 22;
inline constexpr int kLogoSize = 34;
inline constexpr int kToggleSize = 32;
inline constexpr int kPadding = 14;
inline constexpr qreal kBorderWidth = 1;
inline constexpr milliseconds kResize{240};
inline constexpr milliseconds kItemColor{200};
inline const QColor kLightTop{0xFF, 0xFF, 0xFF, 0xE6};
inline const QColor kLightBottom{0xF1, 0xEF, 0xFE, 0xE6};
inline const QColor kDarkTop{0x12, 0x22, 0x2C};
inline const QColor kDarkBottom{0x0A, 0x16, 0x1E};
}  // namespace Sidebar

namespace Header {
inline constexpr int kHeight = 64;
inline constexpr int kMaxContentWidth = 1280;
inline constexpr int kHorizontalPadding = 20;
inline constexpr int kLogoSize = 32;
inline constexpr int kPillHeight = 36;
inline constexpr int kIconButtonSize = 40;
inline constexpr int kFlagSize = 20;
inline constexpr qreal kDividerWidth = 1;
}  // namespace Header

namespace Menu {
inline constexpr int kMinWidth = 220;
inline constexpr int kItemHeight = 44;
inline constexpr qreal kRadius = 14;
inline constexpr int kGap = 6;
inline constexpr milliseconds kFade{150};
}  // namespace Menu

namespace Drawer {
inline constexpr int kWidth = 320;
inline constexpr qreal kScrimOpacity = 0.54;
inline constexpr milliseconds kSlide{250};
}  // namespace Drawer

namespace Sheet {
inline constexpr int kMaxWidth = 560;
inline constexpr qreal kRadius = 28;
inline constexpr int kHandleWidth = 40;
inline constexpr int kHandleHeight = 4;
inline constexpr int kFlagWidth = 72;
inline constexpr int kFlagHeight = 48;
inline constexpr milliseconds kSlide{250};
}  // namespace Sheet

namespace SwitchOverlay {
inline constexpr milliseconds kFade{260};
inline constexpr milliseconds kPulse{1400};
inline constexpr qreal kPulseScale = 0.04;
inline constexpr int kFlagWidth = 84;
inline constexpr int kFlagHeight = 56;
inline constexpr int kFlagCardPadding = 14;
inline constexpr qreal kBackdropTintOpacity = 0.55;
inline constexpr int kBackdropBlurScale = 12;  // the page is scaled down this many times
inline constexpr int kMaxTextWidth = 420;
}  // namespace SwitchOverlay

namespace Coach {
inline const QColor kDim{0, 0, 0, 153};  // black at 60 %
inline constexpr qreal kFocusPadding = 8;
inline constexpr int kCardSideMargin = 16;
inline constexpr int kCardGap = 12;
inline constexpr qreal kPulseSpread = 6;
inline constexpr milliseconds kHighlightIn{750};
inline constexpr milliseconds kHighlightOut{750};
inline constexpr milliseconds kPulse{1500};
// Over one pulse the ring's pen widens by 6 px and back: at a frame every 75 ms a frame moves
// its edge at most half a pixel, below what the eye sees as a step, at a fifth of the cost of
// a frame per display refresh (each frame wakes the process, the dearest part of it at rest).
// A pulse is a whole number of frames, so every pulse shows the same steps of it.
inline constexpr milliseconds kPulseFrame{75};
static_assert(kPulse % kPulseFrame == milliseconds{0});
}  // namespace Coach

namespace SideMenu {
inline constexpr int kTileHeight = 48;
inline constexpr int kPadding = 16;
inline constexpr int kFlagWidth = 32;
inline constexpr int kFlagHeight = 22;
inline constexpr int kAddCircle = 28;
}  // namespace SideMenu

namespace Footer {
inline const QColor kBackground{0x0B, 0x12, 0x20};
inline const QColor kText{0xCB, 0xD5, 0xE1};
inline const QColor kMuted{0x8A, 0x96, 0xAD};
inline const QColor kDivider{0xFF, 0xFF, 0xFF, 0x1F};
inline constexpr int kVerticalPadding = 48;
inline constexpr int kSocialIconSize = 36;
}  // namespace Footer

}  // namespace FrameTokens
