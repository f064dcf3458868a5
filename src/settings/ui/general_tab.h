#pragma once

#include <QPointer>
#include <QWidget>

#include "settings/settings_state.h"
#include "settings/ui/settings_page.h"

class QLabel;
class QSlider;
class SettingsActionButton;
class SettingsDropdown;
class SettingsToggle;
struct ThemeState;

// The everyday settings: the profile card, appearance, notifications, the way into the
// downloads and the account with its typed-confirmation deletion. It renders the settings
// holder's state (and the theme's mode) in place and calls their methods.
class GeneralTab final : public QWidget {
    Q_OBJECT
public:
    GeneralTab(SettingsPageServices &services, int windowWidth, QWidget *parent = nullptr);

    void render(const SettingsState &state);
    // Opens the typed confirmation; a confirmed deletion starts the holder's deletion.
    void confirmAccountDeletion();
    void pickReminderTime();

private:
    QWidget *profileCard(bool compact);
    QWidget *appearanceSection(bool compact);
    QWidget *notificationsSection(bool compact);
    QWidget *offlineSection(bool compact);
    QWidget *accountSection(bool compact);
    void renderTheme(const ThemeState &state);
    void chooseLanguage();
    void toggleTheme(bool lightTapped);
    void copyHandle();
    void onDeletionSettled(const SettingsState &state);

    SettingsPageServices &_services;
    bool _compact;
    bool _wasDeleting = false;
    QLabel *_name = nullptr;
    QLabel *_email = nullptr;
    SettingsDropdown *_language = nullptr;
    SettingsActionButton *_light = nullptr;
    SettingsActionButton *_dark = nullptr;
    QSlider *_fontSize = nullptr;
    QLabel *_fontSizeText = nullptr;
    SettingsDropdown *_reminder = nullptr;
    QLabel *_localSubtitle = nullptr;
    QLabel *_pushSubtitle = nullptr;
    SettingsToggle *_local = nullptr;
    SettingsToggle *_push = nullptr;
    SettingsToggle *_streak = nullptr;
    SettingsToggle *_reviewDue = nullptr;
    SettingsToggle *_emailReminders = nullptr;
    QWidget *_handleRow = nullptr;
    QLabel *_handle = nullptr;
    SettingsActionButton *_copy = nullptr;
    SettingsActionButton *_signOut = nullptr;
    SettingsActionButton *_delete = nullptr;
    QLabel *_deletionError = nullptr;
    int _copies = 0;
};
