/*
 * Registers the repositories behind lessons and the factories from which lesson pages, their
 * summaries and the practice step get what they need. Apart from the progress API, which is built
 * at once, the work sits in lazy factories: asking for LessonFlowCubitFactory also brings up the
 * scenario, history, exercise and lesson progress services it lists, and those fetch their own
 * dependencies in turn. Services of other installers are looked up at that same moment, so
 * installLesson may run before those installers, provided their services are published before the
 * first request.
 */
#include "app/composition/installers.h"
#include "data/database/app_database.h"
#include "data/history/amplify_history_repository.h"
#include "data/lesson/amplify_exercise_repository.h"
#include "data/lesson/amplify_scenario_repository.h"
#include "data/lesson_progress/amplify_lesson_progress_api.h"
#include "data/lesson_progress/amplify_lesson_progress_repository.h"
#include "data/lesson_progress/lesson_progress_repository.h"
#include "data/lesson_progress/local_lesson_progress_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/storage/local_preferences_service.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "frame/analytics_service.h"
#include "frame/notification_sync.h"
#include "frame/service_registry.h"
#include "lesson/lesson_flow_cubit_factory.h"
#include "lesson/lesson_summary_cubit.h"
#include "practice/practice_cubit_factory.h"
#include "practice/qt_audio_input.h"
#include "practice/stt_service.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/exercise_service.h"
#include "roadmap/gen_ui_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/learning/spaced_repetition_service.h"
#include "roadmap/roadmap_cubit.h"
#include "speech/sound_service.h"
#include "speech/tts_service.h"

void installLesson(ServiceRegistry &registry, const AppSeams &seams) {
    // Handed to the registry because the lesson progress factory below captures it by reference
    // and may run long after this function has returned.
    auto &progressApi = registry.keep(std::make_unique<AmplifyLessonProgressApi>(*seams.graphql));

    registry.publishLazy<IScenarioRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyScenarioRepository>(*seams.graphql, *seams.sleeper);
    });
    registry.publishLazy<IExerciseRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyExerciseRepository>(*seams.graphql);
    });
    registry.publishLazy<IExerciseService>([seams](ServiceRegistry &r) {
        return std::make_unique<ExerciseService>(r.get<IExerciseRepository>(), *seams.timers);
    });
    registry.publishLazy<IHistoryRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyHistoryRepository>(*seams.graphql, *seams.currentUser,
                                                          *seams.clock);
    });
    // Published under its concrete type because LessonProgressRepository takes the local and the
    // cloud side as two separate objects and asks for this one by name.
    registry.publishLazy<LocalLessonProgressRepository>([seams](ServiceRegistry &r) {
        return std::make_unique<LocalLessonProgressRepository>(r.get<AppDatabase>(), *seams.clock);
    });
    registry.publishLazy<LessonProgressRepository>([seams, &progressApi](ServiceRegistry &r) {
        auto &local = r.get<LocalLessonProgressRepository>();
        // The cloud side is given to the registry from inside the factory:
        // LessonProgressRepository is built from references to both sides, so neither may be a
        // local that dies when the factory returns. It also means that the cloud repository is not
        // made until lesson progress is first requested.
        auto &cloud = r.keep(std::make_unique<AmplifyLessonProgressRepository>(
            progressApi, AmplifyLessonProgressRepository::defaultUserId(*seams.currentUser),
            *seams.clock));
        return std::make_unique<LessonProgressRepository>(local, cloud);
    });

    // What the lesson route needs to make the holder of each lesson page. Its services are
    // published by the installers of speech, vocabulary, the roadmap and its state holder.
    registry.publishLazy<LessonFlowCubitFactory>([seams](ServiceRegistry &r) {
        // Each get makes a service that does not exist yet, so the first request for this factory
        // can reach as far as AppDatabase, through lessonProgress and its local repository.
        // Designated initialisers must follow the declaration order of the struct, so a new
        // service has to be inserted here at the matching place.
        LessonFlowServices services{
            .scenarios = r.get<IScenarioRepository>(),
            .history = r.get<IHistoryRepository>(),
            .learningProgress = r.get<ILearningProgressService>(),
            .exercises = r.get<IExerciseService>(),
            .tts = r.get<ITtsService>(),
            .localVocabulary = r.get<LocalVocabularyRepository>(),
            .vocabulary = r.get<IVocabularyRepository>(),
            .spacedRepetition = r.get<ISpacedRepetitionService>(),
            .lessonProgress = r.get<LessonProgressRepository>(),
            .roadmaps = r.get<IRoadmapRepository>(),
            .genUi = r.get<GenUiService>(),
            .celebrations = r.get<StepCelebrationService>(),
            .preferences = r.get<LocalPreferencesService>(),
            .roadmapCubit = nullptr,
            .clock = *seams.clock,
            .sleeper = *seams.sleeper,
            .timers = *seams.timers,
        };
        // The roadmap cubit travels as a separate argument; the roadmapCubit field inside services
        // stays null here.
        return std::make_unique<LessonFlowCubitFactory>(services, r.get<RoadmapCubit>());
    });

    // What the holder of a lesson page's summary works with.
    registry.publishLazy<LessonSummaryCubit::Services>([](ServiceRegistry &r) {
        return std::make_unique<LessonSummaryCubit::Services>(LessonSummaryCubit::Services{
            .preferences = r.get<LocalPreferencesService>(),
            .analytics = r.find<IAnalyticsService>(),
            .notifications = r.find<NotificationSync>(),
        });
    });

    // The practice step: recognition (this desktop build has no recogniser), a practice holder
    // for each lesson page with sounds of its own, and the microphone of the microphone check.
    registry.publishLazy<ISpeechRecognitionService>([](ServiceRegistry &) {
        return std::make_unique<SttService>(std::make_unique<UnavailableSpeechRecognizer>());
    });
    registry.publishLazy<PracticeCubitFactory>([seams](ServiceRegistry &r) {
        // The record callback is used after this factory has returned, so it carries a copied
        // pointer to the progress service instead of a reference to the registry. The progress
        // service must therefore outlive the practice factory.
        ILearningProgressService *progress = &r.get<ILearningProgressService>();
        auto record = [progress](QString type, QJsonObject metadata) {
            progress->recordActivity(std::move(type), std::move(metadata));
        };
        // The last argument is a maker, not a SoundService: each call builds a new one and passes
        // its ownership to the caller.
        return std::make_unique<PracticeCubitFactory>(
            r.get<ISpeechRecognitionService>(), *seams.sleeper, std::move(record),
            [] { return std::make_unique<SoundService>(); });
    });
    registry.publishLazy<AudioInputSource>([](ServiceRegistry &) {
        // The source wraps a function, so asking for it opens no microphone object; a QtAudioInput
        // is made when the function is called, a new one per call.
        return std::make_unique<AudioInputSource>(
            AudioInputSource{[] { return std::make_unique<QtAudioInput>(); }});
    });
}
