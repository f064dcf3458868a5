#pragma once

class AppRouter;
class QWidget;
class RouteFactories;
struct RouteMatch;

// The account and onboarding screens: sign-in, sign-up, verification, password reset, the
// welcome and add-language flows, and the guest tutor's stand-in page.
void addAccountRoutes(RouteFactories &routes);

// The page of "/tutor?guest=1…" until the live tutor exists.
[[nodiscard]] QWidget *makeGuestTutorPlaceholder(const RouteMatch &match, AppRouter &router);
