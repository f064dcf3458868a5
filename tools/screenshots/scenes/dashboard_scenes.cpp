// The signed-in home at every width and theme: the learner as seeded (a first step under way),
// the learner half-way through the roadmap, with the AI budget spent, on the first visit with
// its tour, and with the advice about the learner's accounts under other sign-in providers.
#include "../scene.h"
#include "data/auth/auth_repository.h"
#include "frame/coach/coach_marks.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "frame/ui/coach_tour.h"
#include "roadmap/roadmap_cubit.h"
#include "settings/quota/quota_cubit.h"
#include "ui/alert_dialog.h"

using namespace Qt::StringLiterals;

namespace {

const QUrl kDashboardDashboard = locationOf(RoutePaths::kDashboard);
// One width of each class: the floating bottom bar, the framed column, the two columns.
const QList<int> kClassWidths{420, 800, 1400};

// Waits until the roadmap's holder rests with a roadmap, so the cards are filled; the tour of a
// first visit has its own scene and leaves the others.
void waitForRoadmap(ServiceRegistry &registry) {
    RoadmapCubit &roadmap = registry.get<RoadmapCubit>();
    waitUntil([&] {
        const RoadmapState &state = roadmap.state();
        return state.roadmap && !state.isLoading && !state.isGenerating;
    });
    CoachTourMixin::dismissActiveTour();
}

// Opens the dashboard afresh, as a new visit, after the given preparation.
void revisit(SceneContext &context) {
    context.router.go(locationOf(RoutePaths::kSettings));
    waitUntil(
        [&] { return AppLocation::path(context.router.location()) == RoutePaths::kSettings; });
    context.router.go(kDashboardDashboard);
}

bool adviceShown(QWidget &window) {
    for (AlertDialog *dialog : AlertDialog::openOn(&window))
        if (dialog->objectName() == u"accountAdvisorDialog") return true;
    return false;
}

void setSpent(SceneContext &context, double spentUsd) {
    const QString sub = finish(context.registry.get<IAuthRepository>().getCurrentUser()).userId;
    context.cloudHook(u"quotaSpent"_s, {{u"sub"_s, sub}, {u"spentUsd"_s, spentUsd}});
    finish(context.registry.get<QuotaCubit>().refresh());
}

const SceneRegistrar dashboard([](QList<Scene> &scenes) {
    scenes.append(
        {.name = u"dashboard-new-learner"_s,
         .location = kDashboardDashboard,
         .act = [](SceneContext &context, QWidget &) { waitForRoadmap(context.registry); },
         .widths = kClassWidths});
    scenes.append({.name = u"dashboard-mid-roadmap"_s,
                   .location = kDashboardDashboard,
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
                       },
                   .widths = kClassWidths});
    scenes.append({.name = u"dashboard-quota-spent"_s,
                   .location = kDashboardDashboard,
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
                   .reset = [](SceneContext &context) { setSpent(context, 0); },
                   .widths = kClassWidths});
    scenes.append({.name = u"dashboard-tour"_s,
                   .location = kDashboardDashboard,
                   .act = [](SceneContext &context, QWidget &) {
                       waitForRoadmap(context.registry);
                       const QString tour = CoachTours::kDashboard.toString();
                       finish(context.registry.get<ICoachMarks>().resetAll({tour}));
                       revisit(context);
                       waitUntil([] { return CoachTourMixin::currentTour() != nullptr; }, 5000);
                   }});
    scenes.append(
        {.name = u"dashboard-account-advice"_s,
         .location = kDashboardDashboard,
         .act = [](SceneContext &context, QWidget &) {
             waitForRoadmap(context.registry);
             // The learner also signed in with Google and with Apple under the same address.
             const QString answer =
                 uR"({"data":{"checkOtherAccounts":{"hasOtherAccounts":true,)"
                 uR"("otherProviders":["google","apple","google"],"reason":"same_email"}}})"_s;
             context.cloudHook(u"inject"_s, {{u"operation"_s, u"CheckOtherAccounts"_s},
                                             {u"kind"_s, u"httpStatus"_s},
                                             {u"status"_s, 200},
                                             {u"body"_s, answer}});
             revisit(context);
             waitUntil([&] { return adviceShown(context.window); }, 5000);
             CoachTourMixin::dismissActiveTour();
         }});
});

}  // namespace
