#pragma once

#include <memory>

#include "settings/admin_cost_cubit.h"
#include "settings/credit_requests_cubit.h"

// Makes the administrators' tab holders over the cloud's repositories, so the tab's maker
// needs no repository of its own.
class AdminHoldersFactory final {
public:
    AdminHoldersFactory(ICostRepository &costs, ICreditRequestAdminRepository &requests)
        : _costs(costs), _requests(requests) {}

    [[nodiscard]] std::unique_ptr<AdminCostCubit> makeCosts() const {
        return std::make_unique<AdminCostCubit>(_costs);
    }
    [[nodiscard]] std::unique_ptr<CreditRequestsCubit> makeRequests() const {
        return std::make_unique<CreditRequestsCubit>(_requests);
    }

private:
    ICostRepository &_costs;
    ICreditRequestAdminRepository &_requests;
};
