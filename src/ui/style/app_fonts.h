#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QStringView>

// The bundled font families. They are registered on the first text the kit draws, not at start,
// so the first frame never waits for them; CJK and colour emoji come from the system's Noto
// fonts and are only named as fallbacks.
namespace AppFonts {

inline constexpr QStringView kSans = u"Manrope";
inline constexpr QStringView kSerif = u"Newsreader";
inline constexpr QStringView kDisplay = u"Outfit";
inline constexpr QStringView kIcons = u"Material Icons";

// Registers the bundled font files once; cheap after the first call.
void ensureRegistered();

// The families behind every text family: CJK in the order that suits the interface language,
// then colour emoji.
[[nodiscard]] QStringList fallbackFamilies();
// Japanese, Chinese or any other interface language; decides the CJK fallback order.
void setInterfaceLanguage(QStringView languageCode);

// A font of family with the fallbacks, pixel size, CSS weight and letter spacing in pixels.
[[nodiscard]] QFont font(const QString &family, int pixelSize, int weight, qreal letterSpacing = 0);
[[nodiscard]] QFont iconFont(int pixelSize);

// The whole pixels a one-line text needs so that eliding against its fractional width never
// cuts it; a plain horizontalAdvance() can fall a fraction short.
[[nodiscard]] int fittingWidth(const QFont &font, const QString &text);

// The families that were registered from the bundle (for the gallery and tests).
[[nodiscard]] QStringList registeredFamilies();

}  // namespace AppFonts
