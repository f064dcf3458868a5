#pragma once

#include <QColor>
#include <chrono>

// The limit screen's and the playback notice's colours, sizes and durations.
namespace QuotaTokens {

using std::chrono::milliseconds;

inline constexpr int kCardMaxWidth = 440;
inline constexpr int kBadgeDiameter = 72;
inline constexpr int kBadgeIconSize = 36;
inline constexpr int kStateIconSize = 40;
inline const QColor kBadgeFill{0xE0, 0xE7, 0xFF};
inline const QColor kBadgeIcon{0x43, 0x38, 0xCA};
inline const QColor kBadgeFillDark{0x31, 0x2E, 0x81};
inline const QColor kBadgeIconDark{0xC7, 0xD2, 0xFE};
inline const QColor kDoneGreen{0x16, 0xA3, 0x4A};
inline const QColor kErrorAmber{0xD9, 0x77, 0x06};
inline constexpr milliseconds kCrossFade{220};

// The playback notice: white text on dark slate.
inline const QColor kNoticeFill{0x1E, 0x29, 0x3B};
inline const QColor kNoticeTitle{0xFF, 0xFF, 0xFF};
inline const QColor kNoticeBody{0xFF, 0xFF, 0xFF, 0xD9};
inline constexpr int kNoticeGap = 4;
inline constexpr int kNoticeMargin = 16;
inline constexpr milliseconds kNoticeStay{5000};

}  // namespace QuotaTokens
