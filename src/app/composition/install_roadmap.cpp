/*
 * Publishes the progress, flashcard, repetition, roadmap and celebration services, and the
 * RoadmapCubit that stands on several of them. installRoadmap makes the progress repository, the
 * pending awards and ILearningProgressService at once, which needs AppDatabase; the rest waits in
 * factories. A first request for RoadmapCubit brings up GenUiService, which in turn asks for
 * progress, history, user context and both roadmap repositories. Because those lookups happen on
 * request, the history and user context services may be published after installRoadmap, but must
 * be there before the first request.
 */
#include "account/user_context_service.h"
#include "app/composition/installers.h"
#include "data/database/app_database.h"
#include "data/history/history_repository.h"
#include "data/progress/amplify_progress_repository.h"
#include "data/progress/pending_xp_awards.h"
#include "data/quota/quota_signal.h"
#include "data/roadmap/amplify_roadmap_generation_repository.h"
#include "data/roadmap/amplify_roadmap_repository.h"
#include "frame/service_registry.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/gen_ui_service.h"
#include "roadmap/learning/flashcard_adapter_service.h"
#include "roadmap/learning/flashcard_performance_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/learning/spaced_repetition_service.h"
#include "roadmap/roadmap_cubit.h"

void installRoadmap(ServiceRegistry &registry, const AppSeams &seams) {
    auto &progress = registry.publishOwned<IProgressRepository>(
        std::make_unique<AmplifyProgressRepository>(*seams.graphql, *seams.clock));
    auto &pendingAwards = registry.publishOwned<IPendingXpAwards>(
        std::make_unique<LocalPendingXpAwards>(registry.get<AppDatabase>()));
    // Built on the two objects published just above, so they have to come first. The registry owns
    // both; the service is given the repository by reference and the awards by pointer.
    registry.publishOwned<ILearningProgressService>(
        std::make_unique<LearningProgressService>(progress, &pendingAwards, *seams.clock));

    registry.publishLazy<IFlashcardAdapterService>(
        [](ServiceRegistry &) { return std::make_unique<FlashcardAdapterService>(); });
    // Gets the published ILearningProgressService, the same object that the lesson and practice
    // factories receive.
    registry.publishLazy<IFlashcardPerformanceService>([](ServiceRegistry &r) {
        return std::make_unique<FlashcardPerformanceService>(r.get<ILearningProgressService>());
    });
    // A separate object from the roadmap repository that installAccount keeps for the profile
    // cubit. GenUiService, RoadmapCubit, and the lesson, listening and reading factories share
    // this one.
    registry.publishLazy<IRoadmapRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyRoadmapRepository>(*seams.graphql, *seams.currentUser,
                                                          *seams.clock);
    });
    registry.publishLazy<IRoadmapGenerationRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyRoadmapGenerationRepository>(*seams.graphql);
    });
    registry.publishLazy<GenUiService>([seams](ServiceRegistry &r) {
        return std::make_unique<GenUiService>(
            r.get<ILearningProgressService>(), r.get<IHistoryRepository>(),
            r.get<UserContextService>(), r.get<IRoadmapRepository>(),
            r.get<IRoadmapGenerationRepository>(), QuotaSignal::instance(), *seams.clock,
            *seams.sleeper);
    });
    registry.publishLazy<ISpacedRepetitionService>(
        [](ServiceRegistry &) { return std::make_unique<SpacedRepetitionService>(); });
}

void installCelebrations(ServiceRegistry &registry) {
    // The second function tells the registry how to shut the service down; here that is dispose(),
    // where the cubits use close().
    registry.publishLazy<StepCelebrationService>(
        [](ServiceRegistry &) { return std::make_unique<StepCelebrationService>(); },
        [](StepCelebrationService &service) { service.dispose(); });
}

void installRoadmapState(ServiceRegistry &registry, const AppSeams &seams) {
    // The one roadmap of the application, made when a view first asks for it.
    registry.publishLazy<RoadmapCubit>(
        [seams](ServiceRegistry &r) {
            // The cubit and its GenUiService share one IRoadmapRepository. Dependencies must run
            // one way: a request for RoadmapCubit added to a factory that this one calls, such as
            // that of GenUiService, would lead back here before the cubit exists.
            return std::make_unique<RoadmapCubit>(
                r.get<GenUiService>(), r.get<UserContextService>(), r.get<IRoadmapRepository>(),
                r.get<StepCelebrationService>(), *seams.storage, *seams.currentUser, *seams.clock,
                *seams.sleeper);
        },
        [](RoadmapCubit &cubit) { cubit.close(); });
}
