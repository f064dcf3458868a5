#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "settings/settings_page_rules.h"
#include "settings/settings_state.h"

class ActiveLanguagesCubit;
class AppRouter;
class LanguageCubit;
class OfflineCubit;
class SettingsCubit;
class ThemeCubit;
class UserProfileCubit;

// What the settings screen and its tabs stand on, handed over by the route's factory.
struct SettingsPageServices {
    SettingsCubit &settings;
    UserProfileCubit &profile;
    ActiveLanguagesCubit &languages;
    ThemeCubit &theme;
    LanguageCubit &language;
    AppRouter &router;
    // The downloads panel's holder; none hides nothing but the panel does not open.
    OfflineCubit *offline = nullptr;
    // Downloads the current and next lessons (the panel's download action).
    std::function<void()> downloadForOffline;
    // Makes the guided tours show again; done runs once they were reset.
    std::function<void(std::function<void()> done)> replayTours;
    // Asks in a sheet whether to switch the learning language to code, and switches.
    std::function<void(QWidget *context, const QString &code)> askLanguageSwitch;
    // The top bar when the page is not inside the application shell.
    std::function<QWidget *()> makeHeader;
    // The admin and developer tabs; an empty maker leaves an empty place.
    std::function<QWidget *(QWidget *parent)> makeAdminTab;
    std::function<QWidget *(QWidget *parent)> makeDeveloperTab;
};

// "/settings": the settings tabs with a tab bar, or a side rail on wide windows, and a
// floating shortcut bar on phones. The tab shown is the holder's active tab; the "tab" query
// value is taken and not used. The whole content is made again when the tab, the rights, the
// width class, the interface language or the theme changes.
class SettingsPage final : public QWidget {
    Q_OBJECT
public:
    SettingsPage(SettingsPageServices services, std::optional<QString> tab = std::nullopt,
                 QWidget *parent = nullptr);

    void render(const SettingsState &state);
    [[nodiscard]] SettingsRules::WidthClass widthClass() const { return _widthClass; }
    // The tab's view on show; none while loading.
    [[nodiscard]] QWidget *tabView() const { return _tabView; }
    // Opens the offline downloads panel.
    void openOfflinePanel();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Shape {
        int index = 0;
        bool isAdmin = false;
        bool isTester = false;
        bool loading = false;
        bool dark = false;
        SettingsRules::WidthClass widthClass = SettingsRules::WidthClass::standard;
        bool operator==(const Shape &) const = default;
    };
    void rebuild();
    void followFrame();
    void onStorageCleared(bool includedDownloads, const std::optional<QString> &failure);
    [[nodiscard]] int windowWidth() const;
    [[nodiscard]] Shape currentShape() const;
    QWidget *makeTabView(SettingsRules::TabView view);
    QWidget *makeTabBar(const Shape &shape);
    QWidget *makeRail(const Shape &shape);
    QWidget *makeBottomBar();

    SettingsPageServices _services;
    std::optional<QString> _tab;
    std::optional<Shape> _shape;
    SettingsRules::WidthClass _widthClass = SettingsRules::WidthClass::standard;
    QWidget *_header = nullptr;
    QWidget *_body = nullptr;
    QWidget *_content = nullptr;
    QPointer<QWidget> _tabView;
};
