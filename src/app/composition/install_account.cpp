#include "account/amplify_auth_repository.h"
#include "account/amplify_guest_session_service.h"
#include "account/auth_bloc.h"
#include "account/user_profile_service.h"
#include "app/composition/installers.h"
#include "app/service_registry.h"
#include "data/roadmap/amplify_roadmap_repository.h"

void installAccount(ServiceRegistry &registry, const AppSeams &seams) {
    // What the learner-profile state holder will stand on.
    registry.keep(std::make_unique<AmplifyAuthRepository>(*seams.userPool, *seams.clock));
    registry.keep(std::make_unique<AmplifyRoadmapRepository>(*seams.graphql, *seams.currentUser,
                                                             *seams.clock));
    registry.keep(
        std::make_unique<UserProfileService>(*seams.graphql, *seams.currentUser, *seams.clock));

    auto &blocRepository =
        registry.keep(std::make_unique<AmplifyAuthRepository>(*seams.userPool, *seams.clock));
    registry.publishOwned(std::make_unique<AuthBloc>(blocRepository));

    registry.publishLazy<IAuthRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyAuthRepository>(*seams.userPool, *seams.clock);
    });
    registry.publishLazy<UserProfileService>([seams](ServiceRegistry &) {
        return std::make_unique<UserProfileService>(*seams.graphql, *seams.currentUser,
                                                    *seams.clock);
    });
    registry.publishLazy<IGuestSessionService>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyGuestSessionService>(*seams.graphql, *seams.storage,
                                                            *seams.secureStore, *seams.clock);
    });
}
