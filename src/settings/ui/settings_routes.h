#pragma once

#include "frame/ui/route_factory.h"

// "/limit-reached": the limit screen with a credit request of its own.
void addSettingsRoutes(RouteFactories &routes);
