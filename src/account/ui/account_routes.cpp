#include "account/ui/account_routes.h"

#include <QLocale>

#include "account/ai_consent_service.h"
#include "account/guest_session_service.h"
#include "account/ui/add_language_page.h"
#include "account/ui/forgot_password_page.h"
#include "account/ui/guest_tutor_placeholder_page.h"
#include "account/ui/login_page.h"
#include "account/ui/signup_email_page.h"
#include "account/ui/signup_page.h"
#include "account/ui/verify_email_page.h"
#include "account/ui/welcome_page.h"
#include "account/user_profile_cubit.h"
#include "core/url_launcher.h"
#include "data/auth/auth_repository.h"
#include "frame/frame_links.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "frame/state/active_languages_cubit.h"
#include "frame/state/language_cubit.h"
#include "frame/state/theme_cubit.h"
#include "frame/ui/route_factory.h"
#include "roadmap/roadmap_cubit.h"

namespace {

// The privacy page in the system browser; the launch's outcome is not awaited or shown.
std::function<void()> privacyPageOpener(ServiceRegistry &registry) {
    UrlLauncher *launcher = registry.find<UrlLauncher>();
    const FrameLinks *links = registry.find<FrameLinks>();
    const QUrl url = links ? links->privacyPageUrl : QUrl();
    return [launcher, url] {
        if (launcher && url.isValid()) (void)launcher->openUrl(url);
    };
}

}  // namespace

QWidget *makeGuestTutorPlaceholder(const RouteMatch &match, AppRouter &router) {
    const TutorArgs args = TutorArgs::from(match);
    return new GuestTutorPlaceholderPage(router, args.native, args.target);
}

void addAccountRoutes(RouteFactories &routes) {
    routes.add(RoutePaths::kAddLanguage.toString(),
               [](const RouteMatch &, RouteContext &context, PageScope &) -> QWidget * {
                   ServiceRegistry &registry = context.registry;
                   return new AddLanguagePage(
                       registry.get<UserProfileCubit>(), registry.get<ActiveLanguagesCubit>(),
                       registry.get<RoadmapCubit>(), context.router, QLocale::system().name());
               });
    routes.add(RoutePaths::kWelcome.toString(),
               [](const RouteMatch &match, RouteContext &context, PageScope &) -> QWidget * {
                   ServiceRegistry &registry = context.registry;
                   AppRouter *router = &context.router;
                   WelcomePage::Services services{
                       registry.find<LanguageCubit>(), registry.find<ThemeCubit>(),
                       registry.find<IGuestSessionService>(), registry.find<UserProfileCubit>()};
                   const WelcomeArgs args = WelcomeArgs::from(match);
                   return new WelcomePage(
                       services, args.target, args.native, QLocale::system().name(),
                       [router](const QString &native, const QString &target) {
                           router->go(TutorArgs::guestWelcome(native, target).toLocation());
                       },
                       [router](const QString &native, const std::optional<QString> &target) {
                           router->go(WelcomeArgs{target, native}.toLocation());
                       });
               });
    routes.add(RoutePaths::kLogin.toString(),
               [](const RouteMatch &, RouteContext &context, PageScope &) -> QWidget * {
                   return new LoginPage(context.registry.get<IAuthRepository>(), context.router);
               });
    routes.add(RoutePaths::kSignup.toString(),
               [](const RouteMatch &match, RouteContext &context, PageScope &) -> QWidget * {
                   return new SignupPage(context.registry.get<IAuthRepository>(),
                                         context.registry.find<AiConsentService>(), context.router,
                                         SignupArgs::from(match).fromWelcome,
                                         privacyPageOpener(context.registry));
               });
    routes.add(RoutePaths::kSignupEmail.toString(),
               [](const RouteMatch &match, RouteContext &context, PageScope &) -> QWidget * {
                   return new SignupEmailPage(context.registry.get<IAuthRepository>(),
                                              context.registry.find<AiConsentService>(),
                                              context.router, SignupArgs::from(match).fromWelcome,
                                              privacyPageOpener(context.registry));
               });
    routes.add(RoutePaths::kVerifyEmail.toString(),
               [](const RouteMatch &match, RouteContext &context, PageScope &) -> QWidget * {
                   return new VerifyEmailPage(context.registry.get<IAuthRepository>(),
                                              context.router, VerifyEmailArgs::from(match).email);
               });
    routes.add(RoutePaths::kForgotPassword.toString(),
               [](const RouteMatch &, RouteContext &context, PageScope &) -> QWidget * {
                   return new ForgotPasswordPage(context.registry.get<IAuthRepository>(),
                                                 context.router);
               });
}
