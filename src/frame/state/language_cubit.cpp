/*
 * Holds the interface language, starting from the platform's and replacing it once storage has
 * been read. The constructor starts that read without waiting for it, so listeners may get a
 * second locale later through the signal.
 */
#include "frame/state/language_cubit.h"

#include "data/storage/local_storage_service.h"
#include "domain/language_constants.h"

using namespace Qt::StringLiterals;

// Only the language part counts, not the territory: de_AT is looked up as "de".
LanguageLocale LanguageCubit::platformInterfaceLocale(const QLocale &platform) {
    const QString code = QLocale::languageToCode(platform.language(), QLocale::ISO639Part1);
    for (const Language &language : LanguageConstants::supportedLanguages())
        if (language.locale.languageCode == code) return language.locale;
    return {u"en"_s, u"US"_s};
}

LanguageCubit::LanguageCubit(LocalStorageService &storage, const QLocale &platform, QObject *parent)
    : QObject(parent), _storage(storage), _state(LanguageState{platformInterfaceLocale(platform)}) {
    restore();
}

void LanguageCubit::emitState(LanguageState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

QCoro::Task<> LanguageCubit::restore() {
    const Lifetime::Watch alive = _lifetime.watch();
    LocalStorageService *storage = &_storage;
    try {
        const QString uiKey = kUiLanguageKey.toString();
        const QString nativeKey = kNativeLanguageKey.toString();
        std::optional<QString> code = co_await storage->getString(uiKey);
        alive.check();
        // The native language is read only when no interface language was stored. A stored code
        // that is not a known language ends the search too, and the platform's locale stays.
        if (!code) code = co_await storage->getString(nativeKey);
        alive.check();
        if (!code) co_return;
        if (const std::optional<Language> language = LanguageConstants::getByCode(*code))
            emitState({language->locale});
    } catch (const std::exception &) {
        // A key of another type reads as no choice.
    }
}

QCoro::Task<> LanguageCubit::changeLanguage(QString code) {
    const Lifetime::Watch alive = _lifetime.watch();
    const std::optional<Language> language = LanguageConstants::getByCode(code);
    if (!language) co_return;
    const QString key = kUiLanguageKey.toString();
    // Written before publishing, so a failed write leaves the shown language as it was and the
    // exception goes to whoever awaits the task.
    co_await _storage.setString(key, language->code);
    alive.check();
    emitState({language->locale});
}

#include "moc_language_cubit.cpp"
