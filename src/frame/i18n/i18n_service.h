#pragma once

#include <QList>
#include <QLocale>
#include <optional>

// The twelve interface locales and the rule that picks one for a requested locale.
namespace I18nService {

// en_US, de_DE, es_ES, fr_FR, it_IT, ja_JP, zh_CN, pt_PT, ar_SA, sq_AL, ru_RU, el_GR.
[[nodiscard]] const QList<QLocale> &supportedLocales();

// The first supported locale of the asked language (the country is ignored); en_US when
// nothing is asked or nothing matches.
[[nodiscard]] QLocale localeResolutionCallback(const std::optional<QLocale> &asked,
                                               const QList<QLocale> &supported);

// Right to left for Arabic, left to right for every other interface language.
[[nodiscard]] Qt::LayoutDirection layoutDirectionFor(const QLocale &locale);

}  // namespace I18nService
