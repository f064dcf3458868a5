#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "domain/content_generation_job.h"
#include "domain/roadmap.h"

// The optional named arguments of a node progress write.
struct NodeProgressOptions {
    std::optional<qint64> accuracy;
    std::optional<QString> generatedContentId;
    // The roadmap the change is based on; when absent (or of another id) it is read first.
    std::optional<Roadmap> roadmapSnapshot;
};

// The optional named arguments of a satellite progress write.
struct SatelliteProgressOptions {
    std::optional<QString> generatedContentId;
    std::optional<Roadmap> roadmapSnapshot;
};

// The store of roadmaps in the cloud. Reads answer their empty value on any failure;
// whole-roadmap writes and progress writes raise.
class IRoadmapRepository {
public:
    virtual ~IRoadmapRepository() = default;

    virtual QCoro::Task<Roadmap> saveRoadmap(Roadmap roadmap) = 0;
    virtual QCoro::Task<Roadmap> updateRoadmap(Roadmap roadmap) = 0;
    virtual QCoro::Task<std::optional<Roadmap>> getRoadmap(QString targetLanguage,
                                                           QString userId) = 0;
    virtual QCoro::Task<QList<Roadmap>> listByUser(QString userId) = 0;
    virtual QCoro::Task<std::optional<Roadmap>> getRoadmapByLevel(QString cefrLevel,
                                                                  QString targetLanguage,
                                                                  QString userId) = 0;
    virtual QCoro::Task<std::optional<Roadmap>> getRoadmapById(QString id) = 0;
    virtual QCoro::Task<> deleteRoadmap(QString id) = 0;

    virtual QCoro::Task<std::optional<ContentGenerationJob>> ensureNodeContent(
        QString roadmapId, int stepIndex, std::optional<QString> sourceLanguage) = 0;
    virtual QCoro::Task<std::optional<ContentGenerationJob>> getContentJob(QString jobId) = 0;
    virtual QCoro::Task<Roadmap> updateNodeProgress(QString roadmapId, int stepIndex,
                                                    QString status,
                                                    NodeProgressOptions options = {}) = 0;
    virtual QCoro::Task<Roadmap> updateSatelliteProgress(QString roadmapId, int stepIndex,
                                                         int satelliteIndex, QString status,
                                                         SatelliteProgressOptions options = {}) = 0;
};
