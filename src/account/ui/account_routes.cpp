#include "account/ui/account_routes.h"

#include "account/ai_consent_service.h"
#include "account/auth_repository.h"
#include "account/ui/desktop_url_launcher.h"
#include "account/ui/forgot_password_page.h"
#include "account/ui/login_page.h"
#include "account/ui/signup_email_page.h"
#include "account/ui/signup_page.h"
#include "account/ui/verify_email_page.h"
#include "app/service_registry.h"
#include "app/ui/route_factory.h"

namespace {

void openInBrowser(const QUrl &url) {
    DesktopUrlLauncher launcher;
    (void)launcher.openUrl(url);
}

}  // namespace

void addAccountRoutes(RouteFactories &routes) {
    routes.add(RoutePaths::kLogin.toString(),
               [](const RouteMatch &, RouteContext &context, PageScope &) -> QWidget * {
                   return new LoginPage(context.registry.get<IAuthRepository>(), context.router);
               });
    routes.add(RoutePaths::kSignup.toString(),
               [](const RouteMatch &match, RouteContext &context, PageScope &) -> QWidget * {
                   return new SignupPage(context.registry.get<IAuthRepository>(),
                                         context.registry.find<AiConsentService>(), context.router,
                                         SignupArgs::from(match).fromWelcome, openInBrowser);
               });
    routes.add(RoutePaths::kSignupEmail.toString(),
               [](const RouteMatch &match, RouteContext &context, PageScope &) -> QWidget * {
                   return new SignupEmailPage(context.registry.get<IAuthRepository>(),
                                              context.registry.find<AiConsentService>(),
                                              context.router, SignupArgs::from(match).fromWelcome,
                                              openInBrowser);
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
