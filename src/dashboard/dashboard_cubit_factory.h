#pragma once

#include <memory>

#include "dashboard/dashboard_cubit.h"

class AppRouter;
class ServiceRegistry;

// The dashboard's holder over the application's services, so its route needs no repository
// of its own; a service the registry lacks leaves its card at the defaults.
[[nodiscard]] std::unique_ptr<DashboardCubit> makeDashboardCubit(ServiceRegistry &registry,
                                                                 AppRouter &router);
