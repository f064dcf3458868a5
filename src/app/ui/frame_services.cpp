#include "app/ui/frame_services.h"

#include "account/url_launcher.h"
#include "app/coach/coach_marks.h"
#include "app/service_registry.h"
#include "app/state/active_languages_cubit.h"
#include "app/state/language_cubit.h"
#include "app/state/sidebar_cubit.h"
#include "app/state/theme_cubit.h"
#include "app/state/user_profile_cubit.h"
#include "roadmap/learning/learning_progress_service.h"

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
