/*
 * Gathers what the frame's views need into one struct, so that they take it in their constructors
 * and never see the registry.
 */
#include "app/ui/frame_services.h"

#include "account/user_profile_cubit.h"
#include "core/url_launcher.h"
#include "frame/coach/coach_marks.h"
#include "frame/service_registry.h"
#include "frame/state/active_languages_cubit.h"
#include "frame/state/language_cubit.h"
#include "frame/state/sidebar_cubit.h"
#include "frame/state/theme_cubit.h"
#include "roadmap/learning/learning_progress_service.h"

// The router is passed in, not looked up. Apart from links, which is held by value, the fields are
// references, so these objects must outlive the views that hold the struct.
FrameServices FrameServices::resolve(ServiceRegistry &registry, AppRouter &router) {
    return {.router = router,
            .theme = registry.get<ThemeCubit>(),
            .language = registry.get<LanguageCubit>(),
            .sidebar = registry.get<SidebarCubit>(),
            .activeLanguages = registry.get<ActiveLanguagesCubit>(),
            .profile = registry.get<UserProfileCubit>(),
            .progress = registry.get<ILearningProgressService>(),
            .urlLauncher = registry.get<UrlLauncher>(),
            .coachMarks = registry.get<ICoachMarks>(),
            .links = registry.get<FrameLinks>()};
}
