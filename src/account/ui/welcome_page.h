#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

#include "account/language_catalog.h"
#include "ui/motion.h"

class FlowHeader;
class IGuestSessionService;
class LanguageCubit;
class PillArrangement;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class ThemeCubit;
class UserProfileCubit;
class VamuOrb;

// "/welcome": the orb says hello, the visitor picks the language they speak (which becomes
// the interface language) and the one to learn; the page then makes sure a guest session can
// be had, seeds the local profile and hands over to the guest tutor.
class WelcomePage final : public QWidget {
    Q_OBJECT
public:
    enum class Moment { Hello, NativePick, TargetPick, Handoff };
    using OnComplete = std::function<void(const QString &nativeCode, const QString &targetCode)>;
    // Keeps the native pick (and the target) where a rebuilt page finds them again.
    using OnNativePicked =
        std::function<void(const QString &nativeCode, const std::optional<QString> &targetCode)>;

    struct Services {
        LanguageCubit *language = nullptr;
        ThemeCubit *theme = nullptr;
        IGuestSessionService *guestSessions = nullptr;
        UserProfileCubit *profile = nullptr;
    };

    WelcomePage(Services services, std::optional<QString> target, std::optional<QString> native,
                QString platformLocaleName, OnComplete onComplete,
                OnNativePicked onNativePicked = {}, QWidget *parent = nullptr);

    [[nodiscard]] Moment moment() const { return _moment; }
    [[nodiscard]] std::optional<QString> nativeCode() const { return _nativeCode; }
    [[nodiscard]] std::optional<QString> targetCode() const { return _targetCode; }
    [[nodiscard]] std::optional<QString> errorText() const { return _errorText; }
    [[nodiscard]] bool canGoBack() const;
    [[nodiscard]] PillArrangement *grid() const { return _grid; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> pickNative(WelcomeLanguage language);
    QCoro::Task<> pickTarget(WelcomeLanguage language);
    // Touches nothing of the page: it may run on after the page has gone.
    static QCoro::Task<> changeInterfaceLanguage(LanguageCubit *language, QString nativeCode,
                                                 std::optional<QString> targetCode);
    void failHandoff(const QString &key);
    void goBack();
    void render();

    Services _services;
    QString _detectedCode;
    OnComplete _onComplete;
    OnNativePicked _onNativePicked;
    Moment _moment = Moment::Hello;
    std::optional<QString> _nativeCode;
    std::optional<QString> _targetCode;
    bool _handingOff = false;
    std::optional<QString> _errorText;
    Motion::Timer _helloTimer;
    bool _themeSet = false;

    QWidget *_column = nullptr;
    QAbstractButton *_back = nullptr;
    QWidget *_backRow = nullptr;
    FlowHeader *_header = nullptr;
    VamuOrb *_orb = nullptr;
    QHBoxLayout *_chips = nullptr;
    QStackedWidget *_body = nullptr;
    QLabel *_error = nullptr;
    PillArrangement *_grid = nullptr;
    QWidget *_gridPage = nullptr;
    QWidget *_spinnerPage = nullptr;
    QWidget *_emptyPage = nullptr;
    // Which pill list is shown: the interface languages, or the targets of a native code.
    QString _gridKey;
};
