#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "core/date_time.h"

// The learner's profile as the device keeps it and the cloud copy takes it: languages,
// level, motivation and the personalisation fields, in the order both copies list them.
struct LearnerProfileFields {
    QString nativeLanguageCode;
    std::optional<QString> targetLanguageCode;
    std::optional<QString> cefrLevel;
    std::optional<QString> motivation;
    std::optional<std::int64_t> dailyGoalMinutes;
    QStringList interests;
    QStringList hobbies;
    std::optional<QString> profession;
    QStringList learningObjectives;
    QStringList preferredTopics;
    std::optional<QString> displayName;
    std::optional<QString> avatarId;
    std::optional<QString> ageGroup;
    std::optional<QString> gender;
    std::optional<QString> correctionStyle;
    std::optional<QString> tutorPersonality;
    std::optional<DateTime> onboardingCompletedAt;

    // Native language, target language and level all set.
    [[nodiscard]] bool isLearningProfileConfigured() const;
    // Configured, and onboarding marked as completed.
    [[nodiscard]] bool hasCompletedOnboarding() const;

    bool operator==(const LearnerProfileFields &) const = default;
};
