#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

#include "account/auth_bloc.h"
#include "account/user_profile_state.h"
#include "core/clock.h"
#include "core/lifetime.h"

class CurrentUser;
class ILearningProgressService;
class IProgressRepository;
class LocalPreferencesService;
class NotificationSync;
class UserProfileCubit;

// What the application does when the sign-in state or the learner profile changes:
// records the daily app-open streak (once per target language and local day), restarts
// the whole tree when the signed-in identity is not the one the local data is bound to,
// and keeps the notification registration and reminder in step with the target language.
class AppReactions final : public QObject {
    Q_OBJECT
public:
    struct Services {
        AuthBloc &auth;
        UserProfileCubit &profile;
        IProgressRepository &progress;
        ILearningProgressService &learningProgress;
        CurrentUser &currentUser;
        const Clock &clock;
        // Optional: without them the profile reaction syncs no notifications.
        NotificationSync *notifications = nullptr;
        LocalPreferencesService *preferences = nullptr;
    };

    // `boundOwner` is the identity the local database and preference keys were bound to
    // when this composition started ("guest" when nobody was signed in): the first
    // signed-in identity that differs from it asks for a restart.
    AppReactions(Services services, std::optional<QString> boundOwner, QObject *parent = nullptr);

    // The streak is recorded only once the application stands.
    void setActive(bool active) { _active = active; }

    void tryRecordDailyStreak();
    // Runs on every signed-in state.
    QCoro::Task<> handleAuthenticatedOwner();
    [[nodiscard]] const std::optional<QString> &ownerSub() const { return _ownerSub; }
    [[nodiscard]] const std::optional<QString> &lastStreakKey() const { return _lastStreakKey; }

Q_SIGNALS:
    // The root view answers with a restart of the whole tree.
    void restartRequested();

private:
    void onAuthState(const AuthState &state);
    void onProfileState(const UserProfileState &state);
    QCoro::Task<> recordDailyStreak(QString targetLanguage, QString date, QString key);
    QCoro::Task<> syncReminder(QString targetLanguage);

    Services _services;
    bool _active = false;
    std::optional<QString> _ownerSub;
    std::optional<QString> _streakKeyInFlight;
    std::optional<QString> _lastStreakKey;
    Lifetime _lifetime;
};
