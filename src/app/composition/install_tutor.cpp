#include "app/composition/installers.h"
#include "app/service_registry.h"
#include "data/quota/quota_signal.h"
#include "data/tutor/amplify_tutor_repository.h"

void installTutor(ServiceRegistry &registry, const AppSeams &seams) {
    registry.publishLazy<ITutorRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyTutorRepository>(*seams.graphql, QuotaSignal::instance());
    });
}
