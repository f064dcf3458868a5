#pragma once

#include "frame/frame_links.h"

class ActiveLanguagesCubit;
class AppRouter;
class ICoachMarks;
class ILearningProgressService;
class LanguageCubit;
class ServiceRegistry;
class SidebarCubit;
class ThemeCubit;
class UrlLauncher;
class UserProfileCubit;

// What the frame's views (shell, sidebar, header and its pills, side menu, footer, language
// switching, coach tours) work with. Route and frame-slot factories resolve it; a screen that
// shows the header or the side menu takes it in its constructor and hands it on.
struct FrameServices {
    AppRouter &router;
    ThemeCubit &theme;
    LanguageCubit &language;
    SidebarCubit &sidebar;
    ActiveLanguagesCubit &activeLanguages;
    UserProfileCubit &profile;
    ILearningProgressService &progress;
    UrlLauncher &urlLauncher;
    ICoachMarks &coachMarks;
    FrameLinks links;

    // Composition code only (route and frame-slot factories).
    [[nodiscard]] static FrameServices resolve(ServiceRegistry &registry, AppRouter &router);
};
