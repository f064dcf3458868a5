#include "app/composition/installers.h"
#include "data/quota/quota_signal.h"
#include "data/tutor/amplify_tutor_repository.h"
#include "frame/service_registry.h"

void installTutor(ServiceRegistry &registry, const AppSeams &seams) {
    registry.publishLazy<ITutorRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyTutorRepository>(*seams.graphql, QuotaSignal::instance());
    });
}
