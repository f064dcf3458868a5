#pragma once

#include <QMargins>
#include <chrono>

#include "ui/style/tokens.h"

// The praise banner's sizes, motions and times. The banner is the same white pill in both
// themes; its only colour comes from the banner's decoration.
namespace CelebrationStyle {

using std::chrono::milliseconds;

// The pill.
inline const QColor &kPillFill = Tokens::kWhite;
inline const QColor &kTitleColor = Tokens::kBlack;
inline constexpr qreal kTitleOpacity = 0.87;
inline constexpr int kTitlePixelSize = 18;
inline constexpr int kTitleWeight = 700;
inline constexpr int kTitleMaxLines = 2;
inline constexpr qreal kPillRadius = 30;
inline constexpr qreal kPillMaxWidth = 330;
inline constexpr qreal kPillPaddingX = Tokens::Space::kXl;
inline constexpr qreal kPillPaddingY = Tokens::Space::kM;
inline constexpr qreal kIconSize = 24;
inline constexpr qreal kIconGap = Tokens::Space::kM;
inline constexpr qreal kShadowOpacity = 0.30;
inline constexpr qreal kShadowOffsetY = 4;
inline constexpr qreal kShadowBlur = 20;
inline constexpr qreal kShadowSpread = 2;

// The motions.
inline constexpr qreal kElasticPeriod = 0.4;
inline constexpr qreal kSlideUpLift = 100;
inline constexpr qreal kConfettiSquare = 220;
inline constexpr qreal kConfettiRadius = 90;
inline constexpr qreal kConfettiSpreadUntil = 0.85;
inline constexpr int kConfettiParticles = 8;
inline constexpr qreal kParticleLarge = 22;
inline constexpr qreal kParticleSmall = 18;
inline constexpr qreal kSwingDistance = 220;

// Where the banner stands on the overlay: top centre, clear of the page's own title bar.
inline constexpr QMargins kOverlayInsets{16, 88, 16, 16};

// How long one banner runs, by its motion.
inline constexpr milliseconds kScaleSlideUp{3000};
inline constexpr milliseconds kConfettiBurst{2600};
inline constexpr milliseconds kSideSwing{2800};
inline constexpr milliseconds kFirstRun{2800};

}  // namespace CelebrationStyle
