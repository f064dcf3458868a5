#pragma once

#include <QString>
#include <optional>

// The application's settings as the settings screens show them: who is signed in, the
// interface language and reading size, the notification wishes, the storage figures, and
// the progress and failures of notification sync and account deletion.
struct SettingsState {
    static constexpr qint64 kStorageBudgetBytes = 524'288'000;
    static constexpr int kDefaultReminderMinute = 1200;

    int activeTabIndex = 0;
    std::optional<QString> userId;
    std::optional<QString> userName;
    std::optional<QString> userEmail;
    std::optional<QString> userAvatarUrl;
    QString uiLanguageCode = QStringLiteral("en");
    double readingFontSize = 18.0;
    bool pushNotificationsEnabled = false;
    bool localReminderEnabled = true;
    bool emailRemindersEnabled = false;
    bool streakAlertsEnabled = true;
    bool reviewDueAlertsEnabled = true;
    int reminderMinuteOfDay = kDefaultReminderMinute;
    bool isSyncingNotifications = false;
    bool notificationPermissionDenied = false;
    std::optional<QString> notificationError;
    // temporaryCacheBytes + offlineContentBytes
    qint64 storageUsedBytes = 0;
    qint64 temporaryCacheBytes = 0;
    qint64 offlineContentBytes = 0;
    // kStorageBudgetBytes once loaded
    qint64 storageTotalBytes = 0;
    int savedItemsCount = 0;
    // Loading or clearing storage is running.
    bool isLoading = false;
    std::optional<QString> errorMessage;
    bool isDeletingAccount = false;
    std::optional<QString> accountDeletionError;
    bool isAdmin = false;
    bool isTester = false;

    // Forgets who is signed in (the four user fields and both group flags).
    void clearUserInfo();
    [[nodiscard]] QString toString() const;
    bool operator==(const SettingsState &) const = default;
};
