#pragma once

class RouteFactories;

// The account and onboarding screens: sign-in, sign-up, verification, password reset, the
// welcome and add-language flows, and the guest tutor's stand-in page.
void addAccountRoutes(RouteFactories &routes);
