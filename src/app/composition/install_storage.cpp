/*
 * Puts the key-value store, the preferences and the database into the registry; the store arrives
 * already made, while the other two are made here and handed over.
 */
#include "app/composition/installers.h"
#include "data/database/app_database.h"
#include "data/storage/local_preferences_service.h"
#include "data/storage/local_storage_service.h"
#include "frame/service_registry.h"

void installStorage(ServiceRegistry &registry, const AppSeams &seams) {
    registry.publishValue<LocalStorageService>(seams.storage);
    registry.publishOwned(std::make_unique<LocalPreferencesService>(
        *seams.storage, *seams.currentUser, *seams.clock, seams.composition));
    // Opened by its first query, not here.
    registry.publishOwned(
        std::make_unique<AppDatabase>(*seams.documents, *seams.currentUser, seams.composition));
}
