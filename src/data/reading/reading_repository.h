#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "domain/reading_session.h"

// Reading content and the record of a finished reading.
class IReadingRepository {
public:
    virtual ~IReadingRepository() = default;
    // None when the session cannot be had; never raises.
    virtual QCoro::Task<std::optional<ReadingSession>> getSessionById(QString id) = 0;
    // Records the result in the learner's activity history; never raises.
    virtual QCoro::Task<> submitAnswers(QString contentId, qint64 score,
                                        QString targetLanguage) = 0;
};
