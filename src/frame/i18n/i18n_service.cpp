/*
 * Turns the application's language list into Qt locales and matches a requested locale against
 * such a list by language.
 */
#include "frame/i18n/i18n_service.h"

#include "domain/language_constants.h"

const QList<QLocale> &I18nService::supportedLocales() {
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const QList<QLocale> locales = [] {
        QList<QLocale> out;
        for (const Language &language : LanguageConstants::supportedLanguages())
            out.append(QLocale(language.locale.toString()));
        return out;
    }();
    return locales;
}

QLocale I18nService::localeResolutionCallback(const std::optional<QLocale> &asked,
                                              const QList<QLocale> &supported) {
    const QLocale fallback(QLocale::English, QLocale::UnitedStates);
    if (!asked) return fallback;
    for (const QLocale &locale : supported) {
        // The order of the list decides between countries: a request for de_AT returns de_DE if
        // that is the first German entry.
        if (locale.language() == asked->language()) return locale;
    }
    return fallback;
}

Qt::LayoutDirection I18nService::layoutDirectionFor(const QLocale &locale) {
    return locale.language() == QLocale::Arabic ? Qt::RightToLeft : Qt::LeftToRight;
}
