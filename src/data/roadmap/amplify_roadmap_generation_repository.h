/*
 * Declares the cloud-backed roadmap generation repository: one call starts a job from a context,
 * the other reports on a job by its id. The client is borrowed and must outlive the repository and
 * its running calls.
 */
#pragma once

#include "data/roadmap/roadmap_generation_repository.h"

class GraphQLClient;

class AmplifyRoadmapGenerationRepository final : public IRoadmapGenerationRepository {
public:
    static constexpr QStringView kStartDocument =
        u"mutation StartRoadmapGeneration($contextData: AWSJSON!) { "
        u"startRoadmapGeneration(contextData: $contextData) }";
    static constexpr QStringView kStatusDocument =
        u"query GetRoadmapStatus($jobId: String!) { getRoadmapStatus(jobId: $jobId) }";

    explicit AmplifyRoadmapGenerationRepository(GraphQLClient &client) : _client(client) {}

    QCoro::Task<RoadmapJobStart> startGeneration(OrderedJson context) override;
    QCoro::Task<RoadmapJobReport> jobStatus(QString jobId) override;

private:
    GraphQLClient &_client;
};
