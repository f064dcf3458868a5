#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <exception>
#include <optional>

#include "core/ordered_json.h"

// The backend's answer to a generation request. `unreadable` holds why an answer that came
// could not be read; the job id is then empty.
struct RoadmapJobStart {
    QString jobId;
    std::exception_ptr unreadable;
};

// A generation job as one poll finds it. `unreadable` holds why an answer with data could not
// be read: the poller counts it as a failed poll, yet one that followed an answer.
struct RoadmapJobReport {
    // Nothing when the job itself could not be read.
    std::optional<QString> status;
    // The generated roadmap of a completed job, when it holds one.
    std::optional<QJsonObject> roadmap;
    QString errorMessage;
    std::exception_ptr unreadable;

    static constexpr QStringView kCompleted = u"COMPLETED";
    static constexpr QStringView kFailed = u"FAILED";
};

// The backend's roadmap generation jobs.
class IRoadmapGenerationRepository {
public:
    virtual ~IRoadmapGenerationRepository() = default;
    // Starts a job for the learner described by `context`. Raises when the request fails
    // before an answer.
    virtual QCoro::Task<RoadmapJobStart> startGeneration(OrderedJson context) = 0;
    // Raises when the request fails or the answer holds errors or no data.
    virtual QCoro::Task<RoadmapJobReport> jobStatus(QString jobId) = 0;
};
