#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "domain/learning_progress.h"

// The optional facts of one XP award. A missing clientLocalDate means today on the device.
struct AwardXpOptions {
    std::optional<qint64> score;
    std::optional<QString> topicId;
    std::optional<qint64> wordsLearnedCount;
    std::optional<QString> clientLocalDate;

    bool operator==(const AwardXpOptions &) const = default;
};

// The cloud store of XP and streaks. The cloud decides the XP of every action.
class IProgressRepository {
public:
    virtual ~IProgressRepository() = default;
    // Nothing when the cloud has no progress for the language, and on any failure.
    virtual QCoro::Task<std::optional<LearningProgress>> getProgress(QString targetLanguage) = 0;
    // The progress after the award; raises every failure.
    virtual QCoro::Task<LearningProgress> awardXp(QString action, QString targetLanguage,
                                                  AwardXpOptions options) = 0;
};
