#pragma once

#include "frame/ui/route_factory.h"

// The lesson route, "/conversation/:id".
void addLessonRoutes(RouteFactories &routes);
