/*
 * Registers the reading route and, for each match, creates a page around a cubit handed to the
 * page scope.
 */
#include "listening/ui/reading_routes.h"

#include "frame/service_registry.h"
#include "listening/reading_cubit_factory.h"
#include "listening/ui/reading_page.h"
#include "roadmap/learning/learning_progress_service.h"

namespace {

QWidget *readingPage(const RouteMatch &match, RouteContext &context, PageScope &scope) {
    SessionArgs args = SessionArgs::from(match);
    ServiceRegistry &registry = context.registry;
    // Copied out first, because the next statement moves args into the factory and the page still
    // needs the id.
    const std::optional<QString> roadmapId = args.roadmapId;
    ReadingCubit &cubit = scope.own(registry.get<ReadingCubitFactory>().make(std::move(args)));
    return new ReadingPage(
        {cubit, registry.get<ILearningProgressService>(), context.router, roadmapId});
}

}  // namespace

void addReadingRoutes(RouteFactories &routes) {
    routes.add(RoutePaths::kReading.toString(), readingPage);
}
