#pragma once

#include "frame/ui/route_factory.h"

// "/vocabulary": the learner's words.
void addVocabularyRoutes(RouteFactories &routes);
