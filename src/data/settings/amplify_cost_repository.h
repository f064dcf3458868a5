#pragma once

#include <QString>

#include "data/settings/cost_repository.h"

class GraphQLClient;

class AmplifyCostRepository final : public ICostRepository {
public:
    static const QString kGetUsageSummaryDocument;

    explicit AmplifyCostRepository(GraphQLClient &client) : _client(client) {}
    QCoro::Task<AdminCostOverview> fetchAdminCostOverview() override;

    // The summary field's text as the overview: an array is the empty overview.
    [[nodiscard]] static AdminCostOverview readSummaryText(const QString &text);

private:
    GraphQLClient &_client;
};
