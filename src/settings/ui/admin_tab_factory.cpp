/*
 * Makes each admin tab with its own two holders, which become the tab's children.
 */
#include "settings/ui/admin_tab_factory.h"

#include "frame/service_registry.h"
#include "settings/admin_holders_factory.h"
#include "settings/ui/admin_tab.h"

std::function<QWidget *(QWidget *parent)> adminTabMaker(ServiceRegistry &registry) {
    // The registry is held by reference and must outlive the returned function.
    return [&registry](QWidget *parent) -> QWidget * {
        const AdminHoldersFactory &holders = registry.get<AdminHoldersFactory>();
        AdminCostCubit *costs = holders.makeCosts().release();
        CreditRequestsCubit *requests = holders.makeRequests().release();
        auto *tab = new AdminTab(*costs, *requests, parent);
        // The holders go with the tab; their destructors close them first.
        costs->setParent(tab);
        requests->setParent(tab);
        // Loading starts after the tab has connected its signals, so it sees the first state
        // change.
        costs->loadData();
        requests->loadData();
        return tab;
    };
}
