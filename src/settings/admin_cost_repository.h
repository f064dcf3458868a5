#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "settings/admin_cost_overview.h"

class GraphQLClient;

// The AI cost overview of the backend. Raises every failure.
class ICostRepository {
public:
    virtual ~ICostRepository() = default;
    virtual QCoro::Task<AdminCostOverview> fetchAdminCostOverview() = 0;
};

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
