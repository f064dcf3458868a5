/*
 * Declares the GraphQL-backed quota repository, two coroutine calls over a borrowed client and
 * clock. Neither is owned, so both must stay alive until a call in progress has finished.
 */
#pragma once

#include "core/clock.h"
#include "data/quota/quota_repository.h"

class GraphQLClient;

class AmplifyQuotaRepository final : public IQuotaRepository {
public:
    explicit AmplifyQuotaRepository(GraphQLClient &client,
                                    const Clock &clock = SystemClock::instance())
        : _client(client), _clock(clock) {}

    QCoro::Task<QuotaStatus> getStatus() override;
    QCoro::Task<CreditRequestResult> requestMoreCredit(QString platform) override;

    static const QString kGetMyQuotaStatusDocument;
    static const QString kRequestMoreCreditDocument;

private:
    GraphQLClient &_client;
    const Clock &_clock;
};
