/*
 * Holds the learner's profile as one state and keeps it in step with local preferences and the
 * cloud. Signing in runs initialize and load, which read the preferences, fill gaps from a roadmap
 * or the welcome selection, merge a newer cloud copy and emit the settled profile; signing out
 * emits the empty one. The setters that change the state store first and then emit. State changes
 * pass through emitState, which also plans a delayed cloud push, held back by the shared flags
 * _isInitializing and _signedOut.
 */
#include "account/user_profile_cubit.h"

#include <algorithm>

#include "account/user_profile_service.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/auth/auth_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/storage/local_preferences_service.h"
#include "domain/language_constants.h"

using namespace Qt::StringLiterals;

namespace {

// An empty string counts as missing, as it would be no use as a language or level.
bool presentUserProfileCubit(const std::optional<QString> &value) {
    return value && !value->isEmpty();
}

// The time a roadmap sorts by: its update time, else its creation time.
std::optional<DateTime> recency(const Roadmap &roadmap) {
    return roadmap.updatedAt ? roadmap.updatedAt : roadmap.createdAt;
}

// The test is for a value, not for text, so an empty string from the cloud still replaces the
// local one.
template <typename T>
std::optional<T> cloudOr(const std::optional<T> &cloud, const std::optional<T> &local) {
    return cloud ? cloud : local;
}

// A list has no separate form for "not given", so an empty cloud list counts as no answer and the
// local entries stay.
QStringList cloudOr(const QStringList &cloud, const QStringList &local) {
    return cloud.isEmpty() ? local : cloud;
}

}  // namespace

UserProfileCubit::UserProfileCubit(IAuthRepository &auth, LocalPreferencesService &preferences,
                                   UserProfileService &profileService, IRoadmapRepository &roadmaps,
                                   const Clock &clock, TimerSource &timers, QObject *parent)
    : QObject(parent),
      _auth(auth),
      _preferences(preferences),
      _profileService(profileService),
      _roadmaps(roadmaps),
      _clock(clock),
      _timers(timers),
      _state(UserProfileState::initial()) {
    // The connection is kept so that close() can cut it before the object is destroyed. Nothing is
    // loaded here; that waits for an Authenticated signal or a call to initialize.
    _authSubscription =
        connect(&auth, &IAuthRepository::authStatusChanged, this, &UserProfileCubit::onAuthStatus);
}

UserProfileCubit::~UserProfileCubit() { close(); }

// Also called by the destructor. A push still waiting is dropped, not sent early.
void UserProfileCubit::close() {
    disconnect(_authSubscription);
    _syncCall.reset();
    _state.close();
}

void UserProfileCubit::onAuthStatus(AuthStatus status) {
    switch (status) {
        case AuthStatus::Authenticated:
            initialize();
            break;
        case AuthStatus::Unauthenticated:
            // Must be set before the emission below: emitState would otherwise plan a push, and
            // the empty profile would go to the cloud.
            _signedOut = true;
            _syncCall.reset();
            emitState(UserProfileState::empty());
            break;
        // The status isn't settled yet, so the profile on show is neither reloaded nor emptied.
        case AuthStatus::Unknown:
            break;
    }
}

// When update refuses the new state there is neither a signal nor a push. The loading flag is read
// back from _state because next has been moved from.
void UserProfileCubit::emitState(UserProfileState next) {
    if (!_state.update(std::move(next))) return;
    Q_EMIT stateChanged(_state.get());
    if (!_state.get().isLoading && !_isInitializing) scheduleCloudSync();
}

// Assigning _syncCall replaces the call still waiting, so several quick edits end in one push,
// kCloudSyncDelay after the last of them.
void UserProfileCubit::scheduleCloudSync() {
    if (_signedOut || _state.isClosed()) return;
    _syncCall = _timers.callAfter(kCloudSyncDelay, [this] {
        _syncCall.reset();
        syncToCloud();
    });
}

QCoro::Task<> UserProfileCubit::syncToCloud() {
    const Lifetime::Watch alive = _lifetime.watch();
    // A copy, so the push sends the profile as it was at this moment. An edit made during the wait
    // plans a push of its own.
    const ProfileSyncInput profile = _state.get();
    UserProfileService *service = &_profileService;
    LocalPreferencesService *preferences = &_preferences;
    const Clock *clock = &_clock;
    try {
        const bool synced = co_await service->syncProfile(profile);
        // Without a successful push the old sync time stays, and load goes on comparing the cloud
        // copy against that.
        if (!synced) co_return;
        alive.check();
        // Taken after the push, so that load doesn't mistake this device's own upload for a newer
        // cloud copy, provided the clocks agree.
        const DateTime now = clock->now().toUtc();
        co_await preferences->setProfileSyncedAt(now);
    } catch (const std::exception &error) {
        alive.check();
        VAMU_DEBUG(u"[UserProfileCubit] Cloud sync failed: "_s + describeException(error));
    }
}

QCoro::Task<> UserProfileCubit::initialize() {
    const Lifetime::Watch alive = _lifetime.watch();
    // Set before the first emission, so that no state emitted while loading can start a push of a
    // half-loaded profile.
    _isInitializing = true;
    _signedOut = false;
    // A push still waiting belongs to the profile being replaced.
    _syncCall.reset();
    // Only the loading flag changes; the previous values stay visible until load emits the new
    // profile.
    emitState(_state.get().copyWith({.isLoading = true}));
    try {
        co_await load();
    } catch (const std::exception &error) {
        alive.check();
        VAMU_DEBUG(u"[UserProfileCubit] Initialize failed: "_s + describeException(error));
        // On failure the earlier values remain and just the loading flag is taken back, so
        // listeners don't wait for ever.
        _isInitializing = false;
        emitState(_state.get().copyWith({.isLoading = false}));
    }
    alive.check();
    _isInitializing = false;
}

// Finds the user's most recent roadmap. An error, no user and no roadmap all give nullopt, so load
// carries on with its other sources instead of failing.
QCoro::Task<std::optional<Roadmap>> UserProfileCubit::recoverFromBackend() {
    const Lifetime::Watch alive = _lifetime.watch();
    IAuthRepository *auth = &_auth;
    IRoadmapRepository *roadmaps = &_roadmaps;
    try {
        const AuthUser user = co_await auth->getCurrentUser();
        alive.check();
        if (user.isEmpty()) co_return std::nullopt;
        QList<Roadmap> found = co_await roadmaps->listByUser(user.userId);
        if (found.isEmpty()) co_return std::nullopt;
        // Newest first: a roadmap created in June and never updated comes before one updated in
        // May. Being stable, the sort keeps equal times in the order the repository gave.
        std::stable_sort(found.begin(), found.end(), [](const Roadmap &a, const Roadmap &b) {
            const std::optional<DateTime> left = recency(a);
            const std::optional<DateTime> right = recency(b);
            // Roadmaps without a date go last. Two undated ones compare false both ways, which the
            // sort needs for a consistent order.
            if (!left || !right) return left.has_value() && !right.has_value();
            return left->isAfter(*right);
        });
        co_return found.first();
    } catch (const std::exception &error) {
        alive.check();
        VAMU_DEBUG(u"[UserProfileCubit] Backend recovery failed: "_s + describeException(error));
        co_return std::nullopt;
    }
}

// Gathers everything in local variables and emits once at the end, so a failure midway leaves the
// state's values as they were. What it has already written to the preferences stays. The order of
// sources matters, since later steps only fill or override what earlier ones left.
QCoro::Task<> UserProfileCubit::load() {
    const Lifetime::Watch alive = _lifetime.watch();
    LocalPreferencesService *prefs = &_preferences;
    UserProfileService *profileService = &_profileService;
    const Clock *clock = &_clock;

    // Both steps may change what is stored, so they have to finish before the first value is read.
    co_await prefs->purgeLegacyKeys();
    alive.check();
    co_await prefs->ensureOwnerIsCurrentUser();
    alive.check();

    std::optional<QString> native = co_await prefs->getNativeLanguage();
    alive.check();
    std::optional<QString> target = co_await prefs->getTargetLanguage();
    alive.check();
    std::optional<QString> level = co_await prefs->getCefrLevel();
    alive.check();
    std::optional<QString> motivation = co_await prefs->getMotivation();
    alive.check();
    std::optional<std::int64_t> dailyGoal = co_await prefs->getDailyGoalMinutes();
    alive.check();
    QStringList interests = co_await prefs->getInterests();
    alive.check();
    QStringList hobbies = co_await prefs->getHobbies();
    alive.check();
    std::optional<QString> profession = co_await prefs->getProfession();
    alive.check();
    QStringList objectives = co_await prefs->getLearningObjectives();
    alive.check();
    QStringList topics = co_await prefs->getPreferredTopics();
    alive.check();
    std::optional<QString> displayName = co_await prefs->getDisplayName();
    alive.check();
    std::optional<QString> avatarId = co_await prefs->getAvatarId();
    alive.check();
    std::optional<QString> ageGroup = co_await prefs->getAgeGroup();
    alive.check();
    std::optional<QString> gender = co_await prefs->getGender();
    alive.check();
    std::optional<QString> correctionStyle = co_await prefs->getCorrectionStyle();
    alive.check();
    std::optional<QString> tutorPersonality = co_await prefs->getTutorPersonality();
    alive.check();
    std::optional<DateTime> completedAt = co_await prefs->getOnboardingCompletedAt();
    alive.check();

    // All three are required: with native and target set but no level, the profile still goes
    // through recovery below.
    const bool configured = presentUserProfileCubit(native) && presentUserProfileCubit(target) &&
                            presentUserProfileCubit(level);
    // A complete profile without a completion date gets one now. It is read back afterwards, so
    // the state carries the same value as the storage.
    if (configured && !completedAt) {
        co_await prefs->markOnboardingCompleted();
        alive.check();
        completedAt = co_await prefs->getOnboardingCompletedAt();
        alive.check();
    }

    bool restoredFromRoadmap = false;
    if (!configured) {
        const std::optional<Roadmap> roadmap = co_await recoverFromBackend();
        alive.check();
        if (roadmap) {
            // Set even if the roadmap lacks a language or level, because the roadmap alone is what
            // the English fallback further down depends on.
            restoredFromRoadmap = true;
            // The roadmap's value replaces a local one, but an empty value there doesn't erase it.
            // The same goes for the level.
            if (presentUserProfileCubit(roadmap->targetLanguage)) {
                co_await prefs->setTargetLanguage(*roadmap->targetLanguage);
                alive.check();
                target = roadmap->targetLanguage;
            }
            if (presentUserProfileCubit(roadmap->cefrLevel)) {
                co_await prefs->setCefrLevel(*roadmap->cefrLevel);
                alive.check();
                level = roadmap->cefrLevel;
            }
            // Having a roadmap is taken as proof that onboarding was finished at some time.
            if (!completedAt) {
                co_await prefs->markOnboardingCompleted();
                alive.check();
                completedAt = co_await prefs->getOnboardingCompletedAt();
                alive.check();
            }
            VAMU_DEBUG(u"[UserProfileCubit] ✅ Recovered profile from backend roadmap (target="_s +
                       target.value_or(QString()) + u", cefr=" + level.value_or(QString()) + u')');
        }
    }

    if (!presentUserProfileCubit(target)) {
        // The whole selection is read before anything is written: an installation that is
        // being replaced may claim and clear it at the same time.
        const std::optional<QString> pendingTarget = co_await prefs->getPendingTargetLanguage();
        alive.check();
        const std::optional<QString> pendingNative = co_await prefs->getPendingNativeLanguage();
        alive.check();
        const std::optional<DateTime> savedAt = co_await prefs->getPendingSavedAt();
        alive.check();
        // Brought to microseconds to match the clock difference. If the lifetime were one hour,
        // that would be 3,600,000,000, and a selection saved exactly that long ago would no longer
        // be fresh.
        const std::int64_t lifetime =
            std::chrono::duration_cast<std::chrono::microseconds>(kWelcomeSelectionLifetime)
                .count();
        // A selection without a saved time can't show its age and counts as expired.
        const bool fresh =
            savedAt &&
            clock->now().microsecondsSinceEpoch() - savedAt->microsecondsSinceEpoch() < lifetime;
        if (presentUserProfileCubit(pendingTarget) && fresh) {
            co_await prefs->setTargetLanguage(*pendingTarget);
            alive.check();
            target = pendingTarget;
            // The welcome page's native language only fills a gap; one already stored or known is
            // kept.
            if (!presentUserProfileCubit(native) && presentUserProfileCubit(pendingNative)) {
                co_await prefs->setNativeLanguage(*pendingNative);
                alive.check();
                native = pendingNative;
            }
            VAMU_DEBUG(u"[UserProfileCubit] ✅ Claimed pending welcome selection (target="_s +
                       *target + u')');
        }
        // Removed whether it was claimed or had expired, so that a later load doesn't meet it
        // again.
        if (pendingTarget) {
            co_await prefs->clearPendingOnboardingSelection();
            alive.check();
        }
    }

    const std::optional<CloudUserProfile> cloud = co_await profileService->fetchUserProfile();
    alive.check();
    // The native language is taken from the cloud whatever the update times say, unlike the fields
    // below.
    if (cloud && presentUserProfileCubit(cloud->nativeLanguage) &&
        cloud->nativeLanguage != native) {
        co_await prefs->setNativeLanguage(*cloud->nativeLanguage);
        alive.check();
        native = cloud->nativeLanguage;
    }

    const std::optional<DateTime> syncedAt = co_await prefs->getProfileSyncedAt();
    alive.check();
    // Merges only a cloud copy newer than the last sync: synced at 10:00 and changed at 10:05
    // merges, changed at 09:55 doesn't. With no sync recorded any dated copy counts as newer; one
    // without a date is never merged.
    if (cloud && cloud->updatedAt && (!syncedAt || cloud->updatedAt->isAfter(*syncedAt))) {
        // Field by field, so a cloud profile with gaps doesn't wipe out local answers.
        motivation = cloudOr(cloud->motivation, motivation);
        dailyGoal = cloudOr(cloud->dailyGoalMinutes, dailyGoal);
        profession = cloudOr(cloud->profession, profession);
        displayName = cloudOr(cloud->nickname, displayName);
        avatarId = cloudOr(cloud->avatarId, avatarId);
        ageGroup = cloudOr(cloud->ageGroup, ageGroup);
        gender = cloudOr(cloud->gender, gender);
        correctionStyle = cloudOr(cloud->correctionStyle, correctionStyle);
        tutorPersonality = cloudOr(cloud->tutorPersonality, tutorPersonality);
        interests = cloudOr(cloud->interests, interests);
        hobbies = cloudOr(cloud->hobbies, hobbies);
        objectives = cloudOr(cloud->learningObjectives, objectives);
        topics = cloudOr(cloud->preferredTopics, topics);
        // The merged values are written back so that the next start reads them locally. An absent
        // value is skipped, as the setters take a plain value.
        if (motivation) {
            co_await prefs->setMotivation(*motivation);
            alive.check();
        }
        if (dailyGoal) {
            co_await prefs->setDailyGoalMinutes(*dailyGoal);
            alive.check();
        }
        if (profession) {
            co_await prefs->setProfession(*profession);
            alive.check();
        }
        if (displayName) {
            co_await prefs->setDisplayName(*displayName);
            alive.check();
        }
        if (avatarId) {
            co_await prefs->setAvatarId(*avatarId);
            alive.check();
        }
        if (ageGroup) {
            co_await prefs->setAgeGroup(*ageGroup);
            alive.check();
        }
        if (gender) {
            co_await prefs->setGender(*gender);
            alive.check();
        }
        if (correctionStyle) {
            co_await prefs->setCorrectionStyle(*correctionStyle);
            alive.check();
        }
        if (tutorPersonality) {
            co_await prefs->setTutorPersonality(*tutorPersonality);
            alive.check();
        }
        // Lists are written without a test, since an empty list is a valid value to store.
        co_await prefs->setInterests(interests);
        alive.check();
        co_await prefs->setHobbies(hobbies);
        alive.check();
        co_await prefs->setLearningObjectives(objectives);
        alive.check();
        co_await prefs->setPreferredTopics(topics);
        alive.check();
        // The cloud's own time, not the present one: at the next load the same copy compares as
        // equal, not newer, and isn't merged again. Written last, so a failure before this point
        // lets the merge be repeated.
        co_await prefs->setProfileSyncedAt(*cloud->updatedAt);
        alive.check();
    }

    // A roadmap supplies no native language here. English steps in only after the preferences,
    // welcome selection and cloud have all failed to give one, and only for a profile restored
    // this way.
    if (restoredFromRoadmap && !presentUserProfileCubit(native)) {
        const QString english = u"en"_s;
        co_await prefs->setNativeLanguage(english);
        alive.check();
        native = english;
    }

    std::optional<LevelEstimate> estimate;
    // An estimate matters only while onboarding is unfinished, so with a completion date it isn't
    // even read.
    if (!completedAt) estimate = co_await prefs->getPlacementEstimate();
    alive.check();
    const bool placementPending = co_await prefs->isPlacementPending();
    alive.check();
    // Handed over once: it is removed from storage here and from then on lives only in the state.
    if (estimate) {
        co_await prefs->clearPlacementEstimate();
        alive.check();
        VAMU_DEBUG(u"[UserProfileCubit] ✅ Claimed placement estimate (band="_s +
                   estimate->cefrBand + u", confidence=" + estimate->confidence + u')');
    }
    alive.check();

    UserProfileState next;
    // Values are brought to one form for the state here, whatever form the storage or cloud used.
    // The native code is a plain string, so empty stands for missing, whereas target and level
    // stay unset.
    next.nativeLanguageCode =
        presentUserProfileCubit(native) ? LanguageConstants::normalize(*native) : QString();
    if (presentUserProfileCubit(target))
        next.targetLanguageCode = LanguageConstants::normalize(*target);
    if (presentUserProfileCubit(level)) next.cefrLevel = level->toUpper();
    next.motivation = motivation;
    next.dailyGoalMinutes = dailyGoal;
    next.interests = interests;
    next.hobbies = hobbies;
    next.profession = profession;
    next.learningObjectives = objectives;
    next.preferredTopics = topics;
    next.displayName = displayName;
    next.avatarId = avatarId;
    next.ageGroup = ageGroup;
    next.gender = gender;
    next.correctionStyle = correctionStyle;
    next.tutorPersonality = tutorPersonality;
    next.onboardingCompletedAt = completedAt;
    // Shared and const, so copies of the state point to one estimate that none of them can alter.
    if (estimate) next.placementEstimate = std::make_shared<const LevelEstimate>(*estimate);
    next.placementPending = placementPending;
    next.isLoading = false;
    // Cleared first: the settled profile starts the cloud push.
    _isInitializing = false;
    emitState(std::move(next));
}

// Stores before emitting, so if the write throws the state doesn't show a value that wasn't saved.
// The argument is taken by value because a reference might not outlive the wait. The current state
// is read after the wait, which keeps changes made by another setter meanwhile.
QCoro::Task<> UserProfileCubit::setNativeLanguage(QString code) {
    const Lifetime::Watch alive = _lifetime.watch();
    const QString normalized = LanguageConstants::normalize(code);
    co_await _preferences.setNativeLanguage(normalized);
    alive.check();
    emitState(_state.get().copyWith({.nativeLanguageCode = normalized}));
}

QCoro::Task<> UserProfileCubit::setTargetLanguage(QString code) {
    const Lifetime::Watch alive = _lifetime.watch();
    const QString normalized = LanguageConstants::normalize(code);
    co_await _preferences.setTargetLanguage(normalized);
    alive.check();
    emitState(_state.get().copyWith({.targetLanguageCode = normalized}));
}

QCoro::Task<> UserProfileCubit::setCefrLevel(QString level) {
    const Lifetime::Watch alive = _lifetime.watch();
    // "b1" is stored and shown as "B1", the same form load gives the state.
    const QString upper = level.toUpper();
    co_await _preferences.setCefrLevel(upper);
    alive.check();
    emitState(_state.get().copyWith({.cefrLevel = upper}));
}

QCoro::Task<> UserProfileCubit::setMotivation(QString code) {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await _preferences.setMotivation(code);
    alive.check();
    emitState(_state.get().copyWith({.motivation = code}));
}

QCoro::Task<> UserProfileCubit::setProfession(QString text) {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await _preferences.setProfession(text);
    alive.check();
    emitState(_state.get().copyWith({.profession = text}));
}

QCoro::Task<> UserProfileCubit::setInterests(QStringList interests) {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await _preferences.setInterests(interests);
    alive.check();
    emitState(_state.get().copyWith({.interests = interests}));
}

// No range is checked here; zero or a negative number is stored and emitted like any other.
QCoro::Task<> UserProfileCubit::setDailyGoalMinutes(std::int64_t minutes) {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await _preferences.setDailyGoalMinutes(minutes);
    alive.check();
    emitState(_state.get().copyWith({.dailyGoalMinutes = minutes}));
}

QCoro::Task<> UserProfileCubit::markOnboardingCompleted() {
    const Lifetime::Watch alive = _lifetime.watch();
    LocalPreferencesService *prefs = &_preferences;
    co_await prefs->markOnboardingCompleted();
    alive.check();
    // The storage sets the date itself, so it has to be read back before it can be emitted.
    const std::optional<DateTime> completedAt = co_await prefs->getOnboardingCompletedAt();
    alive.check();
    emitState(_state.get().copyWith({.onboardingCompletedAt = completedAt}));
}

QCoro::Task<> UserProfileCubit::markPlacementPending() {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await _preferences.setPlacementPending(true);
    alive.check();
    emitState(_state.get().copyWith({.placementPending = true}));
}

QCoro::Task<> UserProfileCubit::clearPlacementPending() {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await _preferences.setPlacementPending(false);
    alive.check();
    emitState(_state.get().copyWith({.placementPending = false}));
}

// Writes to the pending slot only and leaves the state alone, since the choice may precede
// sign-in. A later load claims it if the profile has no target language and the selection is still
// fresh.
QCoro::Task<> UserProfileCubit::persistWelcomeSelection(QString nativeCode, QString targetCode) {
    const QString native = LanguageConstants::normalize(nativeCode);
    const QString target = LanguageConstants::normalize(targetCode);
    co_await _preferences.setPendingOnboardingSelection(native, target);
}

QCoro::Task<> UserProfileCubit::clearProfile() {
    const Lifetime::Watch alive = _lifetime.watch();
    // Storage is cleared first, so if that fails the state goes on showing the profile it had.
    co_await _preferences.clearProfile();
    alive.check();
    emitState(UserProfileState::empty());
}

#include "moc_user_profile_cubit.cpp"
