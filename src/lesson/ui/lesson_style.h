/*
 * Gathers the lesson screen's visual constants, so that its widgets draw from one palette and one
 * set of measures. Colours that depend on the theme are functions of a dark flag that the caller
 * passes on each call; nothing here remembers the theme, so a widget has to ask again when it
 * changes. Durations are typed as milliseconds, and the plain sizes are in logical pixels.
 */
#pragma once

#include <QColor>
#include <chrono>

#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"

// The lesson screen's own colours, sizes and durations.
namespace LessonStyle {

using std::chrono::milliseconds;

// Page.
inline const QColor kDarkTop{0x0B, 0x12, 0x2B};
inline const QColor kDarkMiddle{0x16, 0x1D, 0x4A};
inline const QColor kDarkBottom{0x0E, 0x2A, 0x47};
// These widths come from the shared tokens, so changing a token moves the lesson's layout along
// with its other users.
inline constexpr int kWideLayoutWidth = Tokens::Breakpoint::kWideContent;
inline constexpr int kContentMaxWidth = Tokens::Width::kWideContent;
inline constexpr int kCompactWidth = Tokens::Breakpoint::kCompact;
inline constexpr int kChromeGap = 12;
inline constexpr int kSideSpace = 16;
inline constexpr int kSidebarWidth = 256;
// A horizontal drag this fast (logical pixels a second) moves between steps.
inline constexpr qreal kSwipeVelocity = 300;
// How far a press must travel before it counts as a drag.
inline constexpr int kDragSlop = 18;
// Over a window this long, 30 logical pixels of travel make 300 a second, exactly kSwipeVelocity.
inline constexpr milliseconds kVelocityWindow{100};

// Accent and states.
inline const QColor kAccentLight{0x4F, 0x46, 0xE5};
inline const QColor kAccentDark{0x81, 0x8C, 0xF8};
inline const QColor kDone{0x10, 0xB9, 0x81};
inline const QColor kAmber{0xF5, 0x9E, 0x0B};
inline const QColor kRed{0xEF, 0x44, 0x44};
inline constexpr qreal kPipFilledStrength = 0.85;

[[nodiscard]] inline QColor accent(bool dark) { return dark ? kAccentDark : kAccentLight; }
// The three text colours step down in emphasis. In the dark theme they are white at full, 0.74 and
// 0.45 opacity, so the weaker two take on some of what lies beneath; in the light theme all three
// are opaque.
[[nodiscard]] inline QColor textStrong(bool dark) {
    return dark ? Tokens::kWhite : QColor(0x1B, 0x22, 0x38);
}
[[nodiscard]] inline QColor textBody(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.74) : QColor(0x47, 0x52, 0x6E);
}
[[nodiscard]] inline QColor textMuted(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.45) : QColor(0x94, 0xA3, 0xB8);
}
[[nodiscard]] inline QColor track(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.14) : withOpacity(QColor(0x64, 0x74, 0x8B), 0.18);
}
// Translucent in both themes, so the result depends on the background. Over kDarkTop, whose red is
// 11, white at 0.08 gives a red of about 31: 0.08 * 255 + 0.92 * 11.
[[nodiscard]] inline QColor glassFill(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.08) : withOpacity(Tokens::kWhite, 0.72);
}
[[nodiscard]] inline QColor glassBorder(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.14) : withOpacity(Tokens::kWhite, 0.95);
}
[[nodiscard]] inline QColor rowHover(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.06) : withOpacity(kAccentLight, 0.05);
}
// A dialog's and a sheet's card.
[[nodiscard]] inline QColor solidCard(bool dark) {
    // Opaque, unlike glassFill, so the page does not show through the card.
    return dark ? QColor(0x1A, 0x22, 0x3A) : Tokens::kWhite;
}

// Header.
inline constexpr int kHeaderSide = 16;
inline constexpr int kHeaderVertical = 8;
inline constexpr int kCircleButton = 40;
inline constexpr int kCircleIcon = 18;
inline constexpr int kHeaderNameSize = 18;
inline constexpr int kLabelSize = 11;
inline constexpr qreal kLabelSpacing = 1.2;

// Progress card and menu.
inline constexpr int kCardRadius = 24;
inline constexpr int kPipHeight = 5;
inline constexpr int kPipGap = 4;
inline constexpr int kStepNameSize = 22;
inline constexpr int kMenuButton = 44;
inline constexpr int kMenuButtonRadius = 12;
inline constexpr int kHandleWidth = 44;
inline constexpr int kHandleHeight = 4;
inline constexpr int kCloseButton = 36;
inline constexpr int kSegmentHeight = 8;
inline constexpr int kSegmentGap = 6;
inline constexpr int kRowGap = 6;
inline constexpr int kMenuRowRadius = 16;
inline constexpr int kMenuBadge = 36;
inline constexpr int kMenuBadgeRadius = 10;
inline constexpr int kMenuRowNameSize = 16;
// The sidebar's measures are a smaller set than the menu's, with a badge of 32 against 36 and a
// name of 14 against 16, so a change to one set leaves the other as it is.
inline constexpr int kSidebarRowGap = 4;
inline constexpr int kSidebarRowRadius = 14;
inline constexpr int kSidebarBadge = 32;
inline constexpr int kSidebarBadgeRadius = 9;
inline constexpr int kSidebarNameSize = 14;
inline constexpr int kSidebarSubtitleSize = 11;

// XP pop-up.
inline constexpr milliseconds kXpPopUp{1500};
inline constexpr qreal kXpBandTop = 0.40;
inline constexpr qreal kXpRise = 1.5;
inline constexpr int kXpFirstAwardLimit = 40;
// The same value as kAmber but a separate constant: changing one does not change the other.
inline const QColor kXpAmber{0xF5, 0x9E, 0x0B};
inline const QColor kXpAmberDeep{0xEA, 0x58, 0x0C};

// Summary.
inline constexpr int kSummaryMaxWidth = 800;
inline constexpr milliseconds kSummarySoundDelay{300};
inline constexpr int kScoreRing = 112;
// Drawn wholly inside a ring of 112, this stroke leaves 92 across for the content.
inline constexpr qreal kScoreRingStroke = 10;

// Calibration.
inline constexpr int kCalibrationMaxWidth = 560;
inline constexpr int kCalibrationTitleSize = 28;
inline constexpr int kContinuePillWidth = 240;
// Fully rounded ends at this height need a corner radius of 26, half of it.
inline constexpr int kContinuePillHeight = 52;
inline constexpr qreal kContinueDimmed = 0.55;
inline constexpr milliseconds kContinueFade{200};

// Dialogs.
inline constexpr int kDialogRadius = 24;
inline constexpr int kDialogWidth = 420;
inline constexpr int kDialogEmojiSize = 22;

}  // namespace LessonStyle
