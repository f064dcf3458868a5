/*
 * Sets up offline downloads: a catalogue on the database, an audio store in the documents
 * directory, a connectivity adapter, and the OfflineContentService that joins them with the
 * listening and reading repositories. Everything but OfflineCubit is built during the call, so
 * AppDatabase must be obtainable and installConnectivity and installSessions must have run.
 * Connectivity changes travel from ConnectivityService through ConnectivityForOffline to
 * onlineChanged, once follow() has been called.
 */
#include "app/composition/installers.h"
#include "app/connectivity_service.h"
#include "data/database/app_database.h"
#include "data/listening/listening_repository.h"
#include "data/offline/local_listening_audio_repository.h"
#include "data/offline/local_offline_content_repository.h"
#include "data/reading/reading_repository.h"
#include "frame/service_registry.h"
#include "offline/offline_connectivity.h"
#include "offline/offline_content_service.h"
#include "offline/offline_cubit.h"

namespace {

// The application's connectivity service as offline downloads see it.
class ConnectivityForOffline final : public OfflineConnectivity {
public:
    explicit ConnectivityForOffline(ConnectivityService &service) : _service(service) {}
    [[nodiscard]] bool isOnline() const override { return _service.isOnline(); }
    QCoro::Task<bool> isWifiConnected() override { return _service.isWifiConnected(); }
    void follow() override {
        // Qt adds a further connection on each such connect call. Without this guard, three calls
        // of follow() would emit onlineChanged three times for one change; with it, one change
        // gives one emission.
        if (_following) return;
        _following = true;
        // One signal is linked straight to another with this adapter as the receiver, so Qt drops
        // the link when the adapter is destroyed.
        connect(_service.onConnectivityChanged(), &ConnectivityService::connectivityChanged, this,
                &OfflineConnectivity::onlineChanged);
    }

private:
    ConnectivityService &_service;
    bool _following = false;
};

}  // namespace

void installOffline(ServiceRegistry &registry, const AppSeams &seams) {
    auto &catalogue = registry.publishOwned(
        std::make_unique<LocalOfflineContentRepository>(registry.get<AppDatabase>(), *seams.clock));
    auto &audio = registry.publishOwned(
        std::make_unique<LocalListeningAudioRepository>(*seams.documents, *seams.currentUser));
    // Published under the interface, so OfflineContentService and OfflineCubit work with this one
    // adapter and share its single subscription.
    auto &connectivity = registry.publishOwned<OfflineConnectivity>(
        std::make_unique<ConnectivityForOffline>(registry.get<ConnectivityService>()));
    registry.publishOwned(std::make_unique<OfflineContentService>(
        OfflineContentService::Stores{catalogue, audio, registry.get<IListeningRepository>(),
                                      registry.get<IReadingRepository>(), connectivity}));
    // The app-wide holder of downloads, made when the roadmap screen or the panel first asks.
    registry.publishLazy<OfflineCubit>(
        [](ServiceRegistry &r) {
            return std::make_unique<OfflineCubit>(r.get<OfflineContentService>(),
                                                  r.get<OfflineConnectivity>());
        },
        [](OfflineCubit &cubit) { cubit.close(); });
}
