#include "app/composition/installers.h"
#include "data/listening/amplify_listening_repository.h"
#include "data/listening/listening_cache_service.h"
#include "data/reading/amplify_reading_repository.h"
#include "frame/service_registry.h"

void installSessions(ServiceRegistry &registry, const AppSeams &seams) {
    // The listening repository's cache is its own: no other service shares its entries.
    auto &ownCache = registry.keep(std::make_unique<ListeningCacheService>(*seams.documents));
    registry.publishOwned<IListeningRepository>(std::make_unique<AmplifyListeningRepository>(
        *seams.graphql, ownCache, seams.network, *seams.sleeper, *seams.clock,
        AmplifyListeningRepository::kAudioTransferTimeout, seams.requests));
    registry.publishOwned<IReadingRepository>(std::make_unique<AmplifyReadingRepository>(
        *seams.graphql, *seams.currentUser, *seams.clock));
    registry.publishOwned(std::make_unique<ListeningCacheService>(*seams.documents));
}
