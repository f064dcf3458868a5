#pragma once

#include <QCoro/QCoroTask>

#include "domain/admin_cost_overview.h"

// The AI cost overview of the backend. Raises every failure.
class ICostRepository {
public:
    virtual ~ICostRepository() = default;
    virtual QCoro::Task<AdminCostOverview> fetchAdminCostOverview() = 0;
};
