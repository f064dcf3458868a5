#include "frame/ui/interface_locale.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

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
    const bool changed = table != Transloco::current();
    Transloco::setCurrent(std::move(table));
    // The views the kit opens for a moment (messages, dialogs) word their texts again on the
    // toolkit's own language event, which reaches every widget of a window.
    if (changed && qApp) {
        QEvent languageChange(QEvent::LanguageChange);
        for (QWidget *window : QApplication::topLevelWidgets())
            QCoreApplication::sendEvent(window, &languageChange);
    }
    return loaded;
}
