/*
 * Gathers the dashboard's collaborators into one bundle of raw pointers and hands it to a new
 * cubit together with the Qt timer source. The roadmap, progress, profile and router pointers are
 * taken from references, so they are never null, while the others come from a lookup that may find
 * nothing. The bundle owns none of them, so the registry's services and the router must outlive
 * the returned cubit.
 */
#include "dashboard/dashboard_cubit_factory.h"

#include "account/account_advisor_service.h"
#include "account/user_context_service.h"
#include "account/user_profile_cubit.h"
#include "core/current_user.h"
#include "data/storage/local_preferences_service.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "frame/coach/coach_marks.h"
#include "frame/service_registry.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_cubit.h"
#include "settings/quota/quota_cubit.h"
#include "settings/settings_cubit.h"
#include "speech/tts_service.h"

std::unique_ptr<DashboardCubit> makeDashboardCubit(ServiceRegistry &registry, AppRouter &router) {
    DashboardCubit::Services services;
    services.roadmap = &registry.get<RoadmapCubit>();
    services.progress = &registry.get<ILearningProgressService>();
    services.profile = &registry.get<UserProfileCubit>();
    services.router = &router;
    // From here on a pointer may be null, which the bundle allows for these members only.
    services.settings = registry.find<SettingsCubit>();
    services.quota = registry.find<QuotaCubit>();
    services.localVocabulary = registry.find<LocalVocabularyRepository>();
    services.preferences = registry.find<LocalPreferencesService>();
    services.vocabulary = registry.find<IVocabularyRepository>();
    services.userContext = registry.find<UserContextService>();
    services.tts = registry.find<ITtsService>();
    services.accountAdvisor = registry.find<AccountAdvisorService>();
    services.currentUser = registry.find<CurrentUser>();
    services.coachMarks = registry.find<ICoachMarks>();
    return std::make_unique<DashboardCubit>(services, QtTimerSource::instance());
}
