/*
 * Builds the sign-in and learner-profile side of a composition and registers it with the
 * ServiceRegistry. Repositories that other objects refer to are kept by the registry and handed on
 * by reference, UserProfileCubit and AuthBloc are made at once, and the remaining services are
 * given as factories that run on request. LocalPreferencesService has to be obtainable before
 * installAccount runs, since the profile cubit takes it immediately. The user pool, GraphQL
 * client, current user, clock and timers are dereferenced during the call and must be set by then;
 * storage and secureStore are dereferenced when a factory runs.
 */
#include "account/account_advisor_service.h"
#include "account/ai_consent_service.h"
#include "account/amplify_guest_session_service.h"
#include "account/auth_bloc.h"
#include "account/placement_level_service.h"
#include "account/user_context_service.h"
#include "account/user_profile_cubit.h"
#include "account/user_profile_service.h"
#include "app/composition/installers.h"
#include "core/current_user.h"
#include "data/account/amplify_account_repository.h"
#include "data/account/amplify_guest_session_repository.h"
#include "data/account/amplify_user_profile_repository.h"
#include "data/auth/amplify_auth_repository.h"
#include "data/roadmap/amplify_roadmap_repository.h"
#include "data/storage/local_preferences_service.h"
#include "frame/service_registry.h"

void installAccount(ServiceRegistry &registry, const AppSeams &seams) {
    // The learner profile, on its own sign-in, roadmap and cloud profile services.
    auto &profileAuth =
        registry.keep(std::make_unique<AmplifyAuthRepository>(*seams.userPool, *seams.clock));
    auto &profileRoadmaps = registry.keep(std::make_unique<AmplifyRoadmapRepository>(
        *seams.graphql, *seams.currentUser, *seams.clock));
    // Shared by the profile cubit's own UserProfileService and by the one published further down,
    // so both go through the same repository object.
    auto &profileRecords =
        registry.keep(std::make_unique<AmplifyUserProfileRepository>(*seams.graphql));
    auto &profileService = registry.keep(
        std::make_unique<UserProfileService>(profileRecords, *seams.currentUser, *seams.clock));
    auto &profile = registry.publishOwned(std::make_unique<UserProfileCubit>(
        profileAuth, registry.get<LocalPreferencesService>(), profileService, profileRoadmaps,
        *seams.clock, *seams.timers));

    // AuthBloc gets a repository object separate from the profile's and from the published
    // IAuthRepository; what the three have in common is the user-pool client and the clock.
    auto &blocRepository =
        registry.keep(std::make_unique<AmplifyAuthRepository>(*seams.userPool, *seams.clock));
    registry.publishOwned(std::make_unique<AuthBloc>(blocRepository));

    // seams is captured by value: the factory may run after the caller's AppSeams is gone, and the
    // copied pointers stay usable because what they point to outlives the composition.
    registry.publishLazy<IAuthRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyAuthRepository>(*seams.userPool, *seams.clock);
    });
    // Capturing profileRecords by reference refers to the object the registry keeps, not to a
    // local of this function, so it stays valid after the install returns.
    registry.publishLazy<UserProfileService>([seams, &profileRecords](ServiceRegistry &) {
        return std::make_unique<UserProfileService>(profileRecords, *seams.currentUser,
                                                    *seams.clock);
    });
    auto &guestSessions =
        registry.keep(std::make_unique<AmplifyGuestSessionRepository>(*seams.graphql));
    registry.publishLazy<IGuestSessionService>([seams, &guestSessions](ServiceRegistry &) {
        return std::make_unique<AmplifyGuestSessionService>(guestSessions, *seams.storage,
                                                            *seams.secureStore, *seams.clock);
    });
    registry.publishLazy<AiConsentService>([](ServiceRegistry &r) {
        return std::make_unique<AiConsentService>(r.get<LocalPreferencesService>());
    });
    registry.publishLazy<UserContextService>([seams, &profile](ServiceRegistry &) {
        return std::make_unique<UserContextService>(profile, *seams.userPool, *seams.currentUser,
                                                    *seams.clock);
    });
    // The dashboard's advice about the learner's accounts under other sign-in providers.
    registry.publishValue<CurrentUser>(seams.currentUser);
    auto &advisorAccounts =
        registry.keep(std::make_unique<AmplifyAccountRepository>(*seams.graphql));
    registry.publishLazy<AccountAdvisorService>([&advisorAccounts, seams](ServiceRegistry &) {
        return std::make_unique<AccountAdvisorService>(advisorAccounts, *seams.storage);
    });
    // The learner's own way out of a pending placement, for the pages that offer it.
    registry.publishLazy<PlacementLevelService>([&profile](ServiceRegistry &r) {
        return std::make_unique<PlacementLevelService>(profile, r.get<LocalPreferencesService>());
    });
}
