#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "core/clock.h"
#include "core/date_time.h"
#include "data/storage/local_storage_service.h"
#include "domain/tutor_records.h"

class CurrentUser;

// The learner's preference keys in the device's key-value store. The profile keys belong
// to one signed-in user at a time: owner-stamped writes record the user in
// "userProfileOwnerSub", and when another user is found signed in the previous owner's
// profile is moved aside under "<owner>::<key>" and the new user's earlier profile comes
// back. Failures of the store reach the caller; owner stamping never fails.
class LocalPreferencesService final {
public:
    // The writes of a service of a composition end by raising ReleasedError once it is
    // released.
    LocalPreferencesService(LocalStorageService &storage, CurrentUser &currentUser,
                            const Clock &clock = SystemClock::instance(),
                            CompositionLifetime *composition = nullptr);

    // The keys of the per-user profile, in the order archive, restore and clear visit them.
    [[nodiscard]] static QStringList profileKeys();

    [[nodiscard]] QCoro::Task<std::optional<QString>> getNativeLanguage();
    [[nodiscard]] QCoro::Task<std::optional<QString>> getTargetLanguage();
    [[nodiscard]] QCoro::Task<std::optional<QString>> getCefrLevel();
    [[nodiscard]] QCoro::Task<std::optional<QString>> getMotivation();
    [[nodiscard]] QCoro::Task<std::optional<QString>> getProfession();
    [[nodiscard]] QCoro::Task<std::optional<QString>> getDisplayName();
    [[nodiscard]] QCoro::Task<std::optional<QString>> getAvatarId();
    [[nodiscard]] QCoro::Task<std::optional<QString>> getAgeGroup();
    [[nodiscard]] QCoro::Task<std::optional<QString>> getGender();
    [[nodiscard]] QCoro::Task<std::optional<QString>> getCorrectionStyle();
    [[nodiscard]] QCoro::Task<std::optional<QString>> getTutorPersonality();
    [[nodiscard]] QCoro::Task<std::optional<QString>> getNotificationToken();
    [[nodiscard]] QCoro::Task<std::optional<QString>> getPendingNativeLanguage();
    [[nodiscard]] QCoro::Task<std::optional<QString>> getPendingTargetLanguage();
    [[nodiscard]] QCoro::Task<std::optional<QString>> getPlacementSignals();

    [[nodiscard]] QCoro::Task<std::optional<std::int64_t>> getDailyGoalMinutes();
    [[nodiscard]] QCoro::Task<std::optional<std::int64_t>> getReminderMinuteOfDay();

    // Never nothing: an absent, empty or non-array value reads as an empty list, and a
    // value that is not JSON is removed.
    [[nodiscard]] QCoro::Task<QStringList> getInterests();
    [[nodiscard]] QCoro::Task<QStringList> getHobbies();
    [[nodiscard]] QCoro::Task<QStringList> getLearningObjectives();
    [[nodiscard]] QCoro::Task<QStringList> getPreferredTopics();

    // The stored switch, else its default (push false, local reminder true, e-mail false,
    // streak alerts true, review-due alerts true).
    [[nodiscard]] QCoro::Task<bool> getPushNotificationsEnabled();
    [[nodiscard]] QCoro::Task<bool> getLocalReminderEnabled();
    [[nodiscard]] QCoro::Task<bool> getEmailRemindersEnabled();
    [[nodiscard]] QCoro::Task<bool> getStreakAlertsEnabled();
    [[nodiscard]] QCoro::Task<bool> getReviewDueAlertsEnabled();

    // Nothing when absent, empty or unparsable.
    [[nodiscard]] QCoro::Task<std::optional<DateTime>> getOnboardingCompletedAt();
    [[nodiscard]] QCoro::Task<std::optional<DateTime>> getProfileSyncedAt();
    [[nodiscard]] QCoro::Task<std::optional<DateTime>> getPendingSavedAt();

    [[nodiscard]] QCoro::Task<bool> isPlacementPending();
    [[nodiscard]] QCoro::Task<bool> hasPromptedReminderOptIn();

    // Text setters store the text unchanged, then stamp the owner.
    [[nodiscard]] QCoro::Task<void> setNativeLanguage(QString value);
    [[nodiscard]] QCoro::Task<void> setTargetLanguage(QString value);
    [[nodiscard]] QCoro::Task<void> setCefrLevel(QString value);
    [[nodiscard]] QCoro::Task<void> setMotivation(QString value);
    [[nodiscard]] QCoro::Task<void> setProfession(QString value);
    [[nodiscard]] QCoro::Task<void> setDisplayName(QString value);
    [[nodiscard]] QCoro::Task<void> setAvatarId(QString value);
    [[nodiscard]] QCoro::Task<void> setAgeGroup(QString value);
    [[nodiscard]] QCoro::Task<void> setGender(QString value);
    [[nodiscard]] QCoro::Task<void> setCorrectionStyle(QString value);
    [[nodiscard]] QCoro::Task<void> setTutorPersonality(QString value);
    [[nodiscard]] QCoro::Task<void> setNotificationReminderBucket(QString value);
    [[nodiscard]] QCoro::Task<void> setPlacementSignals(QString value);

    [[nodiscard]] QCoro::Task<void> setDailyGoalMinutes(std::int64_t minutes);
    // Clamped to 0..1439.
    [[nodiscard]] QCoro::Task<void> setReminderMinuteOfDay(std::int64_t minute);

    // Stored as a compact JSON array of strings.
    [[nodiscard]] QCoro::Task<void> setInterests(QStringList values);
    [[nodiscard]] QCoro::Task<void> setHobbies(QStringList values);
    [[nodiscard]] QCoro::Task<void> setLearningObjectives(QStringList values);
    [[nodiscard]] QCoro::Task<void> setPreferredTopics(QStringList values);

    [[nodiscard]] QCoro::Task<void> setPushNotificationsEnabled(bool enabled);
    [[nodiscard]] QCoro::Task<void> setLocalReminderEnabled(bool enabled);
    [[nodiscard]] QCoro::Task<void> setEmailRemindersEnabled(bool enabled);
    [[nodiscard]] QCoro::Task<void> setStreakAlertsEnabled(bool enabled);
    [[nodiscard]] QCoro::Task<void> setReviewDueAlertsEnabled(bool enabled);

    [[nodiscard]] QCoro::Task<void> markOnboardingCompleted();
    [[nodiscard]] QCoro::Task<void> markReminderOptInPrompted();
    // Not owner-stamped.
    [[nodiscard]] QCoro::Task<void> setProfileSyncedAt(DateTime time);
    // True stores "true" and stamps the owner; false removes the key.
    [[nodiscard]] QCoro::Task<void> setPlacementPending(bool pending);
    [[nodiscard]] QCoro::Task<void> clearPlacementSignals();
    [[nodiscard]] QCoro::Task<void> clearPlacementEstimate();

    // The badge ids already celebrated, in stored order without repeats; nothing when the
    // key is absent.
    [[nodiscard]] QCoro::Task<std::optional<QStringList>> getSeenBadgeIds();
    [[nodiscard]] QCoro::Task<void> setSeenBadgeIds(QStringList ids);

    // The stored estimate when it reads, is valid and was recorded at most 24 hours ago;
    // otherwise the key is removed and nothing is answered.
    [[nodiscard]] QCoro::Task<std::optional<LevelEstimate>> getPlacementEstimate();

    // The welcome flow's language choice, kept for the sign-in that follows.
    [[nodiscard]] QCoro::Task<void> setPendingOnboardingSelection(QString nativeLanguage,
                                                                  QString targetLanguage);
    [[nodiscard]] QCoro::Task<void> clearPendingOnboardingSelection();

    [[nodiscard]] QCoro::Task<void> markAiDataSharingConsentAccepted();

    // Records the signed-in user as owner of the profile keys; never fails.
    [[nodiscard]] QCoro::Task<void> markOwner();
    // When another user than the stored owner is signed in: archives the owner's profile,
    // restores the signed-in user's and records the new owner. Nothing when nobody is
    // signed in or no owner is stored.
    [[nodiscard]] QCoro::Task<void> ensureOwnerIsCurrentUser();
    [[nodiscard]] QCoro::Task<void> purgeLegacyKeys();
    // Removes the profile keys, the owner key and the pending selection; archived copies of
    // other users, the placement estimate and the consent keys stay.
    [[nodiscard]] QCoro::Task<void> clearProfile();
    // For a deleted account: clearProfile, and the signed-in user's archived copies go too,
    // so nothing of the deleted user's profile stays on the device. Another user's live
    // profile is archived first when it still sits in the profile keys.
    [[nodiscard]] QCoro::Task<void> clearDeletedAccountProfile();

private:
    [[nodiscard]] QCoro::Task<std::optional<QString>> text(QString key);
    [[nodiscard]] QCoro::Task<void> setTextOwned(QString key, QString value);
    [[nodiscard]] QCoro::Task<bool> flag(QString key, bool fallback);
    [[nodiscard]] QCoro::Task<void> setBoolOwned(QString key, bool value);
    [[nodiscard]] QCoro::Task<QStringList> list(QString key);
    [[nodiscard]] QCoro::Task<void> setListOwned(QString key, QStringList values);
    [[nodiscard]] QCoro::Task<std::optional<DateTime>> time(QString key);
    [[nodiscard]] QCoro::Task<std::optional<QString>> signedInUser();
    [[nodiscard]] QString utcTimestamp() const;

    LocalStorageService &_storage;
    CurrentUser &_currentUser;
    const Clock &_clock;
    CompositionLifetime *_composition;
};
