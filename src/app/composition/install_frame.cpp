#include "account/auth_bloc.h"
#include "account/auth_repository.h"
#include "account/url_launcher.h"
#include "app/coach/stored_coach_marks.h"
#include "app/composition/installers.h"
#include "app/frame_links.h"
#include "app/router/app_router.h"
#include "app/service_registry.h"
#include "app/state/active_languages_cubit.h"
#include "app/state/language_cubit.h"
#include "app/state/sidebar_cubit.h"
#include "app/state/theme_cubit.h"
#include "app/state/user_profile_cubit.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/storage/local_storage_service.h"

void installFrameState(ServiceRegistry &registry, const AppSeams &seams) {
    registry.publishOwned(std::make_unique<LanguageCubit>(*seams.storage));
    registry.publishOwned(std::make_unique<ThemeCubit>(*seams.storage));
    registry.publishOwned(std::make_unique<SidebarCubit>(*seams.storage));
}

void installFrame(ServiceRegistry &registry, const AppSeams &seams) {
    registry.publishOwned(std::make_unique<FrameLinks>(FrameLinks::fromBuildSettings()));
    if (seams.urlLauncher) registry.publishValue<UrlLauncher>(seams.urlLauncher);
    CurrentUser *currentUser = seams.currentUser;
    KeyValueStore *store = seams.storage ? seams.storage->store() : nullptr;
    registry.publishLazy<ICoachMarks>([currentUser, store](ServiceRegistry &) {
        return std::make_unique<StoredCoachMarks>(*currentUser, store);
    });
    registry.publishOwned(
        std::make_unique<AppRouter>(registry.get<AuthBloc>(), registry.get<UserProfileCubit>()));
    // Made with the publications, before any view asks for it.
    registry.publishEager<ActiveLanguagesCubit>([](ServiceRegistry &r) {
        return std::make_unique<ActiveLanguagesCubit>(
            r.get<IAuthRepository>(), r.get<IRoadmapRepository>(), r.get<UserProfileCubit>());
    });
}
