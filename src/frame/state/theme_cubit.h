#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "core/lifetime.h"
#include "core/state_cell.h"

class LocalStorageService;

enum class ThemeMode { System, Light, Dark };

// "ThemeMode.system", "ThemeMode.light" or "ThemeMode.dark".
[[nodiscard]] QString themeModeText(ThemeMode mode);

struct ThemeState {
    ThemeMode themeMode = ThemeMode::Light;
    bool operator==(const ThemeState &) const = default;
};

// Light, dark or following the system; light until the stored choice is read.
class ThemeCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr QStringView kThemeModeKey = u"theme_mode";

    explicit ThemeCubit(LocalStorageService &storage, QObject *parent = nullptr);
    ~ThemeCubit() override { close(); }

    [[nodiscard]] const ThemeState &state() const { return _state.get(); }
    // Stores the mode, then publishes it.
    QCoro::Task<> setTheme(ThemeMode mode);
    void close() { _state.close(); }

Q_SIGNALS:
    void stateChanged(const ThemeState &state);

private:
    QCoro::Task<> restore();
    void emitState(ThemeState next);

    LocalStorageService &_storage;
    StateCell<ThemeState> _state;
    Lifetime _lifetime;
};
