#include "app/composition/installers.h"
#include "data/database/app_database.h"
#include "data/offline/local_listening_audio_repository.h"
#include "data/offline/local_offline_content_repository.h"
#include "frame/service_registry.h"

void installOffline(ServiceRegistry &registry, const AppSeams &seams) {
    registry.publishOwned(
        std::make_unique<LocalOfflineContentRepository>(registry.get<AppDatabase>(), *seams.clock));
    registry.publishOwned(std::make_unique<LocalListeningAudioRepository>(*seams.documents));
}
