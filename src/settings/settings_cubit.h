#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <cstdint>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "domain/auth_user.h"
#include "settings/settings_state.h"

class IAccountRepository;
class IAuthRepository;
class ListeningCacheService;
class LocalPreferencesService;
class LocalStorageService;
class NotificationRegistrar;
class OfflineContentService;

// The application-wide holder behind the settings: loads the signed-in user, the stored
// preferences and the storage figures, stores every change and syncs the notification wishes,
// clears storage and deletes the account. It follows the sign-in state of its own auth
// repository. It owns none of what it uses.
class SettingsCubit final : public QObject {
    Q_OBJECT
public:
    struct Services {
        IAuthRepository &auth;
        LocalStorageService &storage;
        LocalPreferencesService &preferences;
        // Account deletion on the backend.
        IAccountRepository &accounts;
        // The application-level listening cache.
        ListeningCacheService &listeningCache;
        OfflineContentService &offline;
        NotificationRegistrar &notifications;
    };

    explicit SettingsCubit(Services services, QObject *parent = nullptr);
    ~SettingsCubit() override;

    [[nodiscard]] const SettingsState &state() const { return _state.get(); }

    QCoro::Task<> initialize();
    void setActiveTab(int index);
    QCoro::Task<> setUiLanguage(QString code);
    QCoro::Task<> setReadingFontSize(double size);
    QCoro::Task<> setPushNotificationsEnabled(bool enabled);
    QCoro::Task<> setLocalReminderEnabled(bool enabled,
                                          std::optional<QString> targetLanguage = std::nullopt);
    QCoro::Task<> setEmailRemindersEnabled(bool enabled);
    QCoro::Task<> setStreakAlertsEnabled(bool enabled);
    QCoro::Task<> setReviewDueAlertsEnabled(bool enabled);
    // Clamped to 0..1439.
    QCoro::Task<> setReminderMinuteOfDay(int minute);
    QCoro::Task<> syncNotificationDevice(std::optional<QString> targetLanguage = std::nullopt);
    QCoro::Task<> syncLocalReminder(std::optional<QString> targetLanguage = std::nullopt);
    // True when the account was deleted; a refused request leaves every local thing in place.
    QCoro::Task<bool> deleteAccount();
    // Raises the repository's failure.
    QCoro::Task<> signOut();
    QCoro::Task<> clearStorage(bool includeDownloads);
    void close();

Q_SIGNALS:
    void stateChanged(const SettingsState &state);
    // A clearing of storage ended: no failure when it succeeded, else its text.
    void storageCleared(bool includedDownloads, const std::optional<QString> &failure);
    // An account deletion ended; deleted when the account is gone and the user signed out.
    void accountDeletionFinished(bool deleted);

private:
    enum class SyncKind { device, localReminder };

    void emitState(SettingsState next);
    void onAuthStatus(AuthStatus status);
    QCoro::Task<> loadUserInfo();
    QCoro::Task<> reloadUserQuietly();
    QCoro::Task<> loadLocalPreferences();
    QCoro::Task<> loadStorageUsage();
    QCoro::Task<> sync(SyncKind kind, std::optional<QString> targetLanguage);
    // The local-reminder sync while push is off, else the device sync.
    QCoro::Task<> syncForReminder(std::optional<QString> targetLanguage);

    Services _services;
    StateCell<SettingsState> _state;
    QMetaObject::Connection _authSubscription;
    std::uint64_t _fontSizeRequests = 0;
    Lifetime _lifetime;
};
