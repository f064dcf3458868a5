/*
 * Serves a fixed list of languages from one static table. The lookup by code and both filters walk
 * that table through all() and return copies, so callers cannot change it and the filtered lists
 * keep its order.
 */
#include "account/language_catalog.h"

using namespace Qt::StringLiterals;

// The table is built on the first call and lives until the program ends, so the returned reference
// may be kept.
const QList<WelcomeLanguage> &LanguageCatalog::all() {
    static const QList<WelcomeLanguage> languages{
        {u"en"_s, u"English"_s, u"English"_s, QColor(0x06, 0xB6, 0xD4), true},
        {u"es"_s, u"Español"_s, u"Spanish"_s, QColor(0xF5, 0x9E, 0x0B), true},
        {u"fr"_s, u"Français"_s, u"French"_s, QColor(0x8B, 0x5C, 0xF6), true},
        {u"de"_s, u"Deutsch"_s, u"German"_s, QColor(0xF5, 0x9E, 0x0B), true},
        {u"it"_s, u"Italiano"_s, u"Italian"_s, QColor(0xFF, 0x6B, 0x6B), true},
        {u"pt"_s, u"Português"_s, u"Portuguese"_s, QColor(0x10, 0xB9, 0x81), true},
        {u"ja"_s, u"日本語"_s, u"Japanese"_s, QColor(0xA7, 0x8B, 0xFA), true},
        {u"zh"_s, u"中文"_s, u"Chinese"_s, QColor(0xFF, 0x6B, 0x6B), false},
        {u"ar"_s, u"العربية"_s, u"Arabic"_s, QColor(0xFB, 0xBF, 0x24), true},
        {u"sq"_s, u"Shqip"_s, u"Albanian"_s, QColor(0xFF, 0x6B, 0x6B), true},
        {u"ru"_s, u"Русский"_s, u"Russian"_s, QColor(0x94, 0xA3, 0xB8), true},
        {u"el"_s, u"Ελληνικά"_s, u"Greek"_s, QColor(0x06, 0xB6, 0xD4), false},
    };
    return languages;
}

std::optional<WelcomeLanguage> LanguageCatalog::byCode(const std::optional<QString> &code) {
    if (!code || code->isEmpty()) return std::nullopt;
    // The comparison is exact: "en" finds English, while "EN" or "en-US" finds nothing.
    for (const WelcomeLanguage &language : all())
        if (language.code == *code) return language;
    return std::nullopt;
}

QList<WelcomeLanguage> LanguageCatalog::targetCandidates(const QString &nativeCode) {
    QList<WelcomeLanguage> candidates;
    // With "en" eleven entries remain; an empty or unknown native code removes nothing and gives
    // all twelve.
    for (const WelcomeLanguage &language : all())
        if (language.code != nativeCode) candidates.append(language);
    return candidates;
}

QList<WelcomeLanguage> LanguageCatalog::interfaceLanguages() {
    QList<WelcomeLanguage> languages;
    // "zh" and "el" carry false and drop out.
    for (const WelcomeLanguage &language : all())
        if (language.isInterfaceLanguage) languages.append(language);
    return languages;
}
