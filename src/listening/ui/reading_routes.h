#pragma once

#include "frame/ui/route_factory.h"

// "/reading", with the session and its place on the roadmap in the query.
void addReadingRoutes(RouteFactories &routes);
