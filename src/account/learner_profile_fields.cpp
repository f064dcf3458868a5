/*
 * Judges how complete a profile is from its fields alone, counting an empty text as missing.
 */
#include "account/learner_profile_fields.h"

namespace {

bool presentLearnerProfileFields(const std::optional<QString> &value) {
    return value && !value->isEmpty();
}

}  // namespace

bool LearnerProfileFields::isLearningProfileConfigured() const {
    return !nativeLanguageCode.isEmpty() && presentLearnerProfileFields(targetLanguageCode) &&
           presentLearnerProfileFields(cefrLevel);
}

bool LearnerProfileFields::hasCompletedOnboarding() const {
    // A completion time is not enough: emptying the level makes this false again.
    return onboardingCompletedAt.has_value() && isLearningProfileConfigured();
}
