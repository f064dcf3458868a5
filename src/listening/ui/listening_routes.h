#pragma once

#include "frame/ui/route_factory.h"

// The listening route, "/listening".
void addListeningRoutes(RouteFactories &routes);
