#pragma once

#include "frame/ui/route_factory.h"

// The factory of every route that has its screen; the others show their placeholder page.
// A feature adds its screens here through one function of its own ui/ folder.
[[nodiscard]] RouteFactories appRouteFactories();
