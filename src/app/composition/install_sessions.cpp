/*
 * Publishes the listening and reading repositories, a listening cache, and the two factories from
 * which listening and reading pages get their holders. The repositories and caches are made at
 * once, and installOffline fetches both repositories while it runs, so installSessions goes before
 * it. The page factories look up roadmap, speech, vocabulary, analytics and celebration services
 * on first request, so those may be published later. For listening, the makers handed to the
 * factory then create a repository, a player and a word lookup on demand.
 */
#include "app/composition/installers.h"
#include "data/listening/amplify_listening_repository.h"
#include "data/listening/listening_cache_service.h"
#include "data/reading/amplify_reading_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "frame/analytics_service.h"
#include "frame/service_registry.h"
#include "listening/listening_cubit_factory.h"
#include "listening/reading_cubit_factory.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_cubit.h"
#include "speech/qt_audio_player.h"
#include "speech/tts_service.h"
#include "vocabulary/define_word_cubit.h"

void installSessions(ServiceRegistry &registry, const AppSeams &seams) {
    // The listening repository's cache is its own: no other service shares its entries.
    auto &ownCache = registry.keep(std::make_unique<ListeningCacheService>(*seams.documents));
    registry.publishOwned<IListeningRepository>(std::make_unique<AmplifyListeningRepository>(
        *seams.graphql, ownCache, seams.network, *seams.sleeper, *seams.clock,
        AmplifyListeningRepository::kAudioTransferTimeout, seams.requests));
    registry.publishOwned<IReadingRepository>(std::make_unique<AmplifyReadingRepository>(
        *seams.graphql, *seams.currentUser, *seams.clock));
    // A second cache object beside ownCache, on the same documents directory. This is the one a
    // lookup in the registry finds, and SettingsCubit receives it.
    registry.publishOwned(std::make_unique<ListeningCacheService>(*seams.documents));

    // Each visit of the listening page gets its own caches, repository and player. Its
    // services are published by the installers of the roadmap, speech and vocabulary.
    registry.publishLazy<ListeningCubitFactory>([seams](ServiceRegistry &r) {
        // makeLookup can run after this factory has returned, so it captures these pointers by
        // value instead of reaching back through r. The registry's services they point to must
        // outlive the listening factory.
        auto *vocabulary = &r.get<IVocabularyRepository>();
        auto *localVocabulary = &r.get<LocalVocabularyRepository>();
        auto *tts = &r.get<ITtsService>();
        const Clock *clock = seams.clock;
        return std::make_unique<ListeningCubitFactory>(ListeningCubitFactory::Services{
            .documents = *seams.documents,
            .makeRepository =
                [seams](ListeningCacheService &cache) -> std::unique_ptr<IListeningRepository> {
                // Built on the cache the caller passes in, not on ownCache or the published one.
                // The remaining arguments match those of the app-wide repository, so a change to
                // the timeout or request scope belongs in both places.
                return std::make_unique<AmplifyListeningRepository>(
                    *seams.graphql, cache, seams.network, *seams.sleeper, *seams.clock,
                    AmplifyListeningRepository::kAudioTransferTimeout, seams.requests);
            },
            .learningProgress = r.get<ILearningProgressService>(),
            .roadmapRepository = r.get<IRoadmapRepository>(),
            .roadmapCubit = r.get<RoadmapCubit>(),
            .celebrations = r.get<StepCelebrationService>(),
            .makePlayer = [] { return std::make_unique<QtAudioPlayer>(); },
            .makeLookup =
                [vocabulary, localVocabulary, tts, clock] {
                    // Each call gives a new cubit, owned by the caller, over the shared vocabulary
                    // repositories and speech service.
                    return std::make_unique<DefineWordCubit>(*vocabulary, *localVocabulary, *tts,
                                                             *clock);
                },
        });
    });

    // What the reading route needs to make the holder of each reading page.
    registry.publishLazy<ReadingCubitFactory>([seams](ServiceRegistry &r) {
        // Where the listening factory receives makers, this one receives a bundle of existing
        // services, so its pages work with the app-wide IReadingRepository.
        return std::make_unique<ReadingCubitFactory>(ReadingCubit::Services{
            .repository = r.get<IReadingRepository>(),
            .roadmapRepository = r.get<IRoadmapRepository>(),
            .roadmapCubit = r.find<RoadmapCubit>(),
            .learningProgress = r.get<ILearningProgressService>(),
            .analytics = r.get<IAnalyticsService>(),
            .celebrations = r.get<StepCelebrationService>(),
            .clock = *seams.clock,
            .timers = *seams.timers,
        });
    });
}
