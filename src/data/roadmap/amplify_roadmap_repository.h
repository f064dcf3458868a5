/*
 * Declares an asynchronous roadmap store whose operations are coroutines covering whole roadmaps,
 * content generation jobs and progress on single steps or satellites. Callers go through the
 * IRoadmapRepository overrides, while the private coroutines split updates and progress writes
 * into smaller stages. The shared collaborators are held by reference, so they must outlive the
 * repository and any call still suspended.
 */
#pragma once

#include <QJsonObject>
#include <exception>

#include "data/roadmap/roadmap_progress.h"
#include "data/roadmap/roadmap_repository.h"

class Clock;
class CurrentUser;
class GraphQLClient;
struct GraphQLResponse;

// IRoadmapRepository over the backend's GraphQL endpoint, always with user-pool tokens.
// Holds no state; instances are interchangeable.
class AmplifyRoadmapRepository final : public IRoadmapRepository {
public:
    AmplifyRoadmapRepository(GraphQLClient &client, CurrentUser &currentUser);
    // Takes the clock explicitly, so the time source can be substituted; a temporary must not be
    // passed, because only a reference is kept.
    AmplifyRoadmapRepository(GraphQLClient &client, CurrentUser &currentUser, const Clock &clock);

    // Arguments are taken by value throughout because a coroutine copies them into its frame,
    // whereas a reference parameter could dangle after the first suspension.
    QCoro::Task<Roadmap> saveRoadmap(Roadmap roadmap) override;
    QCoro::Task<Roadmap> updateRoadmap(Roadmap roadmap) override;
    QCoro::Task<std::optional<Roadmap>> getRoadmap(QString targetLanguage, QString userId) override;
    QCoro::Task<QList<Roadmap>> listByUser(QString userId) override;
    QCoro::Task<std::optional<Roadmap>> getRoadmapByLevel(QString cefrLevel, QString targetLanguage,
                                                          QString userId) override;
    QCoro::Task<std::optional<Roadmap>> getRoadmapById(QString id) override;
    QCoro::Task<> deleteRoadmap(QString id) override;

    QCoro::Task<std::optional<ContentGenerationJob>> ensureNodeContent(
        QString roadmapId, int stepIndex, std::optional<QString> sourceLanguage) override;
    QCoro::Task<std::optional<ContentGenerationJob>> getContentJob(QString jobId) override;
    // Default arguments on virtual functions follow the static type of the call, so keep this
    // default equal to the interface's.
    QCoro::Task<Roadmap> updateNodeProgress(QString roadmapId, int stepIndex, QString status,
                                            NodeProgressOptions options = {}) override;
    QCoro::Task<Roadmap> updateSatelliteProgress(QString roadmapId, int stepIndex,
                                                 int satelliteIndex, QString status,
                                                 SatelliteProgressOptions options = {}) override;

    // The cloud record onto a Roadmap; throws FormatException on a malformed record.
    [[nodiscard]] static Roadmap mapRoadmapData(const QJsonObject &record);

private:
    // An incomplete type suffices for the declaration of writeProgress; the full definition must
    // precede that function's body.
    struct ProgressWrite;

    QCoro::Task<Roadmap> updateRoadmapOnce(Roadmap roadmap, bool mayRedirect);
    QCoro::Task<Roadmap> repairOwnershipAndUpdate(Roadmap roadmap, bool mayRedirect);
    QCoro::Task<std::optional<Roadmap>> resolveRoadmap(QString roadmapId);
    QCoro::Task<Roadmap> writeProgress(QString roadmapId, std::optional<Roadmap> snapshot,
                                       ProgressWrite write);

    GraphQLClient &_client;
    CurrentUser &_currentUser;
    const Clock &_clock;
};
