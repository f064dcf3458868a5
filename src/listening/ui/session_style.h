#pragma once

#include <QColor>

#include "ui/style/tokens.h"

// What the listening and reading screens share: the column widths, the result circle, the
// option accent and the floating bottom bar.
namespace SessionStyle {

inline constexpr int kContentMaxWidth = Tokens::Width::kContent;
inline constexpr int kWideContentMaxWidth = Tokens::Width::kWideContent;
inline constexpr int kReadyMaxWidth = 720;
inline constexpr int kScoreCircle = 120;
inline const QColor kOptionAccent{0xC0, 0x84, 0xFC};

// The floating bottom bar.
inline constexpr int kBottomBarHeight = 64;
inline constexpr int kBottomBarMargin = 16;

}  // namespace SessionStyle
