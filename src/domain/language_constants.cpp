/*
 * Holds the language catalogue and resolves free text to one of its entries. Lookup by code always
 * goes through normalize, so both functions read the same input alike.
 */
#include "domain/language_constants.h"

using namespace Qt::StringLiterals;

namespace LanguageConstants {

// Flag and locale are separate values: English pairs a British flag with the locale en_US.
const QList<Language> &supportedLanguages() {
    static const QList<Language> languages = {
        {u"en"_s, u"English"_s, u"English"_s, u"🇬🇧"_s, {u"en"_s, u"US"_s}},
        {u"de"_s, u"German"_s, u"Deutsch"_s, u"🇩🇪"_s, {u"de"_s, u"DE"_s}},
        {u"es"_s, u"Spanish"_s, u"Español"_s, u"🇪🇸"_s, {u"es"_s, u"ES"_s}},
        {u"fr"_s, u"French"_s, u"Français"_s, u"🇫🇷"_s, {u"fr"_s, u"FR"_s}},
        {u"it"_s, u"Italian"_s, u"Italiano"_s, u"🇮🇹"_s, {u"it"_s, u"IT"_s}},
        {u"ja"_s, u"Japanese"_s, u"Japanese"_s, u"🇯🇵"_s, {u"ja"_s, u"JP"_s}},
        {u"zh"_s, u"Chinese"_s, u"Chinese"_s, u"🇨🇳"_s, {u"zh"_s, u"CN"_s}},
        {u"pt"_s, u"Portuguese"_s, u"Português"_s, u"🇵🇹"_s, {u"pt"_s, u"PT"_s}},
        {u"ar"_s, u"Arabic"_s, u"Arabic"_s, u"🇸🇦"_s, {u"ar"_s, u"SA"_s}},
        {u"sq"_s, u"Albanian"_s, u"Shqip"_s, u"🇦🇱"_s, {u"sq"_s, u"AL"_s}},
        {u"ru"_s, u"Russian"_s, u"Русский"_s, u"🇷🇺"_s, {u"ru"_s, u"RU"_s}},
        {u"el"_s, u"Greek"_s, u"Greek"_s, u"🇬🇷"_s, {u"el"_s, u"GR"_s}},
    };
    return languages;
}

// Tries the rules from most to least specific, after lowering case and trimming: " DE " gives "de"
// and "Deutsch" also gives "de". A blank text falls back to "en".
QString normalize(QStringView code) {
    const QString s = code.toString().toLower().trimmed();
    if (s.isEmpty()) return u"en"_s;
    // Country codes that people type for the language.
    if (s == u"al") return u"sq"_s;
    // Must come before the final cut, which would return "gr" unchanged.
    if (s == u"gr") return u"el"_s;
    const QList<Language> &languages = supportedLanguages();
    for (const Language &language : languages)
        if (s == language.code) return language.code;
    for (const Language &language : languages) {
        if (s == language.name.toLower()) return language.code;
        if (s == language.nativeName.toLower()) return language.code;
    }
    // Without this the cut below would give "ge".
    if (s == u"germanic") return u"de"_s;
    // Reduces a tag to its first two characters: "pt-BR" gives "pt". An unknown name is cut as
    // well, so "swedish" gives "sw", which is not in the catalogue.
    return s.size() == 1 ? s : s.left(2);
}

std::optional<Language> getByCode(QStringView code) {
    // Checked before normalize, which would turn a blank text into "en" and so make it English.
    if (code.trimmed().isEmpty()) return std::nullopt;
    const QString normalized = normalize(code);
    for (const Language &language : supportedLanguages())
        if (language.code == normalized) return language;
    return std::nullopt;
}

}  // namespace LanguageConstants
