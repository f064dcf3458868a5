#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "domain/tutor_session_arguments.h"
#include "domain/tutor_session_response.h"

// The audio token counts of one finished tutor session.
struct TutorUsage {
    QString modelId;
    std::optional<QString> userEmail;
    qint64 audioInputTokens = 0;
    qint64 audioOutputTokens = 0;
    QString timestamp;
};

// Opens live tutor sessions in the cloud and reports their usage.
class ITutorRepository {
public:
    virtual ~ITutorRepository() = default;
    // Raises every failure, after offering it to the quota signal.
    virtual QCoro::Task<TutorSessionResponse> startTutorSession(
        TutorSessionArguments arguments) = 0;
    // Never raises.
    virtual QCoro::Task<> logTutorUsage(TutorUsage usage) = 0;
};
