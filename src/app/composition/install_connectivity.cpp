/*
 * Publishes the ConnectivityService on the seams' platform source and probe address, falling back
 * to a null source and the default address.
 */
#include "app/composition/installers.h"
#include "app/connectivity_service.h"
#include "frame/service_registry.h"

void installConnectivity(ServiceRegistry &registry, const AppSeams &seams) {
    std::unique_ptr<PlatformConnectivity> platform;
    // Calling an empty std::function throws, so it is tested first.
    if (seams.platformConnectivity) platform = seams.platformConnectivity();
    const QUrl probe = seams.reachabilityProbeUrl.isEmpty()
                           ? ConnectivityService::defaultReachabilityProbeUrl()
                           : seams.reachabilityProbeUrl;
    registry.publishOwned(
        std::make_unique<ConnectivityService>(std::move(platform), nullptr, probe));
}
