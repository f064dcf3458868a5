/*
 * Derives changed copies of the profile state and renders it as one line of text. Both methods
 * leave the state itself untouched.
 */
#include "account/user_profile_state.h"

namespace {

// Text is quoted and a missing value is not, so an absent field prints differently from one
// holding the word null.
QString text(const std::optional<QString> &value) {
    return value ? u'"' + *value + u'"' : QStringLiteral("null");
}

}  // namespace

// Starts from a full copy, so fields that Changes does not offer, such as displayName, carry over.
// The placement estimate keeps its pointer and therefore still compares equal.
UserProfileState UserProfileState::copyWith(const Changes &changes) const {
    UserProfileState next = *this;
    if (changes.nativeLanguageCode) next.nativeLanguageCode = *changes.nativeLanguageCode;
    if (changes.targetLanguageCode) next.targetLanguageCode = changes.targetLanguageCode;
    if (changes.cefrLevel) next.cefrLevel = changes.cefrLevel;
    if (changes.motivation) next.motivation = changes.motivation;
    if (changes.dailyGoalMinutes) next.dailyGoalMinutes = changes.dailyGoalMinutes;
    if (changes.interests) next.interests = *changes.interests;
    if (changes.profession) next.profession = changes.profession;
    if (changes.onboardingCompletedAt) next.onboardingCompletedAt = changes.onboardingCompletedAt;
    if (changes.placementPending) next.placementPending = *changes.placementPending;
    // The test asks whether a change was given, not whether it is true: isLoading holding false is
    // applied, just as an empty interests list replaces the old one.
    if (changes.isLoading) next.isLoading = *changes.isLoading;
    return next;
}

// Prints only part of the inherited fields; hobbies and avatarId are missing, for instance, so two
// unequal states can print alike.
QString UserProfileState::toString() const {
    return u"UserProfileState(native=\"" + nativeLanguageCode + u"\", target=" +
           text(targetLanguageCode) + u", cefr=" + text(cefrLevel) + u", motivation=" +
           text(motivation) + u", dailyGoal=" +
           (dailyGoalMinutes ? QString::number(*dailyGoalMinutes) : QStringLiteral("null")) +
           u", interests=[" + interests.join(u", ") + u"], profession=" + text(profession) +
           u", displayName=" + text(displayName) + u", onboardingCompletedAt=" +
           (onboardingCompletedAt ? onboardingCompletedAt->toIso8601() : QStringLiteral("null")) +
           u", placementEstimate=" +
           (placementEstimate ? placementEstimate->toString() : QStringLiteral("null")) +
           u", placementPending=" + (placementPending ? u"true" : u"false") + u", isLoading=" +
           (isLoading ? u"true" : u"false") + u')';
}
