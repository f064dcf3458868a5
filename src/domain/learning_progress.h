#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "core/date_time.h"
#include "core/ordered_json.h"

// A badge the learner has earned.
struct Badge {
    QString badgeId;
    DateTime earnedAt;
    std::optional<QString> targetLanguage;
    std::optional<QJsonObject> metadata;

    // Throws FormatException on a missing or mistyped required key.
    [[nodiscard]] static Badge fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const Badge &) const = default;
};

// The learner's XP, level, streaks and daily goal in one target language, as the cloud
// reports it. A default-made value is the empty progress.
struct LearningProgress {
    qint64 totalXp = 0;
    qint64 level = 1;
    qint64 currentStreak = 0;
    qint64 longestStreak = 0;
    QMap<QString, double> masteryScores;
    QList<Badge> earnedBadges;
    double levelProgress = 0.0;
    std::optional<QString> cefrLevel;
    qint64 todayXp = 0;
    qint64 dailyGoalXp = 50;
    bool dailyGoalCompleted = false;
    qint64 totalSessionsCompleted = 0;
    std::optional<DateTime> lastActivityAt;

    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const LearningProgress &) const = default;
};

[[nodiscard]] size_t qHash(const Badge &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const LearningProgress &value, size_t seed = 0) noexcept;
