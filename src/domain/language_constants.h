#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "domain/language.h"

// The twelve supported languages and the one rule that turns any language text into a code.
namespace LanguageConstants {

// In the order of the interface locales and of the learning-language picker.
[[nodiscard]] const QList<Language> &supportedLanguages();

// A code, a locale tag, or an English or native name to a two-letter lower-case code.
// Never fails and never answers an empty text; the answer need not be a supported code.
[[nodiscard]] QString normalize(QStringView code);

// The supported language that the text names, or nothing.
[[nodiscard]] std::optional<Language> getByCode(QStringView code);

}  // namespace LanguageConstants
