#pragma once

#include "app/ui/route_factory.h"

// The lesson route, "/conversation/:id".
void addLessonRoutes(RouteFactories &routes);
