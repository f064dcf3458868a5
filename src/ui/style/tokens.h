#pragma once

#include <QColor>
#include <chrono>

// Named colours, sizes and durations of the frame; painting code uses these, never literals.
namespace Tokens {

inline const QColor kSplashBackgroundDark{0x0F, 0x17, 0x2A};
inline const QColor kSplashBackgroundLight{0xF8, 0xFA, 0xFC};
inline const QColor kBrandIndigo{0x4F, 0x46, 0xE5};

inline constexpr int kSplashRingSize = 28;
inline constexpr qreal kSplashRingStroke = 3.0;
inline constexpr int kSpinnerSize = 36;
inline constexpr qreal kSpinnerStroke = 4.0;
inline constexpr std::chrono::milliseconds kSpinnerTurn{1000};

inline constexpr qreal kPlaceholderTitleScale = 1.8;

}  // namespace Tokens
