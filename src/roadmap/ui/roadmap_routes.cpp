#include "roadmap/ui/roadmap_routes.h"

#include "account/placement_level_service.h"
#include "account/user_profile_cubit.h"
#include "frame/analytics_service.h"
#include "frame/service_registry.h"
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

QWidget *roadmapPage(const RouteMatch &, RouteContext &context, PageScope &) {
    ServiceRegistry &registry = context.registry;
    auto &profile = registry.get<UserProfileCubit>();
    auto &placement = registry.get<PlacementLevelService>();
    auto &roadmap = registry.get<RoadmapCubit>();
    return new RoadmapPage({roadmap, stepControlsOf(roadmap), profile, placement, context.router,
                            registry.find<IAnalyticsService>()});
}

}  // namespace

void addRoadmapRoutes(RouteFactories &routes) {
    routes.add(RoutePaths::kRoadmap.toString(), roadmapPage);
}
