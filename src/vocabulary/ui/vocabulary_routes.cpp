#include "vocabulary/ui/vocabulary_routes.h"

#include "account/user_context_service.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "frame/service_registry.h"
#include "vocabulary/ui/vocabulary_page.h"
#include "vocabulary/vocabulary_cubit_factory.h"

namespace {

// The page's holder lives as long as the page and starts loading at once. Without a complete
// learning profile there is nothing to list: the page says why instead.
QWidget *vocabularyPage(const RouteMatch &, RouteContext &context, PageScope &scope) {
    ServiceRegistry &registry = context.registry;
    const VocabularyCubitFactory &factory = registry.get<VocabularyCubitFactory>();
    VocabularyPageServices services{.tts = &factory.tts(), .router = context.router};
    try {
        const LearningProfile profile = registry.get<UserContextService>().learningProfile();
        services.targetLanguage = profile.targetLanguage();
        services.nativeLanguage = profile.nativeLanguage();
    } catch (...) {
        services.failure = describeException(std::current_exception());
        diag::print(u"VocabularyPage", services.failure);
        return new VocabularyPage(std::move(services));
    }
    VocabularyCubit &cubit =
        scope.own(factory.make(services.targetLanguage, services.nativeLanguage));
    services.cubit = &cubit;
    cubit.loadWords();
    return new VocabularyPage(std::move(services));
}

}  // namespace

void addVocabularyRoutes(RouteFactories &routes) {
    routes.add(RoutePaths::kVocabulary.toString(), vocabularyPage);
}
