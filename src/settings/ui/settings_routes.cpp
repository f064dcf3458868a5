#include "settings/ui/settings_routes.h"

#include "frame/service_registry.h"
#include "settings/quota/credit_request_cubit.h"
#include "settings/quota/quota_cubit.h"
#include "settings/ui/limit_reached_page.h"

namespace {

QWidget *limitReachedPage(const RouteMatch &, RouteContext &context, PageScope &scope) {
    auto &requests =
        scope.own(std::make_unique<CreditRequestCubit>(context.registry.get<QuotaCubit>()));
    return new LimitReachedPage(requests, context.router);
}

}  // namespace

void addSettingsRoutes(RouteFactories &routes) {
    routes.add(RoutePaths::kLimitReached.toString(), limitReachedPage);
}
