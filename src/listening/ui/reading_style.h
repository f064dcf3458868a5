#pragma once

#include <QColor>

#include "listening/ui/session_style.h"
#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"

// The reading screens' own colours and sizes.
namespace ReadingStyle {

// Page.
inline constexpr int kShellContentMaxWidth = SessionStyle::kWideContentMaxWidth;
inline constexpr int kContentMaxWidth = SessionStyle::kContentMaxWidth;
// Below this window width the bottom bar floats over the ready view.
inline constexpr int kBottomBarBelow = 850;
// From this window width the part indicator shows its level badge.
inline constexpr int kLevelBadgeFrom = 390;
inline constexpr int kLevelBadgeMaxWidth = 88;
inline constexpr int kBottomBarHeight = SessionStyle::kBottomBarHeight;
inline constexpr int kBottomBarMargin = SessionStyle::kBottomBarMargin;
inline constexpr int kBottomBarMaxWidth = 420;
inline const QColor kBackgroundTop{0xE9, 0xE2, 0xFB};     // pale lavender
inline const QColor kBackgroundMiddle{0xD6, 0xEC, 0xFB};  // pale sky blue
inline const QColor kBackgroundBottom{0x4F, 0xD1, 0xC5};  // turquoise
inline constexpr qreal kBackgroundMiddleAt = 0.58;
// Over the picture, when the views are styled for it rather than for the light shell: a night
// veil that keeps their white text readable on the pale picture.
inline const QColor kVeil{0x0B, 0x12, 0x2B, 0xD0};

// Ready view.
inline constexpr int kReadyMaxWidth = SessionStyle::kReadyMaxWidth;
inline constexpr int kReadyCompactMaxWidth = 760;
inline constexpr int kCompactWidth = Tokens::Breakpoint::kCompact;
inline constexpr int kCompactHeight = 760;
inline constexpr int kHeroSize = 72;
inline constexpr int kTileHeight = 84;
inline constexpr int kTileCompactHeight = 64;

// Reading view.
inline constexpr int kMediumFrom = Tokens::Breakpoint::kCompact;
inline constexpr int kWideFrom = Tokens::Breakpoint::kWideContent;
inline constexpr int kMediumMaxWidth = 720;
inline constexpr int kWideMaxWidth = 780;
inline const QColor kTeal{0x14, 0xB8, 0xA6};
inline const QColor kRunningOut = Tokens::kDangerRed;
inline constexpr int kChipTintAlpha = 38;
// The countdown turns red below this many seconds.
inline constexpr qint64 kRunningOutBelow = 30;
inline constexpr int kTitleSize = 38;
inline constexpr int kTitleCompactSize = 28;
inline constexpr qreal kTitleLineHeight = 1.14;
inline constexpr int kParagraphSize = 21;
inline constexpr int kParagraphCompactSize = 18;
inline constexpr qreal kParagraphLineHeight = 1.72;
inline constexpr qreal kParagraphCompactLineHeight = 1.62;
inline constexpr int kParagraphGap = 16;

// Questions and feedback.
inline const QColor kGreen{0x66, 0xBB, 0x6A};
inline const QColor kOrange{0xFF, 0xA7, 0x26};
inline const QColor kRed{0xEF, 0x53, 0x50};
inline const QColor kViolet = SessionStyle::kOptionAccent;
inline const QColor kCoral{0xFF, 0x6B, 0x6B};
inline const QColor kWrongText{0xB9, 0x1C, 0x1C};
inline const QColor kWrongField{0xFE, 0xE2, 0xE2};
inline const QColor kRightText{0x16, 0x65, 0x34};
inline const QColor kRightField{0xDC, 0xFC, 0xE7};
inline constexpr qreal kDisabledOpacity = 0.4;
inline constexpr qreal kResultBorderOpacity = 0.5;
inline constexpr int kProgressHeight = 4;
inline constexpr int kScoreCircle = SessionStyle::kScoreCircle;
inline constexpr int kCardMaxWidth = 760;

}  // namespace ReadingStyle
