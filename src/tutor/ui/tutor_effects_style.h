#pragma once

#include <QColor>
#include <QString>

class FrameButton;
class QLabel;

// What the tutor's sheets and panels share of their look.
namespace TutorEffectsStyle {

inline const QColor kAmber{0xFB, 0xBF, 0x24};
inline const QColor kGreen{0x4A, 0xDE, 0x80};
inline const QColor kLightRed{0xFC, 0xA5, 0xA5};
inline const QColor kIndigo{0x63, 0x66, 0xF1};
inline const QColor kInk{0x0F, 0x17, 0x2A};
// The sheets' glass over the tutor's blue: dark enough for white text in both themes.
inline const QColor kGlass{0x0F, 0x17, 0x2A, 0xD9};

// A white stadium button with dark text; its label follows the translation key.
[[nodiscard]] FrameButton *whitePillButton(const QString &key, const QString &objectName);
// White text of the given pixel size and weight, wrapped.
[[nodiscard]] QLabel *whiteText(const QString &text, int pixelSize, int weight, qreal opacity = 1);

}  // namespace TutorEffectsStyle
