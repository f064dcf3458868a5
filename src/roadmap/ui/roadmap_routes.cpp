#include "roadmap/ui/roadmap_routes.h"

#include "account/placement_level_service.h"
#include "app/analytics_service.h"
#include "app/service_registry.h"
#include "app/state/user_profile_cubit.h"
#include "data/storage/local_preferences_service.h"
#include "roadmap/roadmap_cubit.h"
#include "roadmap/ui/roadmap_page.h"

namespace {

RoadmapStepControls stepControlsOf(RoadmapCubit &cubit) {
    RoadmapStepControls controls;
    controls.startStep = [&cubit](const RoadmapStep &step, int index) {
        cubit.startStep(step, index);
    };
    controls.startSatelliteStep = [&cubit](int stepIndex, const RoadmapSatelliteStep &satellite,
                                           int satelliteIndex) {
        cubit.startSatelliteStep(stepIndex, satellite, satelliteIndex);
    };
    controls.cancelStartStep = [&cubit] { cubit.cancelStartStep(); };
    controls.resetGeneration = [&cubit] { cubit.resetGeneration(); };
    controls.resetNavigationPath = [&cubit] { cubit.resetNavigationPath(); };
    controls.markMainStepCompletedOptimistically = [&cubit](int index) {
        cubit.markMainStepCompletedOptimistically(index);
    };
    controls.clearRecoverableContentFailure = [&cubit] { cubit.clearRecoverableContentFailure(); };
    return controls;
}

QWidget *roadmapPage(const RouteMatch &, RouteContext &context, PageScope &scope) {
    ServiceRegistry &registry = context.registry;
    auto &profile = registry.get<UserProfileCubit>();
    auto &placement = scope.own(
        std::make_unique<PlacementLevelService>(profile, registry.get<LocalPreferencesService>()));
    auto &roadmap = registry.get<RoadmapCubit>();
    return new RoadmapPage({roadmap, stepControlsOf(roadmap), profile, placement, context.router,
                            registry.find<IAnalyticsService>()});
}

}  // namespace

void addRoadmapRoutes(RouteFactories &routes) {
    routes.add(RoutePaths::kRoadmap.toString(), roadmapPage);
}
