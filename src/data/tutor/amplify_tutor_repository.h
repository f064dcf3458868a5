/*
 * Implements the tutor interface over a GraphQL client and a quota signal. Both are held by
 * reference, so they must outlive the repository and its calls that are still suspended.
 */
#pragma once

#include "data/tutor/tutor_repository.h"

class GraphQLClient;
class QuotaSignal;

class AmplifyTutorRepository final : public ITutorRepository {
public:
    explicit AmplifyTutorRepository(GraphQLClient &client);
    AmplifyTutorRepository(GraphQLClient &client, QuotaSignal &quotaSignal)
        : _client(client), _quotaSignal(quotaSignal) {}

    QCoro::Task<TutorSessionResponse> startTutorSession(TutorSessionArguments arguments) override;
    QCoro::Task<> logTutorUsage(TutorUsage usage) override;

    static const QString kStartTutorSessionDocument;
    static const QString kLogTutorUsageDocument;

private:
    GraphQLClient &_client;
    QuotaSignal &_quotaSignal;
};
