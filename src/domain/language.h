#pragma once

#include <QString>

// A locale made of a language code and a country code ("en", "US").
struct LanguageLocale {
    QString languageCode;
    QString countryCode;

    // "en_US"
    [[nodiscard]] QString toString() const { return languageCode + u'_' + countryCode; }
    bool operator==(const LanguageLocale &) const = default;
};

// One supported language of the catalogue.
struct Language {
    QString code;
    QString name;
    QString nativeName;
    QString flag;
    LanguageLocale locale;

    [[nodiscard]] QString toString() const;
    bool operator==(const Language &) const = default;
};
