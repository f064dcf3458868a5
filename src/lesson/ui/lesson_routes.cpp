/*
 * Builds the lesson page for a matched route and registers that builder. Services shared across
 * the application come from the registry, while the cubits of one visit are made here and handed
 * to the page's scope. The lesson cubit is made first because the calibration and summary cubits
 * take it. Loading starts next, and last comes the page, which keeps references to the cubits, so
 * they must outlive it.
 */
#include "lesson/ui/lesson_routes.h"

#include "account/placement_level_cubit.h"
#include "account/placement_level_service.h"
#include "account/user_profile_cubit.h"
#include "frame/analytics_service.h"
#include "frame/coach/coach_marks.h"
#include "frame/service_registry.h"
#include "lesson/lesson_flow_cubit_factory.h"
#include "lesson/lesson_summary_cubit.h"
#include "lesson/placement_calibration_cubit.h"
#include "lesson/ui/lesson_flow_page.h"
#include "practice/practice_cubit_factory.h"
#include "roadmap/learning/learning_progress_service.h"
#include "speech/qt_audio_player.h"
#include "speech/sound_service.h"
#include "speech/tts_service.h"

namespace {

QWidget *lessonPage(const RouteMatch &match, RouteContext &context, PageScope &scope) {
    const ConversationArgs args = ConversationArgs::from(match);
    ServiceRegistry &registry = context.registry;
    UserProfileCubit &profile = registry.get<UserProfileCubit>();
    PlacementLevelService &placementLevels = registry.get<PlacementLevelService>();
    // Read once, when the route is built: a placement that ends later does not change what the
    // factory was given.
    const bool placementMode = profile.state().placementPending;
    // Presence alone counts, so an id that is present but empty would still make this true.
    const bool fromRoadmap = args.roadmapId.has_value();
    LessonFlowCubit &lesson =
        scope.own(registry.get<LessonFlowCubitFactory>().make(placementMode, fromRoadmap));
    auto &calibration = scope.own(std::make_unique<PlacementCalibrationCubit>(
        PlacementCalibrationCubit::Services{.placementLevels = placementLevels,
                                            .profile = profile,
                                            .lesson = lesson,
                                            .analytics = registry.find<IAnalyticsService>()}));
    auto &placementLevel = scope.own(std::make_unique<PlacementLevelCubit>(placementLevels));
    auto &summary = scope.own(
        std::make_unique<LessonSummaryCubit>(registry.get<LessonSummaryCubit::Services>(), lesson));
    PracticeCubit &practice = scope.own(registry.get<PracticeCubitFactory>().make());
    auto &progress = registry.get<ILearningProgressService>();
    PracticeStepServices practiceStep{practice, &registry.get<ITtsService>(),
                                      &registry.get<ICoachMarks>(), &progress,
                                      registry.get<AudioInputSource>()};
    // Loading begins before the page exists, so the page has to start from whatever state the
    // cubit has reached by then.
    lesson.loadScenario(args.id, args.roadmapId, args.stepIndex, args.satelliteIndex);
    // The braces fill LessonFlowPageServices by position, so this list must keep the order of its
    // fields. The lambda makes a new player on each call.
    return new LessonFlowPage({lesson, calibration, placementLevel, summary, profile, progress,
                               registry.get<SoundService>(), context.router, args.roadmapId,
                               std::move(practiceStep), &registry.get<LessonFlowCubitFactory>(),
                               [] { return std::make_unique<QtAudioPlayer>(); },
                               &registry.get<ICoachMarks>()});
}

}  // namespace

void addLessonRoutes(RouteFactories &routes) {
    routes.add(RoutePaths::kConversation.toString(), lessonPage);
}
