/*
 * Registers a factory for each account route. A factory hands its form or flow cubit to the
 * PageScope, which owns it, and returns a new page widget that works on it by reference. Required
 * services come from the registry through get(), optional ones through find(), whose pointer may
 * be null.
 */
#include "account/ui/account_routes.h"

#include <QLocale>

#include "account/ai_consent_service.h"
#include "account/guest_session_service.h"
#include "account/pages/add_language_cubit.h"
#include "account/pages/auth_form_cubit.h"
#include "account/pages/welcome_cubit.h"
#include "account/ui/add_language_page.h"
#include "account/ui/forgot_password_page.h"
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

// The add-language commit builds the new roadmap through the app-wide roadmap holder.
class RoadmapCubitBuilder final : public IRoadmapBuilder {
public:
    explicit RoadmapCubitBuilder(RoadmapCubit &roadmap) : _roadmap(roadmap) {}
    QCoro::Task<> build(QString cefrLevel, QString targetLanguage) override {
        // The holder is shared by the whole application and may carry an older error; clearing it
        // first means failure() reports on this build.
        _roadmap.clearError();
        // Not a coroutine itself: the error is cleared at the call, and the holder's own task is
        // passed on for the caller to await.
        return _roadmap.loadAndRefresh(std::move(cefrLevel), std::move(targetLanguage));
    }
    // Reads the holder's live state, so the answer counts once the task from build() has finished.
    [[nodiscard]] std::optional<QString> failure() const override { return _roadmap.state().error; }

private:
    // Not owned; the holder must outlive the builder.
    RoadmapCubit &_roadmap;
};

// Makes a fresh cubit per call and leaves it with the scope, so the returned reference holds for
// as long as the scope does.
AuthFormCubit &authForm(RouteContext &context, PageScope &scope) {
    return scope.own(
        std::make_unique<AuthFormCubit>(context.registry.get<IAuthRepository>(), context.router));
}

// The sign-up forms ask for the consent and record it before any account call.
AuthFormCubit &signUpForm(RouteContext &context, PageScope &scope) {
    // The repository is required, but the consent service comes from find() and is passed on even
    // when it is null.
    return scope.own(std::make_unique<AuthFormCubit>(context.registry.get<IAuthRepository>(),
                                                     context.router, AuthFormCubit::Consent::Asked,
                                                     context.registry.find<AiConsentService>()));
}

}  // namespace

// The privacy page in the system browser; the launch's outcome is not awaited or shown.
std::function<void()> privacyPageOpener(ServiceRegistry &registry) {
    // Both services are looked up here, once, and not at the click: a launcher or links registered
    // later are not picked up by an opener already made. Without links the URL stays invalid and
    // the opener does nothing.
    UrlLauncher *launcher = registry.find<UrlLauncher>();
    const FrameLinks *links = registry.find<FrameLinks>();
    const QUrl url = links ? links->privacyPageUrl : QUrl();
    return [launcher, url] {
        if (launcher && url.isValid()) (void)launcher->openUrl(url);
    };
}

// The factories capture nothing; registry, router and scope arrive as arguments on each
// navigation, so they can be stored for the life of the application.
void addAccountRoutes(RouteFactories &routes) {
    routes.add(RoutePaths::kAddLanguage.toString(),
               [](const RouteMatch &, RouteContext &context, PageScope &scope) -> QWidget * {
                   ServiceRegistry &registry = context.registry;
                   // The scope owns the cubit and the cubit receives the roadmap builder, while
                   // the profile, the active languages and the roadmap remain the registry's.
                   auto &cubit = scope.own(std::make_unique<AddLanguageCubit>(
                       registry.get<UserProfileCubit>(), registry.get<ActiveLanguagesCubit>(),
                       std::make_unique<RoadmapCubitBuilder>(registry.get<RoadmapCubit>()),
                       context.router));
                   return new AddLanguagePage(cubit, QLocale::system().name());
               });
    routes.add(RoutePaths::kWelcome.toString(),
               [](const RouteMatch &match, RouteContext &context, PageScope &scope) -> QWidget * {
                   ServiceRegistry &registry = context.registry;
                   // Collected as pointers because find() may come back empty for some of them.
                   const WelcomeCubit::Services services{
                       registry.find<LanguageCubit>(), registry.find<ThemeCubit>(),
                       registry.find<IGuestSessionService>(), registry.find<UserProfileCubit>()};
                   // The route may carry preselected target and native languages, which go
                   // straight to the cubit.
                   const WelcomeArgs args = WelcomeArgs::from(match);
                   auto &cubit = scope.own(std::make_unique<WelcomeCubit>(
                       services, context.router, args.target, args.native));
                   return new WelcomePage(cubit, QLocale::system().name());
               });
    routes.add(RoutePaths::kLogin.toString(),
               [](const RouteMatch &match, RouteContext &context, PageScope &scope) -> QWidget * {
                   // Login reuses the argument type of the verification route for the e-mail
                   // address it receives.
                   return new LoginPage(authForm(context, scope), context.router,
                                        VerifyEmailArgs::from(match).email);
               });
    routes.add(RoutePaths::kSignup.toString(),
               [](const RouteMatch &match, RouteContext &context, PageScope &scope) -> QWidget * {
                   // Sign-up goes through signUpForm(), which asks for consent; login,
                   // verification and password reset use authForm().
                   return new SignupPage(signUpForm(context, scope), context.router,
                                         SignupArgs::from(match).fromWelcome,
                                         privacyPageOpener(context.registry));
               });
    routes.add(RoutePaths::kSignupEmail.toString(),
               [](const RouteMatch &match, RouteContext &context, PageScope &scope) -> QWidget * {
                   return new SignupEmailPage(signUpForm(context, scope), context.router,
                                              SignupArgs::from(match).fromWelcome,
                                              privacyPageOpener(context.registry));
               });
    routes.add(RoutePaths::kVerifyEmail.toString(),
               [](const RouteMatch &match, RouteContext &context, PageScope &scope) -> QWidget * {
                   return new VerifyEmailPage(authForm(context, scope), context.router,
                                              VerifyEmailArgs::from(match).email);
               });
    routes.add(RoutePaths::kForgotPassword.toString(),
               [](const RouteMatch &, RouteContext &context, PageScope &scope) -> QWidget * {
                   return new ForgotPasswordPage(authForm(context, scope), context.router);
               });
}
