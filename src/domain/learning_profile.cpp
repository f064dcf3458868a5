/*
 * Checks the language setup and builds the profile, stopping at the first failing check. The order
 * of the checks decides which message the learner's code receives.
 */
#include "domain/learning_profile.h"

LearningProfile LearningProfile::validated(const QString &nativeLanguage,
                                           const QString &targetLanguage,
                                           const std::optional<QString> &cefrLevel) {
    if (nativeLanguage.isEmpty())
        throw LearningProfileNotConfiguredException(
            QStringLiteral("Native language is not configured. Please complete onboarding."));
    if (targetLanguage.isEmpty())
        throw LearningProfileNotConfiguredException(
            QStringLiteral("Target language is not configured. Please complete onboarding."));
    // Missing and empty are handled together, so the optional is known to hold a text when it is
    // dereferenced for the message below.
    if (!cefrLevel || cefrLevel->isEmpty())
        throw LearningProfileNotConfiguredException(
            QStringLiteral("CEFR level is not configured. Please complete onboarding."));
    // An unknown label gives no level, which becomes an error that quotes the label.
    const auto level = CefrLevel::tryFromLabel(cefrLevel);
    if (!level)
        throw LearningProfileNotConfiguredException(u"Invalid CEFR level: " + *cefrLevel +
                                                    u". Please update your settings.");
    return LearningProfile(nativeLanguage, targetLanguage, *level);
}

QString LearningProfile::toString() const {
    return u"LearningProfile(native: " + _nativeLanguage + u", target: " + _targetLanguage +
           u", level: " + cefrLevelLabel() + u')';
}
