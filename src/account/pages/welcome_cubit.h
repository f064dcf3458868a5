#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"

class AppRouter;
class IGuestSessionService;
class LanguageCubit;
class ThemeCubit;
class UserProfileCubit;

struct WelcomeState {
    enum class Moment { Hello, NativePick, TargetPick, Handoff };
    Moment moment = Moment::Hello;
    std::optional<QString> nativeCode;
    std::optional<QString> targetCode;
    bool handingOff = false;
    // Translated.
    std::optional<QString> errorText;

    [[nodiscard]] bool canGoBack() const { return moment == Moment::TargetPick && !handingOff; }
    bool operator==(const WelcomeState &) const = default;
    [[nodiscard]] QString toString() const;
};

// "/welcome": the visitor picks the language they speak (which becomes the interface
// language) and the one to learn; then a guest session is made sure of, the local profile
// seeded and the guest tutor opened.
class WelcomeCubit final : public QObject {
    Q_OBJECT
public:
    struct Services {
        LanguageCubit *language = nullptr;
        ThemeCubit *theme = nullptr;
        IGuestSessionService *guestSessions = nullptr;
        UserProfileCubit *profile = nullptr;
    };

    // `target` and `native` come from the location: a known native language starts at the
    // target step.
    WelcomeCubit(Services services, AppRouter &router, std::optional<QString> target,
                 std::optional<QString> native, QObject *parent = nullptr);
    ~WelcomeCubit() override;

    [[nodiscard]] const WelcomeState &state() const { return _state.get(); }

    // The page has been shown: the welcome is always light. Only the first showing sets the
    // theme; a later one leaves it as it is.
    void shown();
    // The greeting has been seen.
    void greeted();
    // A pill of the grid: the native language or the target, by the step shown.
    QCoro::Task<> pick(QString code);
    void back();
    void close() { _state.close(); }

Q_SIGNALS:
    void stateChanged(const WelcomeState &state);

private:
    void emitState(WelcomeState next);
    QCoro::Task<> pickNative(QString code);
    QCoro::Task<> pickTarget(QString code);
    // Touches nothing of the holder: it runs on after the page has gone.
    static QCoro::Task<> changeInterfaceLanguage(LanguageCubit *language, QString nativeCode,
                                                 std::optional<QString> targetCode);
    void failHandoff(const QString &key);

    Services _services;
    AppRouter &_router;
    StateCell<WelcomeState> _state;
    bool _themeSet = false;
    Lifetime _lifetime;
};
