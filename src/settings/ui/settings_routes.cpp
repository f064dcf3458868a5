/*
 * Registers the builders of the limit page and the settings page, and gathers what each page needs
 * when its route is opened. The settings builder takes required cubits as references from the
 * registry and looks up the others as pointers that may be null. Each hook of the frame is wrapped
 * so that the page can call it without knowing the route's context, and a missing hook leaves its
 * service empty. The wrappers keep plain pointers to that context and scope, so both must outlive
 * the page.
 */
#include "settings/ui/settings_routes.h"

#include "account/user_profile_cubit.h"
#include "frame/coach/coach_marks.h"
#include "frame/coach/tour_reset.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "frame/state/active_languages_cubit.h"
#include "frame/state/language_cubit.h"
#include "frame/state/theme_cubit.h"
#include "offline/offline_cubit.h"
#include "roadmap/roadmap_cubit.h"
#include "settings/quota/credit_request_cubit.h"
#include "settings/quota/quota_cubit.h"
#include "settings/settings_cubit.h"
#include "settings/ui/limit_reached_page.h"
#include "settings/ui/settings_page.h"

namespace {

// The request cubit is created for this visit and handed to the page's scope, which owns it; the
// page just gets a reference. The quota cubit is the shared one from the registry.
QWidget *limitReachedPage(const RouteMatch &, RouteContext &context, PageScope &scope) {
    auto &requests =
        scope.own(std::make_unique<CreditRequestCubit>(context.registry.get<QuotaCubit>()));
    return new LimitReachedPage(requests, context.router);
}

QWidget *settingsPage(const SettingsFrame &frame, const RouteMatch &match, RouteContext &context,
                      PageScope &scope) {
    ServiceRegistry &registry = context.registry;
    // The values are matched to the members by position, so their order must follow the
    // declaration of SettingsPageServices.
    SettingsPageServices services{
        registry.get<SettingsCubit>(),        registry.get<UserProfileCubit>(),
        registry.get<ActiveLanguagesCubit>(), registry.get<ThemeCubit>(),
        registry.get<LanguageCubit>(),        context.router};
    services.offline = registry.find<OfflineCubit>();
    RoadmapCubit *roadmap = registry.find<RoadmapCubit>();
    OfflineCubit *offline = services.offline;
    // Set even when a cubit is missing, in which case a call does nothing. The roadmap is read at
    // the time of the call, so the download covers the one loaded then and not the one from when
    // the page was built.
    services.downloadForOffline = [roadmap, offline] {
        if (!roadmap || !offline) return;
        // A copy, so the roadmap stays intact here even if the cubit's state changes during the
        // preload.
        const std::optional<Roadmap> current = roadmap->state().roadmap;
        if (current) offline->preloadRoadmapLessons(*current);
    };
    if (ICoachMarks *marks = registry.find<ICoachMarks>())
        services.replayTours = [marks](std::function<void()> done) {
            resetGuidedTours(*marks, allGuidedTours(), std::move(done));
        };
    RouteContext *routeContext = &context;
    PageScope *pageScope = &scope;
    // Wrapped only when present: a wrapper around an empty function would look usable to the page
    // and throw when called. The hook is copied, which leaves the frame intact for the next visit.
    if (frame.makeHeader)
        services.makeHeader = [makeHeader = frame.makeHeader, routeContext] {
            return makeHeader(*routeContext);
        };
    if (frame.askLanguageSwitch)
        services.askLanguageSwitch = [ask = frame.askLanguageSwitch, routeContext](
                                         QWidget *from, const QString &code) {
            ask(*routeContext, from, code);
        };
    if (frame.makeAdminTab)
        services.makeAdminTab = [make = frame.makeAdminTab, routeContext,
                                 pageScope](QWidget *parent) {
            return make(*routeContext, *pageScope, parent);
        };
    if (frame.makeDeveloperTab)
        services.makeDeveloperTab = [make = frame.makeDeveloperTab, routeContext,
                                     pageScope](QWidget *parent) {
            return make(*routeContext, *pageScope, parent);
        };
    return new SettingsPage(std::move(services), match.query(u"tab"));
}

}  // namespace

void addSettingsRoutes(RouteFactories &routes, SettingsFrame frame) {
    routes.add(RoutePaths::kLimitReached.toString(), limitReachedPage);
    routes.add(RoutePaths::kSettings.toString(),
               [frame = std::move(frame)](const RouteMatch &match, RouteContext &context,
                                          PageScope &scope) {
                   return settingsPage(frame, match, context, scope);
               });
}
