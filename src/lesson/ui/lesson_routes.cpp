#include "lesson/ui/lesson_routes.h"

#include "account/user_profile_cubit.h"
#include "frame/service_registry.h"
#include "lesson/lesson_flow_cubit_factory.h"
#include "lesson/lesson_screen_service.h"
#include "lesson/ui/lesson_flow_page.h"
#include "roadmap/learning/learning_progress_service.h"
#include "speech/sound_service.h"

namespace {

QWidget *lessonPage(const RouteMatch &match, RouteContext &context, PageScope &scope) {
    const ConversationArgs args = ConversationArgs::from(match);
    ServiceRegistry &registry = context.registry;
    LessonScreenService &screen = registry.get<LessonScreenService>();
    const bool placementMode = screen.profile().state().placementPending;
    const bool fromRoadmap = args.roadmapId.has_value();
    LessonFlowCubit &lesson =
        scope.own(registry.get<LessonFlowCubitFactory>().make(placementMode, fromRoadmap));
    lesson.loadScenario(args.id, args.roadmapId, args.stepIndex, args.satelliteIndex);
    return new LessonFlowPage({lesson, screen, registry.get<ILearningProgressService>(),
                               registry.get<SoundService>(), context.router, args.roadmapId});
}

}  // namespace

void addLessonRoutes(RouteFactories &routes) {
    routes.add(RoutePaths::kConversation.toString(), lessonPage);
}
