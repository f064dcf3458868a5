/*
 * Sends the learner profile to the cloud copy and reads it back. Both coroutines first resolve the
 * user id, then check that this service still lives, then call the repository. A sync also looks
 * up an existing record, because its id and its existence decide what is saved. Exceptions from
 * the repository derived from std::exception end as an empty answer or false.
 */
#include "account/user_profile_service.h"

#include "core/diagnostics.h"
#include "data/account/user_profile_repository.h"

using namespace Qt::StringLiterals;

namespace {

// Missing and empty both count as absent. There is no trimming here, so a value of blanks counts
// as present; nickname and profession are trimmed by profileInput itself.
bool presentUserProfileService(const std::optional<QString> &value) {
    return value && !value->isEmpty();
}

OrderedJson listOf(const QStringList &values) {
    OrderedJson::Array items;
    items.reserve(values.size());
    for (const QString &value : values) items.emplace_back(value);
    return OrderedJson(std::move(items));
}

}  // namespace

UserProfileService::UserProfileService(IUserProfileRepository &repository, CurrentUser &currentUser,
                                       const Clock &clock)
    : _repository(repository), _currentUser(currentUser), _clock(clock) {}

// Turns every exception from the current-user lookup, not just std::exception, into nullopt, so
// the callers have a single "no user" case to test.
QCoro::Task<std::optional<QString>> UserProfileService::userId() {
    try {
        co_return co_await _currentUser.sub();
    } catch (...) {
        co_return std::nullopt;
    }
}

// Keys are added in a fixed order, and a key whose value is absent is left out rather than sent as
// null or as an empty list. The id, the completed flag and both time stamps are written
// unconditionally. The target language and the CEFR level are not part of the input.
OrderedJson UserProfileService::profileInput(const ProfileSyncInput &profile, const QString &userId,
                                             bool completed, const QString &stamp) {
    OrderedJson input = OrderedJson::object({{u"id"_s, userId}});
    if (!profile.nativeLanguageCode.isEmpty())
        input.insert(u"nativeLanguage"_s, profile.nativeLanguageCode);
    if (profile.displayName && !profile.displayName->trimmed().isEmpty())
        input.insert(u"nickname"_s, profile.displayName->trimmed());
    if (presentUserProfileService(profile.avatarId)) input.insert(u"avatarId"_s, *profile.avatarId);
    if (presentUserProfileService(profile.ageGroup)) input.insert(u"ageGroup"_s, *profile.ageGroup);
    if (presentUserProfileService(profile.gender)) input.insert(u"gender"_s, *profile.gender);
    if (profile.profession && !profile.profession->trimmed().isEmpty())
        input.insert(u"profession"_s, profile.profession->trimmed());
    if (!profile.interests.isEmpty()) input.insert(u"interests"_s, listOf(profile.interests));
    if (!profile.hobbies.isEmpty()) input.insert(u"hobbies"_s, listOf(profile.hobbies));
    if (profile.motivation) input.insert(u"motivation"_s, *profile.motivation);
    QStringList objectives = profile.learningObjectives;
    // Without objectives the motivation stands in: motivation "travel" and an empty list give
    // learningObjectives ["travel"]. Explicit objectives win and are not merged with it.
    if (objectives.isEmpty() && profile.motivation) objectives = {*profile.motivation};
    if (!objectives.isEmpty()) input.insert(u"learningObjectives"_s, listOf(objectives));
    // Interests double as topics when no topics were chosen, so interests ["music"] alone fills
    // both the interests and the preferredTopics key.
    const QStringList topics =
        profile.preferredTopics.isEmpty() ? profile.interests : profile.preferredTopics;
    if (!topics.isEmpty()) input.insert(u"preferredTopics"_s, listOf(topics));
    if (profile.dailyGoalMinutes)
        input.insert(u"dailyGoalMinutes"_s, static_cast<long long>(*profile.dailyGoalMinutes));
    if (presentUserProfileService(profile.correctionStyle))
        input.insert(u"correctionStyle"_s, *profile.correctionStyle);
    if (presentUserProfileService(profile.tutorPersonality))
        input.insert(u"tutorPersonality"_s, *profile.tutorPersonality);
    input.insert(u"onboardingCompleted"_s, completed);
    input.insert(u"createdAt"_s, stamp);
    input.insert(u"updatedAt"_s, stamp);
    return input;
}

QCoro::Task<std::optional<CloudUserProfile>> UserProfileService::fetchUserProfile() {
    // Taken before the first suspension, while this object is known to exist; after a resume it
    // may be gone, so the watch is checked before a member is used.
    const Lifetime::Watch alive = _lifetime.watch();
    const std::optional<QString> id = co_await userId();
    if (!id) co_return std::nullopt;
    alive.check();
    try {
        co_return co_await _repository.fetchProfile(*id);
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"[UserProfile] fetch failed: "_s + describeException(error));
        co_return std::nullopt;
    }
}

// The profile is taken by value so that the coroutine owns it across its suspensions, whatever
// happens to the caller's object meanwhile.
QCoro::Task<bool> UserProfileService::syncProfile(ProfileSyncInput profile) {
    const bool completed = profile.hasCompletedOnboarding();
    const Lifetime::Watch alive = _lifetime.watch();
    const std::optional<QString> id = co_await userId();
    if (!id) co_return false;
    alive.check();

    std::optional<QString> existing;
    try {
        existing = co_await _repository.existingProfileId(*id);
    } catch (const std::exception &) {
        // A failed lookup is treated like a missing record: the sync goes on with the user id as
        // record id and exists false.
        existing.reset();
    }

    alive.check();
    const QString stamp = _clock.now().toUtcSecondsText();
    try {
        // With user "u1" and an existing record "p7" the input carries id "p7" and exists is true;
        // with no record found it carries "u1" and exists is false.
        OrderedJson input = profileInput(profile, existing.value_or(*id), completed, stamp);
        const bool exists = existing.has_value();
        co_return co_await _repository.saveProfile(std::move(input), exists);
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"[UserProfile] sync failed: "_s + describeException(error));
        co_return false;
    }
}
