#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <memory>

#include "account/user_profile_state.h"
#include "core/clock.h"
#include "core/lifetime.h"
#include "core/state_cell.h"
#include "core/timer_source.h"
#include "domain/roadmap.h"

class IAuthRepository;
class IRoadmapRepository;
class LocalPreferencesService;
class UserProfileService;
enum class AuthStatus;

// The one app-wide learner profile. Local first: every value lives in the preference keys;
// initialize() reads them and completes them from the learner's latest roadmap, a fresh
// welcome selection and the cloud copy. Every settled change is pushed to the cloud copy
// 1,500 ms after the last one. Signing in initializes; signing out shows the empty profile
// and drops a pending push, so nothing of one learner is sent for the next.
class UserProfileCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kCloudSyncDelay{1500};
    // A welcome selection younger than this is claimed at the next initialize.
    static constexpr std::chrono::hours kWelcomeSelectionLifetime{1};

    UserProfileCubit(IAuthRepository &auth, LocalPreferencesService &preferences,
                     UserProfileService &profileService, IRoadmapRepository &roadmaps,
                     const Clock &clock = SystemClock::instance(),
                     TimerSource &timers = QtTimerSource::instance(), QObject *parent = nullptr);
    ~UserProfileCubit() override;

    [[nodiscard]] const UserProfileState &state() const { return _state.get(); }

    // Loads and reconciles the profile; never raises (a failure publishes the previous
    // profile, no longer loading).
    QCoro::Task<> initialize();

    // Each writes its preference first and raises the write's failure (the state is then
    // unchanged); codes are normalised and levels upper-cased.
    QCoro::Task<> setNativeLanguage(QString code);
    QCoro::Task<> setTargetLanguage(QString code);
    QCoro::Task<> setCefrLevel(QString level);
    QCoro::Task<> setMotivation(QString code);
    QCoro::Task<> setProfession(QString text);
    QCoro::Task<> setInterests(QStringList interests);
    QCoro::Task<> setDailyGoalMinutes(std::int64_t minutes);
    QCoro::Task<> markOnboardingCompleted();
    QCoro::Task<> markPlacementPending();
    QCoro::Task<> clearPlacementPending();

    // Keeps the visitor's welcome choice for the sign-in that follows; publishes nothing.
    QCoro::Task<> persistWelcomeSelection(QString nativeCode, QString targetCode);
    QCoro::Task<> clearProfile();

    // Ends the auth subscription and the pending cloud push; publishes nothing afterwards.
    void close();
    [[nodiscard]] bool isClosed() const { return _state.isClosed(); }
    [[nodiscard]] bool hasPendingCloudSyncForTesting() const { return _syncCall != nullptr; }

Q_SIGNALS:
    void stateChanged(const UserProfileState &state);

private:
    void onAuthStatus(AuthStatus status);
    void emitState(UserProfileState next);
    void scheduleCloudSync();
    QCoro::Task<> syncToCloud();
    QCoro::Task<> load();
    QCoro::Task<std::optional<Roadmap>> recoverFromBackend();

    IAuthRepository &_auth;
    LocalPreferencesService &_preferences;
    UserProfileService &_profileService;
    IRoadmapRepository &_roadmaps;
    const Clock &_clock;
    TimerSource &_timers;
    StateCell<UserProfileState> _state;
    QMetaObject::Connection _authSubscription;
    std::unique_ptr<ScheduledCall> _syncCall;
    Lifetime _lifetime;
    bool _isInitializing = false;
    // Between a sign-out and the next initialize no state is pushed to the cloud.
    bool _signedOut = false;
};
