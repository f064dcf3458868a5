#pragma once

#include "frame/ui/route_factory.h"

// "/roadmap": the roadmap page over the app's one roadmap holder and the learner profile.
void addRoadmapRoutes(RouteFactories &routes);
