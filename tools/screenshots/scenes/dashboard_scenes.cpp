// The signed-in home at every width and theme: the learner as seeded (a first step under way),
// the learner half-way through the roadmap, and with the AI budget spent.
#include "../scene.h"
#include "data/auth/auth_repository.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "roadmap/roadmap_cubit.h"
#include "settings/quota/quota_cubit.h"

using namespace Qt::StringLiterals;

namespace {

const QUrl kDashboard = locationOf(RoutePaths::kDashboard);

// Waits until the roadmap's holder rests with a roadmap, so the cards are filled.
void waitForRoadmap(ServiceRegistry &registry) {
    RoadmapCubit &roadmap = registry.get<RoadmapCubit>();
    waitUntil([&] {
        const RoadmapState &state = roadmap.state();
        return state.roadmap && !state.isLoading && !state.isGenerating;
    });
}

void setSpent(SceneContext &context, double spentUsd) {
    const QString sub = finish(context.registry.get<IAuthRepository>().getCurrentUser()).userId;
    context.cloudHook(u"quotaSpent"_s, {{u"sub"_s, sub}, {u"spentUsd"_s, spentUsd}});
    finish(context.registry.get<QuotaCubit>().refresh());
}

const SceneRegistrar dashboard([](QList<Scene> &scenes) {
    scenes.append(
        {.name = u"dashboard-new-learner"_s,
         .location = kDashboard,
         .act = [](SceneContext &context, QWidget &) { waitForRoadmap(context.registry); }});
    scenes.append({.name = u"dashboard-mid-roadmap"_s,
                   .location = kDashboard,
                   .act =
                       [](SceneContext &context, QWidget &) {
                           waitForRoadmap(context.registry);
                           RoadmapCubit &roadmap = context.registry.get<RoadmapCubit>();
                           roadmap.markMainStepCompletedOptimistically(0);
                           roadmap.markMainStepCompletedOptimistically(1);
                       },
                   .reset =
                       [](SceneContext &context) {
                           RoadmapCubit &roadmap = context.registry.get<RoadmapCubit>();
                           roadmap.clearRoadmap();
                           finish(roadmap.loadRoadmap(u"es"_s, {.cefrLevel = {}, .force = true}));
                       }});
    scenes.append({.name = u"dashboard-quota-spent"_s,
                   .location = kDashboard,
                   .act =
                       [](SceneContext &context, QWidget &) {
                           waitForRoadmap(context.registry);
                           setSpent(context, 1000);
                           // The frame opens the limit screen over the dashboard; back under it
                           // the quota card shows the spent budget.
                           auto on = [&](QStringView path) {
                               return AppLocation::path(context.router.location()) == path;
                           };
                           waitUntil([&] { return on(RoutePaths::kLimitReached); }, 5000);
                           if (on(RoutePaths::kLimitReached)) context.router.pop();
                           waitUntil([&] { return on(RoutePaths::kDashboard); });
                       },
                   .reset = [](SceneContext &context) { setSpent(context, 0); }});
});

}  // namespace
