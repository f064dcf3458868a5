/*
 * Registers two word repositories, one on the backend and one on the application's database, and
 * two factories that combine them with speech and review services. Dependencies are resolved
 * inside the lambdas, so these four registrations do not depend on each other's order, only on
 * everything being published before the first lookup.
 */
#include "app/composition/installers.h"
#include "data/database/app_database.h"
#include "data/vocabulary/amplify_vocabulary_repository.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "frame/service_registry.h"
#include "roadmap/learning/flashcard_adapter_service.h"
#include "roadmap/learning/flashcard_performance_service.h"
#include "roadmap/learning/spaced_repetition_service.h"
#include "speech/tts_service.h"
#include "vocabulary/vocabulary_cubit_factory.h"
#include "vocabulary/word_review_factory.h"

void installVocabulary(ServiceRegistry &registry, const AppSeams &seams) {
    registry.publishLazy<IVocabularyRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyVocabularyRepository>(*seams.graphql);
    });
    // The first lookup of this repository also looks up the database, which installStorage must
    // have published by then.
    registry.publishLazy<LocalVocabularyRepository>([seams](ServiceRegistry &r) {
        return std::make_unique<LocalVocabularyRepository>(r.get<AppDatabase>(), *seams.clock);
    });
    registry.publishLazy<VocabularyCubitFactory>([](ServiceRegistry &r) {
        return std::make_unique<VocabularyCubitFactory>(r.get<IVocabularyRepository>(),
                                                        r.get<LocalVocabularyRepository>(),
                                                        r.get<ITtsService>());
    });
    registry.publishLazy<WordReviewFactory>([seams](ServiceRegistry &r) {
        // These services are given by position, not by name, so their order has to follow the
        // declaration of Services.
        return std::make_unique<WordReviewFactory>(WordReviewFactory::Services{
            r.get<LocalVocabularyRepository>(), r.get<IVocabularyRepository>(),
            r.get<ISpacedRepetitionService>(), r.get<IFlashcardAdapterService>(),
            r.get<IFlashcardPerformanceService>(), r.get<ITtsService>(), *seams.clock});
    });
}
