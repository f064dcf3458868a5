/*
 * Gives the settings state its two hand-written operations: forgetting the signed-in user and
 * printing each field as one line of text. The two small helpers turn optional strings and flags
 * into words for that line. Neither operation touches anything outside the object.
 */
#include "settings/settings_state.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// An unset value prints as null while an empty string prints as nothing, so the two can be told
// apart in the output.
QString text(const std::optional<QString> &value) { return value.value_or(u"null"_s); }
QString flag(bool value) { return value ? u"true"_s : u"false"_s; }

}  // namespace

// Only the account's own fields go back to their defaults; language, font size, reminder wishes
// and storage figures stay as they were.
void SettingsState::clearUserInfo() {
    userId.reset();
    userName.reset();
    userEmail.reset();
    userAvatarUrl.reset();
    isAdmin = false;
    isTester = false;
}

QString SettingsState::toString() const {
    // The list is kept by hand, so a new member has to be added here as well, whereas the
    // defaulted operator== picks it up by itself. A readingFontSize of 18.0 prints as 18.
    const QStringList fields{
        u"activeTabIndex: "_s + QString::number(activeTabIndex),
        u"userId: "_s + text(userId),
        u"userName: "_s + text(userName),
        u"userEmail: "_s + text(userEmail),
        u"userAvatarUrl: "_s + text(userAvatarUrl),
        u"uiLanguageCode: "_s + uiLanguageCode,
        u"readingFontSize: "_s + QString::number(readingFontSize),
        u"pushNotificationsEnabled: "_s + flag(pushNotificationsEnabled),
        u"localReminderEnabled: "_s + flag(localReminderEnabled),
        u"emailRemindersEnabled: "_s + flag(emailRemindersEnabled),
        u"streakAlertsEnabled: "_s + flag(streakAlertsEnabled),
        u"reviewDueAlertsEnabled: "_s + flag(reviewDueAlertsEnabled),
        u"reminderMinuteOfDay: "_s + QString::number(reminderMinuteOfDay),
        u"isSyncingNotifications: "_s + flag(isSyncingNotifications),
        u"notificationPermissionDenied: "_s + flag(notificationPermissionDenied),
        u"notificationError: "_s + text(notificationError),
        u"storageUsedBytes: "_s + QString::number(storageUsedBytes),
        u"temporaryCacheBytes: "_s + QString::number(temporaryCacheBytes),
        u"offlineContentBytes: "_s + QString::number(offlineContentBytes),
        u"storageTotalBytes: "_s + QString::number(storageTotalBytes),
        u"savedItemsCount: "_s + QString::number(savedItemsCount),
        u"isLoading: "_s + flag(isLoading),
        u"errorMessage: "_s + text(errorMessage),
        u"isDeletingAccount: "_s + flag(isDeletingAccount),
        u"accountDeletionError: "_s + text(accountDeletionError),
        u"isAdmin: "_s + flag(isAdmin),
        u"isTester: "_s + flag(isTester)};
    return u"SettingsState("_s + fields.join(u", ") + u')';
}
