/*
 * Holds the theme choice and keeps it in storage as text. The constructor starts the read, and
 * both reading and writing go through the same mode texts.
 */
#include "frame/state/theme_cubit.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/storage/local_storage_service.h"

using namespace Qt::StringLiterals;

// These texts are also the stored format: `restore` compares against them, so changing one makes
// choices already stored under it read as light.
QString themeModeText(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::System:
            return u"ThemeMode.system"_s;
        case ThemeMode::Light:
            return u"ThemeMode.light"_s;
        case ThemeMode::Dark:
            return u"ThemeMode.dark"_s;
    }
    return {};
}

ThemeCubit::ThemeCubit(LocalStorageService &storage, QObject *parent)
    : QObject(parent), _storage(storage) {
    restore();
}

void ThemeCubit::emitState(ThemeState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

QCoro::Task<> ThemeCubit::restore() {
    const Lifetime::Watch alive = _lifetime.watch();
    LocalStorageService *storage = &_storage;
    std::optional<QString> stored;
    try {
        const QString key = kThemeModeKey.toString();
        stored = co_await storage->getString(key);
    } catch (const std::exception &error) {
        diag::print(u"ThemeCubit",
                    u"The stored theme could not be read: "_s + describeException(error));
    }
    alive.check();
    if (!stored) co_return;
    // Text that matches no mode falls back to light, whereas a missing value has already returned
    // above and publishes nothing.
    ThemeMode mode = ThemeMode::Light;
    for (const ThemeMode candidate : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark})
        if (themeModeText(candidate) == *stored) mode = candidate;
    emitState({mode});
}

QCoro::Task<> ThemeCubit::setTheme(ThemeMode mode) {
    const Lifetime::Watch alive = _lifetime.watch();
    const QString text = themeModeText(mode);
    const QString key = kThemeModeKey.toString();
    // Stored before it is published, so a failed write leaves the current theme in place.
    co_await _storage.setString(key, text);
    alive.check();
    emitState({mode});
}

#include "moc_theme_cubit.cpp"
