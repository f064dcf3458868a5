#include "app/composition/installers.h"
#include "app/service_registry.h"
#include "data/progress/amplify_progress_repository.h"
#include "data/roadmap/amplify_roadmap_repository.h"
#include "roadmap/learning/flashcard_adapter_service.h"
#include "roadmap/learning/flashcard_performance_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/learning/spaced_repetition_service.h"

void installRoadmap(ServiceRegistry &registry, const AppSeams &seams) {
    auto &progress = registry.publishOwned<IProgressRepository>(
        std::make_unique<AmplifyProgressRepository>(*seams.graphql, *seams.clock));
    registry.publishOwned<ILearningProgressService>(
        std::make_unique<LearningProgressService>(progress));

    registry.publishLazy<IFlashcardAdapterService>(
        [](ServiceRegistry &) { return std::make_unique<FlashcardAdapterService>(); });
    registry.publishLazy<IFlashcardPerformanceService>([](ServiceRegistry &r) {
        return std::make_unique<FlashcardPerformanceService>(r.get<ILearningProgressService>());
    });
    registry.publishLazy<IRoadmapRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyRoadmapRepository>(*seams.graphql, *seams.currentUser,
                                                          *seams.clock);
    });
    registry.publishLazy<ISpacedRepetitionService>(
        [](ServiceRegistry &) { return std::make_unique<SpacedRepetitionService>(); });
}
