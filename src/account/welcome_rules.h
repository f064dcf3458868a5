#pragma once

#include <QString>
#include <optional>

// The fixed parts of the welcome and add-language flows that need no widgets.
namespace WelcomeRules {

// The language part of a platform locale name ("de-DE", "pt_BR"), lower-cased; "en" when
// there is none.
[[nodiscard]] QString detectedLocaleCode(const QString &localeName);
// "Hello, I'm Vamu." in the ten interface languages; nothing for any other code.
[[nodiscard]] std::optional<QString> helloGreeting(const QString &code);

// The pill grid for the width available to it.
struct PillGrid {
    int columns = 2;
    int spacing = 12;
    int tileHeight = 104;
    [[nodiscard]] double tileWidth(double width) const {
        return (width - (columns - 1) * spacing) / columns;
    }
    bool operator==(const PillGrid &) const = default;
};
[[nodiscard]] PillGrid pillGridFor(double width);

}  // namespace WelcomeRules
