/*
 * Adds the two review routes to the frame's table as factories that run when their route is
 * opened. Each factory reads the learner's languages from the profile, makes a session that the
 * page scope owns, starts it, and only then builds the page around it. The page therefore gets a
 * reference to a session already at work, and the flashcards page draws the state it finds. Header
 * and practice builders from the frame are optional and stay empty when it has none.
 */
#include "vocabulary/ui/flashcard_routes.h"

#include "account/user_profile_cubit.h"
#include "frame/service_registry.h"
#include "vocabulary/ui/flashcards_page.h"
#include "vocabulary/vocabulary_practice_request.h"
#include "vocabulary/word_review_factory.h"

namespace {

// A profile without a target language gives an empty string here, which is what callers test for.
FlashcardLanguages profileLanguages(const UserProfileCubit &profile) {
    const UserProfileState &state = profile.state();
    return {state.targetLanguageCode.value_or(QString()), state.nativeLanguageCode};
}

}  // namespace

void addWordReviewRoutes(RouteFactories &routes, WordReviewFrame frame) {
    routes.add(
        RoutePaths::kFlashcards.toString(),
        [frame](const RouteMatch &match, RouteContext &context, PageScope &scope) -> QWidget * {
            ServiceRegistry &registry = context.registry;
            const UserProfileCubit *profile = &registry.get<UserProfileCubit>();
            const FlashcardLanguages languages = profileLanguages(*profile);
            // Without a target language there is nothing to review and nothing is asked.
            if (languages.target.isEmpty()) return new QWidget;
            const WordReviewFactory &factory = registry.get<WordReviewFactory>();
            const bool cram = FlashcardsArgs::from(match).cram;
            FlashcardsCubit &session = scope.own(factory.makeFlashcards());
            session.loadFlashcards(languages.target, cram, languages.native);
            // The header is built later, when the page is resized, so the lambda below keeps this
            // address; the context has to outlive the page's use of it.
            RouteContext *routeContext = &context;
            FlashcardsPageServices services{session,
                                            context.router,
                                            &factory.tts(),
                                            cram,
                                            [profile] { return profileLanguages(*profile); },
                                            {}};
            if (frame.makeHeader)
                services.makeHeader = [makeHeader = frame.makeHeader,
                                       routeContext](std::function<void()> onBack) {
                    return makeHeader(*routeContext, std::move(onBack));
                };
            return new FlashcardsPage(std::move(services));
        });
    routes.add(
        RoutePaths::kVocabularyPractice.toString(),
        [frame](const RouteMatch &match, RouteContext &context, PageScope &scope) {
            ServiceRegistry &registry = context.registry;
            // Navigation that carries no request gets a default one, so both languages then fall
            // back to the profile.
            const VocabularyPracticeRequest request =
                match.extra.canConvert<VocabularyPracticeRequest>()
                    ? match.extra.value<VocabularyPracticeRequest>()
                    : VocabularyPracticeRequest{};
            const FlashcardLanguages languages = profileLanguages(registry.get<UserProfileCubit>());
            // Each language falls back by itself: a request with target "de" and no native, for a
            // profile with native "en", drills German for an English speaker.
            const QString target =
                request.targetLanguage.isEmpty() ? languages.target : request.targetLanguage;
            const QString native =
                request.nativeLanguage.isEmpty() ? languages.native : request.nativeLanguage;
            const WordReviewFactory &factory = registry.get<WordReviewFactory>();
            // The drill takes native before target, the reverse of loadFlashcards above; both are
            // QStrings, so the compiler would not notice a swap.
            VocabularyPracticeSessionCubit &session = scope.own(factory.makeDrill(native, target));
            session.startSession(request.words);
            MakeDrillPractice practice;
            if (frame.makePractice) practice = frame.makePractice(context);
            return new VocabularyPracticePage(
                {session, context.router, factory.clock(), target, std::move(practice)});
        });
}
