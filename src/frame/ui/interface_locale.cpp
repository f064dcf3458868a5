#include "frame/ui/interface_locale.h"

#include <QGuiApplication>

#include "frame/i18n/app_localizations.h"
#include "frame/i18n/i18n_service.h"
#include "frame/i18n/transloco.h"
#include "ui/style/app_fonts.h"

bool InterfaceLocale::apply(const QLocale &locale) {
    auto table = AppLocalizations::forLocale(locale);
    const bool loaded = table != nullptr;
    AppFonts::setInterfaceLanguage(
        QLocale::languageToCode(locale.language(), QLocale::ISO639Part1));
    if (qGuiApp) QGuiApplication::setLayoutDirection(I18nService::layoutDirectionFor(locale));
    Transloco::setCurrent(std::move(table));
    return loaded;
}
