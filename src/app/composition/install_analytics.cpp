/*
 * Publishes the Firebase analytics service under its interface and an ExperimentService, both made
 * at once without any seams.
 */
#include "app/composition/installers.h"
#include "frame/analytics_service.h"
#include "frame/service_registry.h"

void installAnalytics(ServiceRegistry &registry) {
    registry.publishOwned<IAnalyticsService>(std::make_unique<FirebaseAnalyticsService>());
    registry.publishOwned<ExperimentService>(std::make_unique<ExperimentService>());
}
