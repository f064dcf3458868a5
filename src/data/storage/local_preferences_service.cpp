/*
 * Keeps a user's profile, notification settings, onboarding progress and consent as entries of the
 * key-value store, with one set of live values for whoever owns the profile. Getters read through
 * the storage service and decode; setters end in writeTogether or removeKey, many of them after
 * writeOwned has looked up the signed-in identity and added it as the owner stamp. On a change of
 * user the live values move under keys prefixed with the old owner, and the new user's copies come
 * back. That switch compares the stamp, so ensureOwnerIsCurrentUser has to run before an owned
 * setter or markOwner writes the new identity over it.
 */
#include "data/storage/local_preferences_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "core/current_user.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"

namespace {

// These strings are the names on disk: changing one leaves the values already stored under the old
// name unread. The keys from here down to the reminder opt-in form the profile, and each of them
// is also listed in profileKeys().
const QString kNativeLanguage = QStringLiteral("nativeLanguageCode");
const QString kTargetLanguage = QStringLiteral("targetLanguageCode");
const QString kProficiencyLevel = QStringLiteral("proficiencyLevel");
const QString kMotivation = QStringLiteral("motivation");
const QString kDailyGoalMinutes = QStringLiteral("dailyGoalMinutes");
const QString kInterests = QStringLiteral("userProfile.interests");
const QString kHobbies = QStringLiteral("userProfile.hobbies");
const QString kProfession = QStringLiteral("userProfile.profession");
const QString kLearningObjectives = QStringLiteral("userProfile.learningObjectives");
const QString kPreferredTopics = QStringLiteral("userProfile.preferredTopics");
const QString kDisplayName = QStringLiteral("userProfile.displayName");
const QString kAvatarId = QStringLiteral("userProfile.avatarId");
const QString kAgeGroup = QStringLiteral("userProfile.ageGroup");
const QString kGender = QStringLiteral("userProfile.gender");
const QString kCorrectionStyle = QStringLiteral("userProfile.correctionStyle");
const QString kTutorPersonality = QStringLiteral("userProfile.tutorPersonality");
const QString kOnboardingCompletedAt = QStringLiteral("userProfile.onboardingCompletedAt");
const QString kPushEnabled = QStringLiteral("notifications.pushEnabled");
const QString kLocalReminderEnabled = QStringLiteral("notifications.localReminderEnabled");
const QString kEmailEnabled = QStringLiteral("notifications.emailEnabled");
const QString kStreakAlertsEnabled = QStringLiteral("notifications.streakAlertsEnabled");
const QString kReviewDueEnabled = QStringLiteral("notifications.reviewDueEnabled");
const QString kReminderMinuteOfDay = QStringLiteral("notifications.reminderMinuteOfDay");
const QString kLastRegisteredToken = QStringLiteral("notifications.lastRegisteredToken");
const QString kReminderBucket = QStringLiteral("notifications.reminderBucket");
const QString kProfileSyncedAt = QStringLiteral("userProfile.syncedAt");
const QString kPlacementPending = QStringLiteral("profile.placementPending");
const QString kPlacementSignals = QStringLiteral("profile.placementSignals");
const QString kSeenBadges = QStringLiteral("profile.seenBadges");
const QString kReminderOptInPrompted = QStringLiteral("profile.reminderOptInPrompted");

// The keys from here on are not in profileKeys(), so a change of user does not archive them.
// removeProfile still removes the owner and the pending selection, while the placement estimate
// and the consent entries survive it.
const QString kOwner = QStringLiteral("userProfileOwnerSub");
const QString kPendingNativeLanguage = QStringLiteral("pendingOnboarding.nativeLanguage");
const QString kPendingTargetLanguage = QStringLiteral("pendingOnboarding.targetLanguage");
const QString kPendingSavedAt = QStringLiteral("pendingOnboarding.savedAt");
const QString kPlacementEstimate = QStringLiteral("pendingOnboarding.placementEstimate");
const QString kConsentAcceptedAt = QStringLiteral("privacy.aiDataSharingConsentAcceptedAt");
const QString kConsentVersion = QStringLiteral("privacy.aiDataSharingConsentVersion");
// Stored next to the acceptance time; a new value here changes what later acceptances record, not
// the entries already stored.
const QString kConsentVersionValue = QStringLiteral("2026-06-05");

// Two flags, placement pending and reminder opt-in prompted, are stored as this text and not as a
// bool. They have to be read with text(): the store's typed reads raise KeyValueTypeError for a
// value of another type.
const QString kTrue = QStringLiteral("true");
// Minutes count from midnight, so the last one is 23 * 60 + 59 = 1439.
constexpr std::int64_t kLastMinuteOfDay = 1439;
// 24 hours in microseconds: 24 * 3,600,000,000 = 86,400,000,000.
constexpr std::int64_t kEstimateLifetimeMicros = 86'400'000'000;
// Its one use is inside a debug log argument, so the attribute keeps a build whose macro drops
// that argument from warning.
[[maybe_unused]] constexpr std::int64_t kMicrosPerHour = 3'600'000'000;

// For owner "u1" the live key "motivation" is archived as "u1::motivation". Archiving, restoring
// and account deletion all build the name here, so the three stay in step.
QString archivedKey(const QString &owner, const QString &key) { return owner + u"::" + key; }

// The placement estimate shares the "pendingOnboarding." prefix but is left out, so clearing the
// selection keeps the estimate; clearPlacementEstimate removes it.
QStringList pendingSelectionKeys() {
    return {kPendingNativeLanguage, kPendingTargetLanguage, kPendingSavedAt};
}

// The multi-key changes below run in memory in one go, and the store's saves hold all of
// such a change or none of it: a crash or another caller never sees half a profile.

void archiveProfile(KeyValueStore &store, const QString &owner) {
    for (const QString &key : LocalPreferencesService::profileKeys()) {
        // Read without asking for a type, so texts, integers and bools are all archived exactly as
        // they are stored.
        const auto value = store.value(key);
        if (value) {
            store.set(archivedKey(owner, key), *value);
        } else {
            // An older copy of a value the owner has since removed would come back on restore.
            store.remove(archivedKey(owner, key));
        }
        // The live key goes even when there was nothing to archive. restoreProfile relies on this:
        // it writes just the keys the next owner has, and a leftover here would show up in that
        // owner's profile.
        store.remove(key);
    }
}

// Expects the live keys to have been emptied by archiveProfile. The archived copies stay in place
// after the restore; the next archiving of the same owner overwrites or removes them.
void restoreProfile(KeyValueStore &store, const QString &owner) {
    for (const QString &key : LocalPreferencesService::profileKeys())
        if (const auto value = store.value(archivedKey(owner, key))) store.set(key, *value);
}

// Answers the number of the last change, to wait for.
std::uint64_t removeProfile(KeyValueStore &store) {
    // Change numbers grow, and removing an absent key answers the latest number, so the last
    // answer covers every removal made here even when the final keys were not stored.
    std::uint64_t change = 0;
    for (const QString &key : LocalPreferencesService::profileKeys()) change = store.remove(key);
    change = store.remove(kOwner);
    for (const QString &key : pendingSelectionKeys()) change = store.remove(key);
    return change;
}

// The service may be destroyed (a restart) while one of its operations waits for the disk.
// Its operations therefore wait only on the store and the signed-in identity, which outlive
// it, and touch nothing of the service after their first wait.
// Keys with their values, or with nothing for a removal.
using Writes = QList<std::pair<QString, std::optional<KeyValueStore::Value>>>;

// A watch that never fails where no composition is given.
std::optional<Lifetime::Watch> watchOf(CompositionLifetime *composition) {
    // Without a composition there is nothing to outlive, and check() then lets everything pass.
    if (composition == nullptr) return std::nullopt;
    return composition->watch();
}

void check(const std::optional<Lifetime::Watch> &alive) {
    if (alive) alive->check();
}

// Changes every key in one turn, so that they reach the disk with one save; nothing while the
// store is not loaded, nor once the composition is released: the store outlives it, and a
// write landing then would belong to nobody. The wait ends with the composition's release.
QCoro::Task<void> writeTogether(LocalStorageService *storage, CompositionLifetime *composition,
                                Writes writes) {
    // Comes before the first change, so an operation started after the release leaves memory
    // untouched as well as the disk.
    check(watchOf(composition));
    KeyValueStore *const store = storage->store();
    // The values are dropped without an error here; the caller cannot tell this from a completed
    // save.
    if (store == nullptr) co_return;
    // There is no co_await between the changes, so no other code of this thread sees some of them
    // made and others not. The number of the last change is enough to wait for, since a change
    // counts as persisted once everything up to it is.
    std::uint64_t change = 0;
    for (auto &[key, value] : writes)
        change = value ? store->set(key, std::move(*value)) : store->remove(key);
    co_await store->waitPersisted(change, composition);
}

// Best effort: a failed identity lookup or a failed save ends quietly, and of the write's errors
// just the release reaches the caller. writeOwned differs in that a failed save does raise.
QCoro::Task<void> stampOwner(LocalStorageService *storage, CompositionLifetime *composition,
                             CurrentUser *currentUser) {
    const std::optional<Lifetime::Watch> alive = watchOf(composition);
    std::optional<QString> owner;
    try {
        owner = co_await currentUser->sub();
    } catch (...) {
        // Nobody signed in: the owner stays as it was.
    }
    // Stands outside the try above, whose catch-all would otherwise swallow a release and let the
    // operation go on.
    check(alive);
    if (!owner) co_return;
    Writes writes{{kOwner, *owner}};
    try {
        co_await writeTogether(storage, composition, std::move(writes));
    } catch (const ReleasedError &) {
        // Has to come before the catch-all below, or a release would look like a refused save and
        // the caller would carry on.
        throw;
    } catch (...) {
        // The store refused: the owner stays as it was.
    }
}

// Every failure of the lookup counts as nobody signed in, so callers need to handle one case: an
// empty answer.
QCoro::Task<std::optional<QString>> signedInIdentity(CurrentUser *currentUser) {
    try {
        co_return co_await currentUser->sub();
    } catch (...) {
        co_return std::nullopt;
    }
}

// The value and the signed-in owner's stamp, saved together.
QCoro::Task<void> writeOwned(LocalStorageService *storage, CompositionLifetime *composition,
                             CurrentUser *currentUser, QString key, KeyValueStore::Value value) {
    // Taken before the lookup and checked after it, so a release during that wait stops the
    // operation before it reaches the store. The new value is not in memory either until the
    // lookup has answered.
    const std::optional<Lifetime::Watch> alive = watchOf(composition);
    const std::optional<QString> owner = co_await signedInIdentity(currentUser);
    check(alive);
    Writes writes{{std::move(key), std::move(value)}};
    // With nobody signed in the value is still saved and the previous stamp stays. With somebody
    // signed in the stamp is replaced without comparing it to the old one; moving another owner's
    // values aside is the job of ensureOwnerIsCurrentUser.
    if (owner) writes.append({kOwner, *owner});
    co_await writeTogether(storage, composition, std::move(writes));
}

// One key removed, ending with the composition's release like every other write.
QCoro::Task<void> removeKey(LocalStorageService *storage, CompositionLifetime *composition,
                            QString key) {
    // An empty optional stands for a removal in writeTogether. No owner stamp is added and no
    // identity is looked up.
    Writes writes{{std::move(key), std::nullopt}};
    co_await writeTogether(storage, composition, std::move(writes));
}

}  // namespace

// The composition may be null; the release checks then pass and waits for the disk end with the
// save alone.
LocalPreferencesService::LocalPreferencesService(LocalStorageService &storage,
                                                 CurrentUser &currentUser, const Clock &clock,
                                                 CompositionLifetime *composition)
    : _storage(storage), _currentUser(currentUser), _clock(clock), _composition(composition) {}

// Drives archiving, restoring and clearing. A new per-user key has to be added here, or the value
// of one user would stay live for the next one and would survive the deletion of the account.
QStringList LocalPreferencesService::profileKeys() {
    return {kNativeLanguage,
            kTargetLanguage,
            kProficiencyLevel,
            kMotivation,
            kDailyGoalMinutes,
            kInterests,
            kHobbies,
            kProfession,
            kLearningObjectives,
            kPreferredTopics,
            kDisplayName,
            kAvatarId,
            kAgeGroup,
            kGender,
            kCorrectionStyle,
            kTutorPersonality,
            kOnboardingCompletedAt,
            kPushEnabled,
            kLocalReminderEnabled,
            kEmailEnabled,
            kStreakAlertsEnabled,
            kReviewDueEnabled,
            kReminderMinuteOfDay,
            kLastRegisteredToken,
            kReminderBucket,
            kProfileSyncedAt,
            kPlacementPending,
            kPlacementSignals,
            kSeenBadges,
            kReminderOptInPrompted};
}

// ---- one-key getters ----

QCoro::Task<std::optional<QString>> LocalPreferencesService::getNativeLanguage() {
    return text(kNativeLanguage);
}
QCoro::Task<std::optional<QString>> LocalPreferencesService::getTargetLanguage() {
    return text(kTargetLanguage);
}
// The level is stored under the key "proficiencyLevel", not under a name like the method's.
QCoro::Task<std::optional<QString>> LocalPreferencesService::getCefrLevel() {
    return text(kProficiencyLevel);
}
QCoro::Task<std::optional<QString>> LocalPreferencesService::getMotivation() {
    return text(kMotivation);
}
QCoro::Task<std::optional<QString>> LocalPreferencesService::getProfession() {
    return text(kProfession);
}
QCoro::Task<std::optional<QString>> LocalPreferencesService::getDisplayName() {
    return text(kDisplayName);
}
QCoro::Task<std::optional<QString>> LocalPreferencesService::getAvatarId() {
    return text(kAvatarId);
}
QCoro::Task<std::optional<QString>> LocalPreferencesService::getAgeGroup() {
    return text(kAgeGroup);
}
QCoro::Task<std::optional<QString>> LocalPreferencesService::getGender() { return text(kGender); }
QCoro::Task<std::optional<QString>> LocalPreferencesService::getCorrectionStyle() {
    return text(kCorrectionStyle);
}
QCoro::Task<std::optional<QString>> LocalPreferencesService::getTutorPersonality() {
    return text(kTutorPersonality);
}
QCoro::Task<std::optional<QString>> LocalPreferencesService::getNotificationToken() {
    return text(kLastRegisteredToken);
}
QCoro::Task<std::optional<QString>> LocalPreferencesService::getPendingNativeLanguage() {
    return text(kPendingNativeLanguage);
}
QCoro::Task<std::optional<QString>> LocalPreferencesService::getPendingTargetLanguage() {
    return text(kPendingTargetLanguage);
}
QCoro::Task<std::optional<QString>> LocalPreferencesService::getPlacementSignals() {
    return text(kPlacementSignals);
}

// Stored as an integer, unlike the lists and times, which are texts.
QCoro::Task<std::optional<std::int64_t>> LocalPreferencesService::getDailyGoalMinutes() {
    return _storage.getInt(kDailyGoalMinutes);
}
QCoro::Task<std::optional<std::int64_t>> LocalPreferencesService::getReminderMinuteOfDay() {
    return _storage.getInt(kReminderMinuteOfDay);
}

QCoro::Task<QStringList> LocalPreferencesService::getInterests() { return list(kInterests); }
QCoro::Task<QStringList> LocalPreferencesService::getHobbies() { return list(kHobbies); }
QCoro::Task<QStringList> LocalPreferencesService::getLearningObjectives() {
    return list(kLearningObjectives);
}
QCoro::Task<QStringList> LocalPreferencesService::getPreferredTopics() {
    return list(kPreferredTopics);
}

// The fallback is what a user who never chose gets: push and email are off, while local reminders,
// streak alerts and review alerts are on.
QCoro::Task<bool> LocalPreferencesService::getPushNotificationsEnabled() {
    return flag(kPushEnabled, false);
}
QCoro::Task<bool> LocalPreferencesService::getLocalReminderEnabled() {
    return flag(kLocalReminderEnabled, true);
}
QCoro::Task<bool> LocalPreferencesService::getEmailRemindersEnabled() {
    return flag(kEmailEnabled, false);
}
QCoro::Task<bool> LocalPreferencesService::getStreakAlertsEnabled() {
    return flag(kStreakAlertsEnabled, true);
}
QCoro::Task<bool> LocalPreferencesService::getReviewDueAlertsEnabled() {
    return flag(kReviewDueEnabled, true);
}

QCoro::Task<std::optional<DateTime>> LocalPreferencesService::getOnboardingCompletedAt() {
    return time(kOnboardingCompletedAt);
}
QCoro::Task<std::optional<DateTime>> LocalPreferencesService::getProfileSyncedAt() {
    return time(kProfileSyncedAt);
}
QCoro::Task<std::optional<DateTime>> LocalPreferencesService::getPendingSavedAt() {
    return time(kPendingSavedAt);
}

// An absent key compares unequal to the text, so it reads as false, which is why
// setPlacementPending(false) can simply remove it.
QCoro::Task<bool> LocalPreferencesService::isPlacementPending() {
    co_return (co_await text(kPlacementPending)) == kTrue;
}
QCoro::Task<bool> LocalPreferencesService::hasPromptedReminderOptIn() {
    co_return (co_await text(kReminderOptInPrompted)) == kTrue;
}

// ---- one-key setters ----

QCoro::Task<void> LocalPreferencesService::setNativeLanguage(QString value) {
    return setTextOwned(kNativeLanguage, std::move(value));
}
QCoro::Task<void> LocalPreferencesService::setTargetLanguage(QString value) {
    return setTextOwned(kTargetLanguage, std::move(value));
}
QCoro::Task<void> LocalPreferencesService::setCefrLevel(QString value) {
    return setTextOwned(kProficiencyLevel, std::move(value));
}
QCoro::Task<void> LocalPreferencesService::setMotivation(QString value) {
    return setTextOwned(kMotivation, std::move(value));
}
QCoro::Task<void> LocalPreferencesService::setProfession(QString value) {
    return setTextOwned(kProfession, std::move(value));
}
QCoro::Task<void> LocalPreferencesService::setDisplayName(QString value) {
    return setTextOwned(kDisplayName, std::move(value));
}
QCoro::Task<void> LocalPreferencesService::setAvatarId(QString value) {
    return setTextOwned(kAvatarId, std::move(value));
}
QCoro::Task<void> LocalPreferencesService::setAgeGroup(QString value) {
    return setTextOwned(kAgeGroup, std::move(value));
}
QCoro::Task<void> LocalPreferencesService::setGender(QString value) {
    return setTextOwned(kGender, std::move(value));
}
QCoro::Task<void> LocalPreferencesService::setCorrectionStyle(QString value) {
    return setTextOwned(kCorrectionStyle, std::move(value));
}
QCoro::Task<void> LocalPreferencesService::setTutorPersonality(QString value) {
    return setTextOwned(kTutorPersonality, std::move(value));
}
QCoro::Task<void> LocalPreferencesService::setNotificationReminderBucket(QString value) {
    return setTextOwned(kReminderBucket, std::move(value));
}
QCoro::Task<void> LocalPreferencesService::setPlacementSignals(QString value) {
    return setTextOwned(kPlacementSignals, std::move(value));
}

// The number is stored as given; unlike the reminder minute it is not limited to a range.
QCoro::Task<void> LocalPreferencesService::setDailyGoalMinutes(std::int64_t minutes) {
    return writeOwned(&_storage, _composition, &_currentUser, kDailyGoalMinutes, minutes);
}

QCoro::Task<void> LocalPreferencesService::setReminderMinuteOfDay(std::int64_t minute) {
    // Out-of-range input is moved to the nearest end and not refused: -5 becomes 0 and 1440
    // becomes 1439.
    const std::int64_t clamped = std::clamp<std::int64_t>(minute, 0, kLastMinuteOfDay);
    return writeOwned(&_storage, _composition, &_currentUser, kReminderMinuteOfDay, clamped);
}

QCoro::Task<void> LocalPreferencesService::setInterests(QStringList values) {
    return setListOwned(kInterests, std::move(values));
}
QCoro::Task<void> LocalPreferencesService::setHobbies(QStringList values) {
    return setListOwned(kHobbies, std::move(values));
}
QCoro::Task<void> LocalPreferencesService::setLearningObjectives(QStringList values) {
    return setListOwned(kLearningObjectives, std::move(values));
}
QCoro::Task<void> LocalPreferencesService::setPreferredTopics(QStringList values) {
    return setListOwned(kPreferredTopics, std::move(values));
}

QCoro::Task<void> LocalPreferencesService::setPushNotificationsEnabled(bool enabled) {
    return setBoolOwned(kPushEnabled, enabled);
}
QCoro::Task<void> LocalPreferencesService::setLocalReminderEnabled(bool enabled) {
    return setBoolOwned(kLocalReminderEnabled, enabled);
}
QCoro::Task<void> LocalPreferencesService::setEmailRemindersEnabled(bool enabled) {
    return setBoolOwned(kEmailEnabled, enabled);
}
QCoro::Task<void> LocalPreferencesService::setStreakAlertsEnabled(bool enabled) {
    return setBoolOwned(kStreakAlertsEnabled, enabled);
}
QCoro::Task<void> LocalPreferencesService::setReviewDueAlertsEnabled(bool enabled) {
    return setBoolOwned(kReviewDueEnabled, enabled);
}

// A second call replaces the earlier completion time with the current one.
QCoro::Task<void> LocalPreferencesService::markOnboardingCompleted() {
    return setTextOwned(kOnboardingCompletedAt, utcTimestamp());
}

QCoro::Task<void> LocalPreferencesService::markReminderOptInPrompted() {
    return setTextOwned(kReminderOptInPrompted, kTrue);
}

// Writes no owner stamp and asks for no identity, although the key belongs to the profile and is
// archived with it. The time is turned into UTC before it becomes text.
QCoro::Task<void> LocalPreferencesService::setProfileSyncedAt(DateTime time) {
    Writes writes{{kProfileSyncedAt, time.toUtc().toIso8601()}};
    return writeTogether(&_storage, _composition, std::move(writes));
}

QCoro::Task<void> LocalPreferencesService::setPlacementPending(bool pending) {
    // Setting the flag looks up the identity and stamps the owner; clearing it is a plain removal
    // that does neither.
    if (pending) return setTextOwned(kPlacementPending, kTrue);
    return removeKey(&_storage, _composition, kPlacementPending);
}

QCoro::Task<void> LocalPreferencesService::clearPlacementSignals() {
    return removeKey(&_storage, _composition, kPlacementSignals);
}

QCoro::Task<void> LocalPreferencesService::clearPlacementEstimate() {
    return removeKey(&_storage, _composition, kPlacementEstimate);
}

// ---- operations with rules ----

QCoro::Task<std::optional<QStringList>> LocalPreferencesService::getSeenBadgeIds() {
    const auto stored = co_await text(kSeenBadges);
    // Nothing stored and an empty list are different answers: an absent key gives no value, while
    // a stored empty text gives a list without ids.
    if (!stored) co_return std::nullopt;
    // Empty parts and repeats are dropped, so "a,,b,a" reads as "a" and "b".
    QStringList ids = stored->split(u',', Qt::SkipEmptyParts);
    ids.removeDuplicates();
    co_return ids;
}

// The ids are joined with commas into one text, so an id must not contain a comma itself:
// getSeenBadgeIds would read it as two.
QCoro::Task<void> LocalPreferencesService::setSeenBadgeIds(QStringList ids) {
    ids.removeDuplicates();
    return setTextOwned(kSeenBadges, ids.join(u','));
}

QCoro::Task<std::optional<LevelEstimate>> LocalPreferencesService::getPlacementEstimate() {
    // Copied into the coroutine frame because the service may be gone after the first wait. The
    // clock is read after that wait too, so it has to outlive the service just as the storage
    // does.
    LocalStorageService *storage = &_storage;
    CompositionLifetime *composition = _composition;
    const Clock *clock = &_clock;
    const auto stored = co_await storage->getString(kPlacementEstimate);
    if (!stored || stored->isEmpty()) co_return std::nullopt;

    std::optional<LevelEstimate> estimate;
    // A co_await is not allowed inside a catch handler, so the handler just keeps the message and
    // the removal is awaited further down.
    QString corruption;
    try {
        const QJsonValue json = JsonRead::parseValue(stored->toUtf8());
        // Valid JSON that is not an object leaves the estimate empty without an error message, and
        // it is then removed like a corrupt one.
        if (json.isObject()) estimate = LevelEstimate::fromJson(json.toObject());
    } catch (const Exception &error) {
        corruption = error.toString();
    }
    if (!corruption.isEmpty())
        VAMU_DEBUG(u"[LocalPreferences] Corrupt placement estimate, clearing: " + corruption);
    // Corrupt text, JSON of the wrong shape and an estimate that fails its own validity test all
    // end here: the entry is removed, so the next read finds nothing and need not decode it again.
    if (!estimate || !estimate->isValid()) {
        co_await removeKey(storage, composition, kPlacementEstimate);
        co_return std::nullopt;
    }

    const std::int64_t age = clock->now().toUtc().microsecondsSinceEpoch() -
                             estimate->recordedAt.microsecondsSinceEpoch();
    // An estimate of exactly 24 hours is still returned. One of 25 hours has an age of
    // 90,000,000,000 and is removed. A recording time ahead of the clock gives a negative age,
    // which passes as fresh.
    if (age > kEstimateLifetimeMicros) {
        VAMU_DEBUG(u"[LocalPreferences] Placement estimate is stale (" +
                   QString::number(age / kMicrosPerHour) + u"h) — clearing.");
        co_await removeKey(storage, composition, kPlacementEstimate);
        co_return std::nullopt;
    }
    co_return estimate;
}

QCoro::Task<void> LocalPreferencesService::setPendingOnboardingSelection(QString nativeLanguage,
                                                                         QString targetLanguage) {
    // The languages and their time go in one write, so the time always belongs to the stored pair.
    // No identity is involved, so the selection can be saved before anybody signs in.
    Writes writes{{kPendingNativeLanguage, nativeLanguage},
                  {kPendingTargetLanguage, targetLanguage},
                  {kPendingSavedAt, utcTimestamp()}};
    return writeTogether(&_storage, _composition, std::move(writes));
}

QCoro::Task<void> LocalPreferencesService::clearPendingOnboardingSelection() {
    Writes removals;
    for (const QString &key : pendingSelectionKeys()) removals.append({key, std::nullopt});
    return writeTogether(&_storage, _composition, std::move(removals));
}

QCoro::Task<void> LocalPreferencesService::markAiDataSharingConsentAccepted() {
    // The time and the version are written together, so an acceptance is not stored without the
    // version it refers to. Neither carries an owner: both stay through a change of user and
    // through clearProfile.
    Writes writes{{kConsentAcceptedAt, utcTimestamp()}, {kConsentVersion, kConsentVersionValue}};
    return writeTogether(&_storage, _composition, std::move(writes));
}

QCoro::Task<void> LocalPreferencesService::markOwner() {
    return stampOwner(&_storage, _composition, &_currentUser);
}

QCoro::Task<void> LocalPreferencesService::ensureOwnerIsCurrentUser() {
    LocalStorageService *storage = &_storage;
    CompositionLifetime *composition = _composition;
    // The members are read before the first wait; after it the coroutine uses only its own copies.
    const std::optional<Lifetime::Watch> alive = watchOf(composition);
    const auto current = co_await signedInIdentity(&_currentUser);
    check(alive);
    // Without a known identity nothing moves, so a signed-out user's profile stays live.
    if (!current) co_return;
    // Fetched after the lookup and not before it, since the store may have finished loading in the
    // meantime.
    KeyValueStore *const store = storage->store();
    if (store == nullptr) co_return;
    // Checked and switched in one turn of the event loop: no other write falls in between.
    const auto stored = store->getString(kOwner);
    // A profile without an owner is left as it is and is not stamped here; the next owned write or
    // markOwner does that.
    if (!stored || *stored == *current) co_return;
    VAMU_DEBUG(u"[LocalPreferences] Owner changed (" + *stored + u" -> " + *current +
               u"); archiving previous profile and restoring current user.");
    // The order matters, as both steps work on the same live keys. From owner A to B, "motivation"
    // first moves to "A::motivation", then "B::motivation" is copied to "motivation". The other
    // way round, B's values would be archived as A's.
    archiveProfile(*store, *stored);
    restoreProfile(*store, *current);
    // The stamp is set last and differs from the stored one, so its number is the newest and the
    // wait covers the archive and the restore as well.
    co_await store->waitPersisted(store->set(kOwner, *current), composition);
}

QCoro::Task<void> LocalPreferencesService::purgeLegacyKeys() {
    // These names appear nowhere else in the service; removing them when they are already gone
    // changes nothing, so repeated calls do no harm.
    Writes removals{{QStringLiteral("vamu_onboarding_state"), std::nullopt},
                    {QStringLiteral("vamu_onboarding_state_owner"), std::nullopt},
                    {QStringLiteral("learningPrefsOwnerUserId"), std::nullopt}};
    return writeTogether(&_storage, _composition, std::move(removals));
}

// Removes the live profile, the owner stamp and the pending selection. Archived copies of any
// owner stay and can still be restored by a later change of user.
QCoro::Task<void> LocalPreferencesService::clearProfile() {
    check(watchOf(_composition));
    KeyValueStore *const store = _storage.store();
    if (store == nullptr) co_return;
    co_await store->waitPersisted(removeProfile(*store), _composition);
}

QCoro::Task<void> LocalPreferencesService::clearDeletedAccountProfile() {
    // Moves a previous owner's live profile aside first, so only the deleted user's goes.
    LocalStorageService *storage = &_storage;
    // These copies are made before the nested call, whose waits the service may not survive. Later
    // steps use the copies and the static profileKeys().
    CompositionLifetime *composition = _composition;
    CurrentUser *currentUser = &_currentUser;
    const std::optional<Lifetime::Watch> alive = watchOf(composition);
    // If the save of the switch fails, its exception ends this operation too, before anything is
    // removed.
    co_await ensureOwnerIsCurrentUser();
    const auto current = co_await signedInIdentity(currentUser);
    check(alive);
    KeyValueStore *const store = storage->store();
    if (store == nullptr) co_return;
    // Has to be read before removeProfile, which removes the stamp. The signed-in identity wins;
    // the stamp is the fallback when nobody is signed in.
    const auto owner = current ? current : store->getString(kOwner);
    std::uint64_t change = removeProfile(*store);
    if (owner && !owner->isEmpty()) {
        // A restore leaves the archived copies behind, so removing the live keys alone would let
        // the deleted profile come back at a later change of user. The last number again covers
        // all the removals.
        for (const QString &key : profileKeys()) change = store->remove(archivedKey(*owner, key));
    }
    co_await store->waitPersisted(change, composition);
}

// ---- helpers ----

QCoro::Task<std::optional<QString>> LocalPreferencesService::text(QString key) {
    return _storage.getString(std::move(key));
}

QCoro::Task<void> LocalPreferencesService::setTextOwned(QString key, QString value) {
    return writeOwned(&_storage, _composition, &_currentUser, std::move(key), std::move(value));
}

QCoro::Task<bool> LocalPreferencesService::flag(QString key, bool fallback) {
    // The fallback is used just for an absent key; a stored false stays false. Nothing of the
    // service is touched after the wait.
    co_return (co_await _storage.getBool(key)).value_or(fallback);
}

QCoro::Task<void> LocalPreferencesService::setBoolOwned(QString key, bool value) {
    return writeOwned(&_storage, _composition, &_currentUser, std::move(key), value);
}

QCoro::Task<QStringList> LocalPreferencesService::list(QString key) {
    LocalStorageService *storage = &_storage;
    CompositionLifetime *composition = _composition;
    const auto stored = co_await storage->getString(key);
    // An absent key and an empty text both read as an empty list, and neither causes a write.
    if (!stored || stored->isEmpty()) co_return QStringList();
    QJsonValue json;
    QString corruption;
    try {
        json = JsonRead::parseValue(stored->toUtf8());
    } catch (const FormatException &error) {
        // Kept for after the handler, where the removal can be awaited. Exceptions other than
        // FormatException go on to the caller, and the stored text stays.
        corruption = error.message();
    }
    if (!corruption.isEmpty()) {
        VAMU_DEBUG(u"[LocalPreferences] Corrupt list at " + key + u", clearing: " + corruption);
        co_await removeKey(storage, composition, key);
        co_return QStringList();
    }
    QStringList values;
    // JSON that is valid but not an array gives an empty array here, and the stored text is left
    // alone. Items that are not texts are skipped: ["a", 3, "b"] reads as "a" and "b".
    const QJsonArray array = json.toArray();
    for (const QJsonValue &item : array)
        if (item.isString()) values.append(item.toString());
    co_return values;
}

QCoro::Task<void> LocalPreferencesService::setListOwned(QString key, QStringList values) {
    // A list is stored as one compact JSON text, the form list() decodes. An empty list is saved
    // as "[]" and does not remove the key.
    const QByteArray json =
        QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact);
    return writeOwned(&_storage, _composition, &_currentUser, std::move(key),
                      QString::fromUtf8(json));
}

QCoro::Task<std::optional<DateTime>> LocalPreferencesService::time(QString key) {
    const auto stored = co_await text(key);
    if (!stored || stored->trimmed().isEmpty()) co_return std::nullopt;
    // The text is tried first with the application's own parser, then with Qt's ISO reader. A text
    // neither accepts reads as no time, and unlike a corrupt list it stays stored.
    if (auto parsed = DateTime::parse(stored->trimmed())) co_return parsed;
    const QDateTime lenient = QDateTime::fromString(stored->trimmed(), Qt::ISODateWithMs);
    if (!lenient.isValid()) co_return std::nullopt;
    co_return DateTime::fromQDateTime(lenient);
}

QCoro::Task<std::optional<QString>> LocalPreferencesService::signedInUser() {
    return signedInIdentity(&_currentUser);
}

// Converted to UTC before formatting, so a stored time does not depend on the time zone the device
// was in.
QString LocalPreferencesService::utcTimestamp() const { return _clock.now().toUtc().toIso8601(); }
