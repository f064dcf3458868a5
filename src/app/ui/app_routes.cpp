#include "app/ui/app_routes.h"

#include <QGuiApplication>
#include <QPalette>

#include "account/auth_bloc.h"
#include "app/service_registry.h"
#include "app/state/theme_cubit.h"
#include "app/ui/placeholder_page.h"
#include "app/ui/root_gate_page.h"
#include "app/ui/splash_screen.h"

namespace {

bool prefersDark(ServiceRegistry &registry) {
    const ThemeMode mode = registry.get<ThemeCubit>().state().themeMode;
    if (mode == ThemeMode::System)
        return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    return mode == ThemeMode::Dark;
}

QWidget *rootGate(const RouteMatch &match, RouteContext &context, PageScope &) {
    const RootArgs args = RootArgs::from(match);
    const QString detail =
        args.section ? u"Landing page, section " + *args.section : QStringLiteral("Landing page");
    return new RootGatePage(context.registry.get<AuthBloc>(), prefersDark(context.registry),
                            [detail] { return new PlaceholderPage(QStringLiteral("/"), detail); });
}

// "/onboarding" has no screen: while a signed-in learner's profile loads it shows the splash
// until the redirect moves on.
QWidget *formerOnboarding(const RouteMatch &, RouteContext &context, PageScope &) {
    return new SplashScreen(prefersDark(context.registry));
}

}  // namespace

RouteFactories appRouteFactories() {
    RouteFactories routes;
    routes.add(RoutePaths::kRoot.toString(), rootGate);
    routes.add(RoutePaths::kHome.toString(), rootGate);
    routes.add(RoutePaths::kOnboarding.toString(), formerOnboarding);
    return routes;
}
