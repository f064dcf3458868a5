#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// One language that onboarding offers.
struct WelcomeLanguage {
    QString code;
    QString nativeName;
    QString englishName;
    QColor accentColor;
    // Offered as a native language, which then becomes the interface language.
    bool isInterfaceLanguage = false;

    bool operator==(const WelcomeLanguage &) const = default;
};

// The twelve languages of the welcome and add-language flows, in the order the grids show.
// Kept apart from LanguageConstants: onboarding has its own names, colours and the ten
// interface languages.
namespace LanguageCatalog {

[[nodiscard]] const QList<WelcomeLanguage> &all();
// Exactly this code (no normalisation); nothing for an empty or unknown code.
[[nodiscard]] std::optional<WelcomeLanguage> byCode(const std::optional<QString> &code);
// Every entry but the native one, in catalogue order.
[[nodiscard]] QList<WelcomeLanguage> targetCandidates(const QString &nativeCode);
// The ten entries offered as native (and interface) languages.
[[nodiscard]] QList<WelcomeLanguage> interfaceLanguages();

}  // namespace LanguageCatalog
