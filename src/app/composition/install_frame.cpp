/*
 * Publishes what the frame around the pages needs: installFrameState covers language, theme and
 * sidebar state, installFrame the links, coach marks, router and active languages. The router
 * takes AuthBloc and UserProfileCubit at once, so installAccount must come before installFrame.
 * IAuthRepository and IRoadmapRepository must be published by the time ActiveLanguagesCubit is
 * made.
 */
#include "account/auth_bloc.h"
#include "account/user_profile_cubit.h"
#include "app/composition/installers.h"
#include "core/url_launcher.h"
#include "data/auth/auth_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/storage/local_storage_service.h"
#include "frame/coach/stored_coach_marks.h"
#include "frame/frame_links.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "frame/state/active_languages_cubit.h"
#include "frame/state/language_cubit.h"
#include "frame/state/sidebar_cubit.h"
#include "frame/state/theme_cubit.h"

void installFrameState(ServiceRegistry &registry, const AppSeams &seams) {
    registry.publishOwned(std::make_unique<LanguageCubit>(*seams.storage));
    registry.publishOwned(std::make_unique<ThemeCubit>(*seams.storage));
    registry.publishOwned(std::make_unique<SidebarCubit>(*seams.storage));
}

void installFrame(ServiceRegistry &registry, const AppSeams &seams) {
    registry.publishOwned(std::make_unique<FrameLinks>(FrameLinks::fromBuildSettings()));
    if (seams.urlLauncher) registry.publishValue<UrlLauncher>(seams.urlLauncher);
    CurrentUser *currentUser = seams.currentUser;
    // Without a storage service the coach marks are built on a null store.
    KeyValueStore *store = seams.storage ? seams.storage->store() : nullptr;
    // Captures two pointers instead of a copy of the whole seams; currentUser is dereferenced when
    // the marks are made, not here.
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
