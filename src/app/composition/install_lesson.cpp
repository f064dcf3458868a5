#include "app/composition/installers.h"
#include "app/service_registry.h"
#include "data/database/app_database.h"
#include "data/history/amplify_history_repository.h"
#include "data/lesson/amplify_exercise_repository.h"
#include "data/lesson/amplify_scenario_repository.h"
#include "data/lesson_progress/amplify_lesson_progress_api.h"
#include "data/lesson_progress/amplify_lesson_progress_repository.h"
#include "data/lesson_progress/lesson_progress_repository.h"
#include "data/lesson_progress/local_lesson_progress_repository.h"
#include "roadmap/exercise_service.h"

void installLesson(ServiceRegistry &registry, const AppSeams &seams) {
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
    registry.publishLazy<LocalLessonProgressRepository>([seams](ServiceRegistry &r) {
        return std::make_unique<LocalLessonProgressRepository>(r.get<AppDatabase>(), *seams.clock);
    });
    registry.publishLazy<LessonProgressRepository>([seams, &progressApi](ServiceRegistry &r) {
        auto &local = r.get<LocalLessonProgressRepository>();
        auto &cloud = r.keep(std::make_unique<AmplifyLessonProgressRepository>(
            progressApi, AmplifyLessonProgressRepository::defaultUserId(*seams.currentUser),
            *seams.clock));
        return std::make_unique<LessonProgressRepository>(local, cloud);
    });
}
