#pragma once

#include <functional>

class RouteFactories;
class ServiceRegistry;

// The account and onboarding screens: sign-in, sign-up, verification, password reset, and
// the welcome and add-language flows.
void addAccountRoutes(RouteFactories &routes);

// Opens the privacy page in the system browser; the launch's outcome is not awaited or shown.
[[nodiscard]] std::function<void()> privacyPageOpener(ServiceRegistry &registry);
