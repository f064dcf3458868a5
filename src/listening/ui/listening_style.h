/*
 * Fixes the sizes, colours and halo timing that the listening widgets lay out and paint with.
 * Colours that differ by theme come in pairs, and the small functions take the dark flag and pick
 * one, so a widget can hold just that flag and ask when it paints. Several values are aliases of
 * SessionStyle or Tokens, so a change there reaches these screens too.
 */
#pragma once

#include <QColor>
#include <chrono>

#include "listening/ui/session_style.h"
#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"

// The listening screens' own colours and sizes.
namespace ListeningStyle {

// Page.
inline constexpr int kContentMaxWidth = SessionStyle::kContentMaxWidth;
inline constexpr int kWideContentMaxWidth = SessionStyle::kWideContentMaxWidth;
inline constexpr int kReadyMaxWidth = SessionStyle::kReadyMaxWidth;
inline constexpr int kQuestionsMaxWidth = 560;
// The error card's column is at least the window height less this.
inline constexpr int kErrorColumnSlack = 100;
inline constexpr int kBottomNavRoom = 96;
inline const QColor kFallbackLightTop{0xE0, 0xF2, 0xFE};
inline const QColor kFallbackLightBottom{0xED, 0xE9, 0xFE};
inline const QColor kFallbackDarkTop{0x0B, 0x12, 0x2B};
inline const QColor kFallbackDarkBottom{0x1E, 0x1B, 0x4B};
// The fourth number is the alpha out of 255: 0x8C is 140, about 55 % opaque, and 0x59 on the next
// line is 89, about 35 %, so the second colour lets more show through.
inline const QColor kDarkOverlayTop{0x0F, 0x17, 0x2A, 0x8C};
inline const QColor kDarkOverlayBottom{0x31, 0x2E, 0x81, 0x59};
inline const QColor kBackdropTint{0x00, 0x00, 0x00, 0x1F};
inline constexpr qreal kBackdropBlur = 8;

// Accents.
inline const QColor kAccentLight = Tokens::kCyan;
inline const QColor kAccentDark{0x22, 0xD3, 0xEE};
inline const QColor kSecondLight{0x63, 0x66, 0xF1};
inline const QColor kSecondDark{0xA7, 0x8B, 0xFA};
inline const QColor kOptionAccent = SessionStyle::kOptionAccent;
inline const QColor kGreen = Tokens::kSuccessGreen;
inline const QColor kAmber = Tokens::kWarningAmber;
inline const QColor kRed = Tokens::kDangerRed;
inline const QColor kCyanAction = Tokens::kCyan;
inline const QColor kPink{0xEC, 0x48, 0x99};
inline const QColor kBlue{0x3B, 0x82, 0xF6};
inline const QColor kNeutralAvatar{0x94, 0xA3, 0xB8};

[[nodiscard]] inline QColor accent(bool dark) { return dark ? kAccentDark : kAccentLight; }
[[nodiscard]] inline QColor second(bool dark) { return dark ? kSecondDark : kSecondLight; }
[[nodiscard]] inline QColor textStrong(bool dark) {
    return dark ? Tokens::kWhite : QColor(0x0F, 0x17, 0x2A);
}
[[nodiscard]] inline QColor textBody(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.78) : QColor(0x33, 0x41, 0x55);
}
[[nodiscard]] inline QColor textMuted(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.55) : QColor(0x64, 0x74, 0x8B);
}
// Both themes use 72 % opacity over different base colours, so the backdrop shows through equally
// and only the tint changes.
[[nodiscard]] inline QColor glassFill(bool dark) {
    return dark ? withOpacity(QColor(0x1E, 0x29, 0x3B), 0.72) : withOpacity(Tokens::kWhite, 0.72);
}
[[nodiscard]] inline QColor glassBorder(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.14) : withOpacity(Tokens::kWhite, 0.95);
}
[[nodiscard]] inline QColor neutralRow(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.06) : withOpacity(Tokens::kWhite, 0.6);
}
[[nodiscard]] inline QColor neutralBorder(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.16) : withOpacity(QColor(0x64, 0x74, 0x8B), 0.25);
}

// The sound halo.
inline constexpr int kHaloSize = 240;
inline constexpr std::chrono::milliseconds kHaloCycle{8000};
// Each frame covers 18 % of the distance left: from 0 towards 1 the level goes 0.18, then 0.3276,
// then about 0.449. The speed therefore depends on the frame rate.
inline constexpr qreal kHaloEasing = 0.18;
inline constexpr qreal kHaloRest = 0.01;

// Ready view sizes (regular, short).
inline constexpr int kBadgeIcon = 40;
inline constexpr int kTitleSize = 26;
inline constexpr int kTitleSizeNarrow = 21;
inline constexpr int kTitleSizeSmallest = 18;
inline constexpr int kScoreCircle = SessionStyle::kScoreCircle;
inline constexpr int kAvatar = 36;
inline constexpr int kPlayButton = 72;

}  // namespace ListeningStyle
