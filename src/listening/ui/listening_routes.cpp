#include "listening/ui/listening_routes.h"

#include "account/user_context_service.h"
#include "core/exceptions.h"
#include "frame/service_registry.h"
#include "listening/listening_cubit_factory.h"
#include "listening/ui/listening_page.h"
#include "vocabulary/define_word_cubit.h"

namespace {

// The learner's native language for the transcript's word help; the page is reached only
// after onboarding, so a missing profile leaves it empty.
QString nativeLanguage(ServiceRegistry &registry) {
    try {
        return registry.get<UserContextService>().learningProfile().nativeLanguage();
    } catch (const Exception &) {
        return {};
    }
}

QWidget *listeningPage(const RouteMatch &match, RouteContext &context, PageScope &scope) {
    const SessionArgs args = SessionArgs::from(match);
    ServiceRegistry &registry = context.registry;
    const ListeningCubitFactory *factory = &registry.get<ListeningCubitFactory>();
    ListeningVisit &visit = scope.own(factory->make(args));
    ListeningFeedbackView::WordHelp help{nativeLanguage(registry), factory->lookupMaker()};
    return new ListeningPage(
        {visit.cubit(), context.router, args.sessionId, args.roadmapId, std::move(help)});
}

}  // namespace

void addListeningRoutes(RouteFactories &routes) {
    routes.add(RoutePaths::kListening.toString(), listeningPage);
}
