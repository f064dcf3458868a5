#include "app/composition/installers.h"
#include "data/database/app_database.h"
#include "data/vocabulary/amplify_vocabulary_repository.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "frame/service_registry.h"
#include "speech/tts_service.h"
#include "vocabulary/vocabulary_cubit_factory.h"

void installVocabulary(ServiceRegistry &registry, const AppSeams &seams) {
    registry.publishLazy<IVocabularyRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyVocabularyRepository>(*seams.graphql);
    });
    registry.publishLazy<LocalVocabularyRepository>([seams](ServiceRegistry &r) {
        return std::make_unique<LocalVocabularyRepository>(r.get<AppDatabase>(), *seams.clock);
    });
    registry.publishLazy<VocabularyCubitFactory>([](ServiceRegistry &r) {
        return std::make_unique<VocabularyCubitFactory>(r.get<IVocabularyRepository>(),
                                                        r.get<LocalVocabularyRepository>(),
                                                        r.get<ITtsService>());
    });
}
