#include "settings/ui/admin_tab_factory.h"

#include "frame/service_registry.h"
#include "settings/admin_cost_repository.h"
#include "settings/credit_requests_repository.h"
#include "settings/ui/admin_tab.h"

std::function<QWidget *(QWidget *parent)> adminTabMaker(ServiceRegistry &registry) {
    return [&registry](QWidget *parent) -> QWidget * {
        auto *costs = new AdminCostCubit(registry.get<ICostRepository>());
        auto *requests = new CreditRequestsCubit(registry.get<ICreditRequestAdminRepository>());
        auto *tab = new AdminTab(*costs, *requests, parent);
        // The holders go with the tab; their destructors close them first.
        costs->setParent(tab);
        requests->setParent(tab);
        costs->loadData();
        requests->loadData();
        return tab;
    };
}
