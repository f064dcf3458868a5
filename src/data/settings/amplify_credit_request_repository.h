/*
 * Declares the GraphQL side of the administrators' credit requests. Reading a listing is a static
 * step apart from the query, so it can run on a plain JSON value without a client.
 */
#pragma once

#include <QJsonValue>

#include "data/settings/credit_request_repository.h"

class GraphQLClient;

class AmplifyCreditRequestAdminRepository final : public ICreditRequestAdminRepository {
public:
    static const QString kListCreditRequestsDocument;
    static const QString kGrantCreditTierDocument;

    explicit AmplifyCreditRequestAdminRepository(GraphQLClient &client) : _client(client) {}
    QCoro::Task<QList<CreditRequestSummary>> listRequests() override;
    QCoro::Task<> grantCredit(QString userId, int tier) override;

    // The listing's data as requests, newest first, at most kCreditRequestListLimit.
    [[nodiscard]] static QList<CreditRequestSummary> readListing(const QJsonValue &root);

private:
    // Not owned: the client must outlive this object and its unfinished tasks.
    GraphQLClient &_client;
};
