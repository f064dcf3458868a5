#include "app/composition/installers.h"
#include "data/database/app_database.h"
#include "data/vocabulary/amplify_vocabulary_repository.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "frame/service_registry.h"

void installVocabulary(ServiceRegistry &registry, const AppSeams &seams) {
    registry.publishLazy<IVocabularyRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyVocabularyRepository>(*seams.graphql);
    });
    registry.publishLazy<LocalVocabularyRepository>([seams](ServiceRegistry &r) {
        return std::make_unique<LocalVocabularyRepository>(r.get<AppDatabase>(), *seams.clock);
    });
}
