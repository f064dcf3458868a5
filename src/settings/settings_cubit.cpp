/*
 * Loads, changes and clears what the settings show, keeping it all in one state value that
 * listeners follow. A setter writes to storage first, then publishes a copy of the current state
 * with the new value, and the notification setters finish with a sync that builds its snapshot
 * from that published state. The work runs in coroutines that can overlap, so each reads the state
 * afresh after a wait instead of keeping an older copy. A lifetime watch taken at the start of a
 * coroutine is checked after its waits, before members are used again.
 */
#include "settings/settings_cubit.h"

#include <algorithm>

#include "core/exceptions.h"
#include "data/account/account_repository.h"
#include "data/auth/auth_repository.h"
#include "data/listening/listening_cache_service.h"
#include "data/notifications/notification_repository.h"
#include "data/storage/local_preferences_service.h"
#include "data/storage/local_storage_service.h"
#include "domain/language_constants.h"
#include "offline/offline_content_service.h"
#include "settings/notification_registrar.h"

using namespace Qt::StringLiterals;

namespace {

const QString kUiLanguageKey = u"uiLanguageCode"_s;
const QString kReadingFontSizeKey = u"readingFontSize"_s;
constexpr double kDefaultReadingFontSize = 18.0;

// Whole values keep one fractional digit (18 is written 18.0).
QString fontSizeText(double size) {
    QString text = QString::number(size, 'g', 15);
    // 18 gives "18" and becomes "18.0", while 17.5 stays as it is. Exponent forms, nan and inf are
    // recognised by their letters and get no suffix, which would spoil them.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') &&
        !text.contains(u'i'))
        text += u".0";
    return text;
}

// The target language comes from the caller because it is not taken from the settings state;
// without one the snapshot carries none.
NotificationPreferenceSnapshot snapshotOf(const SettingsState &state,
                                          const std::optional<QString> &targetLanguage) {
    NotificationPreferenceSnapshot snapshot;
    snapshot.pushEnabled = state.pushNotificationsEnabled;
    snapshot.localReminderEnabled = state.localReminderEnabled;
    snapshot.emailEnabled = state.emailRemindersEnabled;
    snapshot.streakAlertsEnabled = state.streakAlertsEnabled;
    snapshot.reviewDueEnabled = state.reviewDueAlertsEnabled;
    snapshot.reminderMinuteOfDay = state.reminderMinuteOfDay;
    snapshot.targetLanguage = targetLanguage;
    snapshot.email = state.userEmail;
    return snapshot;
}

}  // namespace

// The services are held as references, so they must outlive this holder and its coroutines.
SettingsCubit::SettingsCubit(Services services, QObject *parent)
    : QObject(parent), _services(services) {
    _authSubscription = connect(&_services.auth, &IAuthRepository::authStatusChanged, this,
                                [this](AuthStatus status) { onAuthStatus(status); });
}

SettingsCubit::~SettingsCubit() { close(); }

// The subscription goes first, so that no later sign-in change starts work on a closed state.
void SettingsCubit::close() {
    disconnect(_authSubscription);
    _state.close();
}

void SettingsCubit::emitState(SettingsState next) {
    // Listeners are told only when the cell reports that the update took effect.
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

// A sign-in starts a reload that nobody awaits, while a sign-out clears the user fields at once.
// Other statuses leave the state alone.
void SettingsCubit::onAuthStatus(AuthStatus status) {
    if (status == AuthStatus::Authenticated) {
        reloadUserQuietly();
    } else if (status == AuthStatus::Unauthenticated) {
        SettingsState next = state();
        next.clearUserInfo();
        emitState(std::move(next));
    }
}

QCoro::Task<> SettingsCubit::reloadUserQuietly() {
    try {
        co_await loadUserInfo();
    } catch (...) {
        // A failure after a sign-in is not reported and leaves the state as it was.
    }
}

// The three loads run one after another and each publishes its own part. The first failure skips
// the loads after it, but what the earlier ones published stays beside the error text.
QCoro::Task<> SettingsCubit::initialize() {
    const Lifetime::Watch alive = _lifetime.watch();
    SettingsState loading = state();
    loading.isLoading = true;
    emitState(std::move(loading));
    try {
        co_await loadUserInfo();
        alive.check();
        co_await loadLocalPreferences();
        alive.check();
        co_await loadStorageUsage();
        alive.check();
        SettingsState done = state();
        done.isLoading = false;
        emitState(std::move(done));
    } catch (const std::exception &error) {
        // The check after a wait raises when the holder was released, and that lands here as well:
        // leave without touching members.
        if (!alive.alive()) co_return;
        // Read again rather than reusing the first copy, which would undo the parts loaded since.
        SettingsState failed = state();
        failed.isLoading = false;
        failed.errorMessage = u"Failed to load settings: " + describeException(error);
        emitState(std::move(failed));
    }
}

QCoro::Task<> SettingsCubit::loadUserInfo() {
    const Lifetime::Watch alive = _lifetime.watch();
    const AuthUser user = co_await _services.auth.getCurrentUser();
    alive.check();
    // An empty user leaves the state unchanged; clearing the user fields is left to the sign-out
    // path.
    if (user.isEmpty()) co_return;
    SettingsState next = state();
    next.userId = user.userId;
    // A missing name, email or picture keeps the value already shown, whereas the id and the two
    // roles are overwritten each time.
    if (const std::optional<QString> name = user.displayName()) next.userName = name;
    if (user.email) next.userEmail = user.email;
    if (user.photoUrl) next.userAvatarUrl = user.photoUrl;
    next.isAdmin = user.isAdmin();
    next.isTester = user.isTester();
    emitState(std::move(next));
}

QCoro::Task<> SettingsCubit::loadLocalPreferences() {
    const Lifetime::Watch alive = _lifetime.watch();
    // These references are taken before the first wait, so the reads below need no member of this
    // holder. That is why a single check after the last read is enough.
    LocalStorageService &storage = _services.storage;
    LocalPreferencesService &preferences = _services.preferences;
    const std::optional<QString> language = co_await storage.getString(kUiLanguageKey);
    const std::optional<QString> sizeText = co_await storage.getString(kReadingFontSizeKey);
    const bool push = co_await preferences.getPushNotificationsEnabled();
    const bool localReminder = co_await preferences.getLocalReminderEnabled();
    const bool email = co_await preferences.getEmailRemindersEnabled();
    const bool streak = co_await preferences.getStreakAlertsEnabled();
    const bool reviewDue = co_await preferences.getReviewDueAlertsEnabled();
    const std::optional<std::int64_t> minute = co_await preferences.getReminderMinuteOfDay();
    alive.check();
    SettingsState next = state();
    // Without a stored language the code "en" goes through the same normalization as a stored one.
    next.uiLanguageCode = LanguageConstants::normalize(language.value_or(u"en"_s));
    bool parsed = false;
    // Stored text "20.0" gives 20. Missing or unreadable text leaves parsed false, and the default
    // of 18 is used.
    const double size = sizeText ? sizeText->trimmed().toDouble(&parsed) : 0.0;
    next.readingFontSize = parsed ? size : kDefaultReadingFontSize;
    next.pushNotificationsEnabled = push;
    next.localReminderEnabled = localReminder;
    next.emailRemindersEnabled = email;
    next.streakAlertsEnabled = streak;
    next.reviewDueAlertsEnabled = reviewDue;
    next.reminderMinuteOfDay =
        static_cast<int>(minute.value_or(SettingsState::kDefaultReminderMinute));
    emitState(std::move(next));
}

// Each read reaches its service through a member, so the lifetime is checked after every wait.
// Nothing is published until all three figures are in, which keeps the sum and its parts
// consistent.
QCoro::Task<> SettingsCubit::loadStorageUsage() {
    const Lifetime::Watch alive = _lifetime.watch();
    const qint64 cache = co_await _services.listeningCache.getTotalCacheSize();
    alive.check();
    const qint64 downloads = co_await _services.offline.getTotalStorageUsed();
    alive.check();
    const QList<OfflineContentItem> items = co_await _services.offline.getCachedContent();
    alive.check();
    SettingsState next = state();
    next.temporaryCacheBytes = cache;
    next.offlineContentBytes = downloads;
    next.storageUsedBytes = cache + downloads;
    // The total is a fixed budget, not the measured size of the disk.
    next.storageTotalBytes = SettingsState::kStorageBudgetBytes;
    next.savedItemsCount = static_cast<int>(items.size());
    emitState(std::move(next));
}

// The tab is kept in the state only and is not stored, and the index is taken as given.
void SettingsCubit::setActiveTab(int index) {
    SettingsState next = state();
    next.activeTabIndex = index;
    emitState(std::move(next));
}

QCoro::Task<> SettingsCubit::setUiLanguage(QString code) {
    const Lifetime::Watch alive = _lifetime.watch();
    const QString normalized = LanguageConstants::normalize(code);
    // The write comes first: if it raises, the caller gets the failure and the state keeps the old
    // language.
    co_await _services.storage.setString(kUiLanguageKey, normalized);
    alive.check();
    SettingsState next = state();
    next.uiLanguageCode = normalized;
    emitState(std::move(next));
}

QCoro::Task<> SettingsCubit::setReadingFontSize(double size) {
    const Lifetime::Watch alive = _lifetime.watch();
    const QString text = fontSizeText(size);
    // Slider movements overlap and their writes may end in any order: the last movement wins.
    const std::uint64_t request = ++_fontSizeRequests;
    co_await _services.storage.setString(kReadingFontSizeKey, text);
    alive.check();
    // If 16 is request 1 and 20 is request 2, the counter stands at 2. When the write of 16 ends
    // last, 1 differs from 2 and the state keeps 20.
    if (request != _fontSizeRequests) co_return;
    SettingsState next = state();
    next.readingFontSize = size;
    emitState(std::move(next));
}

// The new value must be published before the sync, which reads it from the state. The switch may
// not stay on: a denied permission makes the sync store and publish it as off again.
QCoro::Task<> SettingsCubit::setPushNotificationsEnabled(bool enabled) {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await _services.preferences.setPushNotificationsEnabled(enabled);
    alive.check();
    SettingsState next = state();
    next.pushNotificationsEnabled = enabled;
    // An error or denial from an earlier attempt would otherwise remain visible beside the new
    // choice until the sync ends.
    next.notificationError.reset();
    next.notificationPermissionDenied = false;
    emitState(std::move(next));
    co_await sync(SyncKind::device, std::nullopt);
}

QCoro::Task<> SettingsCubit::setLocalReminderEnabled(bool enabled,
                                                     std::optional<QString> targetLanguage) {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await _services.preferences.setLocalReminderEnabled(enabled);
    alive.check();
    SettingsState next = state();
    next.localReminderEnabled = enabled;
    next.notificationError.reset();
    next.notificationPermissionDenied = false;
    emitState(std::move(next));
    // The language is passed on for this one sync and is not stored here.
    co_await syncForReminder(std::move(targetLanguage));
}

// Email reminders, like the streak and review-due alerts below, always use the device sync, even
// while push is off.
QCoro::Task<> SettingsCubit::setEmailRemindersEnabled(bool enabled) {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await _services.preferences.setEmailRemindersEnabled(enabled);
    alive.check();
    SettingsState next = state();
    next.emailRemindersEnabled = enabled;
    emitState(std::move(next));
    co_await sync(SyncKind::device, std::nullopt);
}

QCoro::Task<> SettingsCubit::setStreakAlertsEnabled(bool enabled) {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await _services.preferences.setStreakAlertsEnabled(enabled);
    alive.check();
    SettingsState next = state();
    next.streakAlertsEnabled = enabled;
    emitState(std::move(next));
    co_await sync(SyncKind::device, std::nullopt);
}

QCoro::Task<> SettingsCubit::setReviewDueAlertsEnabled(bool enabled) {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await _services.preferences.setReviewDueAlertsEnabled(enabled);
    alive.check();
    SettingsState next = state();
    next.reviewDueAlertsEnabled = enabled;
    emitState(std::move(next));
    co_await sync(SyncKind::device, std::nullopt);
}

QCoro::Task<> SettingsCubit::setReminderMinuteOfDay(int minute) {
    const Lifetime::Watch alive = _lifetime.watch();
    // 1500 becomes 1439, which is 23:59, and -5 becomes 0, which is midnight. The clamped value is
    // the one both stored and published.
    const int clamped = std::clamp(minute, 0, 1439);
    co_await _services.preferences.setReminderMinuteOfDay(clamped);
    alive.check();
    SettingsState next = state();
    next.reminderMinuteOfDay = clamped;
    emitState(std::move(next));
    co_await syncForReminder(std::nullopt);
}

QCoro::Task<> SettingsCubit::syncForReminder(std::optional<QString> targetLanguage) {
    // The push switch is read at this moment, after the caller has published its change.
    const SyncKind kind =
        state().pushNotificationsEnabled ? SyncKind::device : SyncKind::localReminder;
    co_await sync(kind, std::move(targetLanguage));
}

// Forces the device sync whatever the push switch says, unlike syncForReminder.
QCoro::Task<> SettingsCubit::syncNotificationDevice(std::optional<QString> targetLanguage) {
    co_await sync(SyncKind::device, std::move(targetLanguage));
}

QCoro::Task<> SettingsCubit::syncLocalReminder(std::optional<QString> targetLanguage) {
    co_await sync(SyncKind::localReminder, std::move(targetLanguage));
}

// Every notification sync runs through here: mark the state as syncing, hand a snapshot to the
// registrar, then publish the outcome. The kind decides which registrar call is made and which
// switch is turned off on a denial.
QCoro::Task<> SettingsCubit::sync(SyncKind kind, std::optional<QString> targetLanguage) {
    const Lifetime::Watch alive = _lifetime.watch();
    SettingsState syncing = state();
    syncing.isSyncingNotifications = true;
    syncing.notificationError.reset();
    emitState(std::move(syncing));
    // Taken before the wait, so a change made while the registrar works is not part of this sync.
    NotificationPreferenceSnapshot snapshot = snapshotOf(state(), targetLanguage);
    NotificationRegistrar &notifications = _services.notifications;
    RegistrationOutcome result;
    if (kind == SyncKind::device) {
        result = co_await notifications.syncDevice(std::move(snapshot));
    } else {
        result = co_await notifications.syncLocalReminder(std::move(snapshot));
    }
    alive.check();
    if (result.permissionDenied) {
        if (kind == SyncKind::device) {
            // The stored switch is turned off as well as the shown one; otherwise the next load of
            // the preferences would bring it back on. Only the switch of the synced kind is
            // affected.
            co_await _services.preferences.setPushNotificationsEnabled(false);
        } else {
            co_await _services.preferences.setLocalReminderEnabled(false);
        }
        alive.check();
        // Read after both waits, so other settings changed meanwhile are kept.
        SettingsState denied = state();
        if (kind == SyncKind::device) {
            denied.pushNotificationsEnabled = false;
        } else {
            denied.localReminderEnabled = false;
        }
        denied.isSyncingNotifications = false;
        denied.notificationPermissionDenied = true;
        denied.notificationError = result.errorMessage;
        emitState(std::move(denied));
        co_return;
    }
    SettingsState done = state();
    done.isSyncingNotifications = false;
    done.notificationPermissionDenied = false;
    if (result.registered) {
        done.notificationError.reset();
    } else {
        // An outcome that is neither registered nor denied passes its message on; without a
        // message no error is shown.
        done.notificationError = result.errorMessage;
    }
    emitState(std::move(done));
}

// The backend request comes before any local clearing, so a refusal there ends the sequence with
// local data intact. The result is given three ways: as state, as a signal and as the returned
// value.
QCoro::Task<bool> SettingsCubit::deleteAccount() {
    const Lifetime::Watch alive = _lifetime.watch();
    SettingsState deleting = state();
    deleting.isDeletingAccount = true;
    deleting.accountDeletionError.reset();
    emitState(std::move(deleting));
    std::optional<QString> failure;
    try {
        co_await _services.accounts.requestAccountDeletion();
        alive.check();
        co_await _services.listeningCache.clearAllCache();
        alive.check();
        co_await _services.offline.clearAllContent();
        alive.check();
        // The deleted user's archived profile copies go too, not only the live keys.
        co_await _services.preferences.clearDeletedAccountProfile();
        alive.check();
    } catch (const ReleasedError &) {
        // Must stand ahead of the general handler: a released holder has to leave the coroutine
        // here, not go on to the failure branch, which writes to the state.
        throw;
    } catch (const std::exception &error) {
        failure = u"Account deletion failed: " + describeException(error);
    }
    if (failure) {
        SettingsState failed = state();
        failed.isDeletingAccount = false;
        failed.accountDeletionError = failure;
        emitState(std::move(failed));
        Q_EMIT accountDeletionFinished(false);
        co_return false;
    }
    try {
        co_await _services.auth.signOut();
    } catch (...) {
        // The account is gone; a failed sign-out changes nothing of that.
    }
    alive.check();
    SettingsState done = state();
    done.isDeletingAccount = false;
    // The user fields are cleared here too, so they go even when the sign-out failed and no status
    // change arrives.
    done.clearUserInfo();
    emitState(std::move(done));
    // Emitted after the state, so a listener that reads the state finds the deletion finished.
    Q_EMIT accountDeletionFinished(true);
    co_return true;
}

// The user fields are not touched here; they are cleared when the repository reports the
// unauthenticated status.
QCoro::Task<> SettingsCubit::signOut() { co_await _services.auth.signOut(); }

// The listening cache is always cleared, the downloads only on request. It shares the loading flag
// and the error message with initialize.
QCoro::Task<> SettingsCubit::clearStorage(bool includeDownloads) {
    const Lifetime::Watch alive = _lifetime.watch();
    SettingsState clearing = state();
    clearing.isLoading = true;
    emitState(std::move(clearing));
    try {
        co_await _services.listeningCache.clearAllCache();
        alive.check();
        if (includeDownloads) {
            co_await _services.offline.clearAllContent();
            alive.check();
        }
        // The figures are measured again before the loading flag falls, so the finished state
        // shows what is left.
        co_await loadStorageUsage();
        alive.check();
        SettingsState done = state();
        done.isLoading = false;
        emitState(std::move(done));
        Q_EMIT storageCleared(includeDownloads, std::nullopt);
    } catch (const std::exception &error) {
        if (!alive.alive()) co_return;
        SettingsState failed = state();
        failed.isLoading = false;
        // The same text goes into the state and the signal.
        const QString text = u"Failed to clear storage: " + describeException(error);
        failed.errorMessage = text;
        emitState(std::move(failed));
        Q_EMIT storageCleared(includeDownloads, text);
    }
}

#include "moc_settings_cubit.cpp"
