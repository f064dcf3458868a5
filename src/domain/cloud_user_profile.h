#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "core/date_time.h"

// The learner profile as the cloud record holds it; every field is optional.
struct CloudUserProfile {
    std::optional<QString> nativeLanguage;
    std::optional<QString> nickname;
    std::optional<QString> avatarId;
    std::optional<QString> ageGroup;
    std::optional<QString> gender;
    std::optional<QString> profession;
    QStringList interests;
    QStringList hobbies;
    QStringList learningObjectives;
    std::optional<QString> motivation;
    QStringList preferredTopics;
    std::optional<std::int64_t> dailyGoalMinutes;
    std::optional<QString> correctionStyle;
    std::optional<QString> tutorPersonality;
    std::optional<DateTime> updatedAt;

    bool operator==(const CloudUserProfile &) const = default;

    // Texts are kept when non-empty, lists keep only their text elements, the daily goal
    // only an integer, and the update time only when it parses. The decoded object cannot
    // tell 15.0 from 15: readers of answer text check that with JsonNumberText.
    [[nodiscard]] static CloudUserProfile fromJson(const QJsonObject &json);
    [[nodiscard]] QString toString() const;
};
