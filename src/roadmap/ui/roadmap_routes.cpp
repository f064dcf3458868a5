/*
 * Ties the roadmap path to a factory that gathers the page's collaborators from the registry when
 * the route is built.
 */
#include "roadmap/ui/roadmap_routes.h"

#include "account/placement_level_cubit.h"
#include "account/placement_level_service.h"
#include "account/user_profile_cubit.h"
#include "frame/analytics_service.h"
#include "frame/service_registry.h"
#include "offline/offline_cubit.h"
#include "roadmap/roadmap_cubit.h"
#include "roadmap/ui/roadmap_page.h"

namespace {

QWidget *roadmapPage(const RouteMatch &, RouteContext &context, PageScope &scope) {
    ServiceRegistry &registry = context.registry;
    auto &profile = registry.get<UserProfileCubit>();
    // This one is created for each page and owned by its scope, unlike the registry's objects; the
    // page receives a reference, so the scope has to outlive its use.
    auto &placement =
        scope.own(std::make_unique<PlacementLevelCubit>(registry.get<PlacementLevelService>()));
    auto &roadmap = registry.get<RoadmapCubit>();
    return new RoadmapPage({roadmap, profile, placement, context.router,
                            registry.find<IAnalyticsService>(), registry.find<OfflineCubit>()});
}

}  // namespace

void addRoadmapRoutes(RouteFactories &routes) {
    routes.add(RoutePaths::kRoadmap.toString(), roadmapPage);
}
