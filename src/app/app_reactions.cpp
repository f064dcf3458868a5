/*
 * Reacts to sign-in and profile changes by recording the daily streak, syncing notifications and
 * asking for a restart when the signed-in user is not the owner of the local data. The slots start
 * coroutines without awaiting them, so those handle their own failures and check the lifetime
 * after an await. The streak needs both a signed-in user and a target language, which can arrive
 * in either order; both slots therefore try, and a key filters out repeats.
 */
#include "app/app_reactions.h"

#include "account/user_profile_cubit.h"
#include "core/current_user.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/progress/progress_repository.h"
#include "data/storage/local_preferences_service.h"
#include "frame/notification_sync.h"
#include "roadmap/learning/learning_progress_service.h"

using namespace Qt::StringLiterals;

// Connecting does not replay the current states, so nothing runs until the next change of either
// source.
AppReactions::AppReactions(Services services, std::optional<QString> boundOwner, QObject *parent)
    : QObject(parent), _services(services), _ownerSub(std::move(boundOwner)) {
    connect(&services.auth, &AuthBloc::stateChanged, this, &AppReactions::onAuthState);
    connect(&services.profile, &UserProfileCubit::stateChanged, this,
            &AppReactions::onProfileState);
}

void AppReactions::onAuthState(const AuthState &state) {
    if (!std::holds_alternative<AuthAuthenticated>(state)) return;
    tryRecordDailyStreak();
    handleAuthenticatedOwner();
}

void AppReactions::onProfileState(const UserProfileState &state) {
    if (state.isLoading || !state.targetLanguageCode || state.targetLanguageCode->isEmpty()) return;
    tryRecordDailyStreak();
    const QString target = *state.targetLanguageCode;
    if (_services.notifications) _services.notifications->syncNotificationDevice(target);
    syncReminder(target);
}

// Takes the language by value because the caller's string ends before the coroutine does. The
// reminder is synced only if the learner has been prompted and has it enabled.
QCoro::Task<> AppReactions::syncReminder(QString targetLanguage) {
    const Lifetime::Watch alive = _lifetime.watch();
    LocalPreferencesService *preferences = _services.preferences;
    NotificationSync *notifications = _services.notifications;
    if (!preferences || !notifications) co_return;
    try {
        const bool prompted = co_await preferences->hasPromptedReminderOptIn();
        alive.check();
        if (!prompted) co_return;
        const bool enabled = co_await preferences->getLocalReminderEnabled();
        alive.check();
        if (!enabled) co_return;
        co_await notifications->syncLocalReminder(targetLanguage);
    } catch (const std::exception &error) {
        // Needed in the handler too, since a failed await can also resume after this object is
        // gone.
        alive.check();
        diag::print(u"Notifications", u"Reminder sync failed: "_s + describeException(error));
    }
}

// The key joins target language and local date, so switching from "de" to "fr" on one day records
// a second time, while repeated state changes for "de" do not.
void AppReactions::tryRecordDailyStreak() {
    if (!_active || !std::holds_alternative<AuthAuthenticated>(_services.auth.state())) return;
    const std::optional<QString> target = _services.profile.state().targetLanguageCode;
    if (!target || target->isEmpty()) return;
    const QString date = _services.clock.now().toLocalDateText();
    const QString key = *target + u':' + date;
    if (key == _streakKeyInFlight || key == _lastStreakKey) return;
    // Set before the call because a QCoro task runs at once up to its first real suspension. If it
    // finished right there, setting the key afterwards would leave it in flight and block later
    // tries.
    _streakKeyInFlight = key;
    recordDailyStreak(*target, date, key);
}

QCoro::Task<> AppReactions::recordDailyStreak(QString targetLanguage, QString date, QString key) {
    const Lifetime::Watch alive = _lifetime.watch();
    IProgressRepository *progress = &_services.progress;
    ILearningProgressService *learningProgress = &_services.learningProgress;
    try {
        AwardXpOptions options;
        options.clientLocalDate = date;
        const QString action = u"daily_login"_s;
        const LearningProgress awarded =
            co_await progress->awardXp(action, targetLanguage, options);
        alive.check();
        // Marked done once the award succeeds and before the reload, so a failing reload does not
        // award again. If the award itself fails, the key stays unmarked and a later state change
        // retries.
        _lastStreakKey = key;
        co_await learningProgress->loadProgress(targetLanguage);
        diag::print(u"[Streak] Recorded daily app-open streak for "_s + targetLanguage + u": " +
                    QString::number(awarded.currentStreak));
    } catch (const std::exception &error) {
        alive.check();
        diag::print(u"[Streak] Failed to record daily app-open streak: "_s +
                    describeException(error));
    }
    alive.check();
    // Another language may have started meanwhile: when "de" finishes after "fr" began, the key of
    // "fr" must stay in place.
    if (_streakKeyInFlight == key) _streakKeyInFlight.reset();
}

// Compares the signed-in user with the owner of the local data. If the user id cannot be read, the
// owner stays as it was and the next authenticated state tries again.
QCoro::Task<> AppReactions::handleAuthenticatedOwner() {
    const Lifetime::Watch alive = _lifetime.watch();
    CurrentUser *currentUser = &_services.currentUser;
    QString sub;
    try {
        sub = co_await currentUser->sub();
    } catch (...) {
        co_return;
    }
    alive.check();
    // With no owner yet, the first user becomes the owner and no restart is asked for.
    if (!_ownerSub) {
        _ownerSub = sub;
        co_return;
    }
    if (sub == *_ownerSub) co_return;
    diag::print(u"MyApp",
                u"Signed-in user differs from the owner of the local data; remounting to "
                u"rebind it"_s);
    // Once: the restart discards this object with the tree.
    _ownerSub = sub;
    Q_EMIT restartRequested();
}

#include "moc_app_reactions.cpp"
