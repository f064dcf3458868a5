/*
 * Registers the tutor's repository, wake lock, audio engine and visit factory without building
 * them. Each lambda runs on first lookup and pulls its needs from the registry, so asking for the
 * visit factory also brings up the engine, and the engine the repository. What is fetched with get
 * is required; what is fetched with find may be absent and travels on as a null pointer.
 */
#include "account/auth_bloc.h"
#include "account/user_context_service.h"
#include "account/user_profile_cubit.h"
#include "app/composition/installers.h"
#include "data/quota/quota_signal.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/storage/local_preferences_service.h"
#include "data/tutor/amplify_tutor_repository.h"
#include "frame/service_registry.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_cubit.h"
#include "settings/quota/quota_cubit.h"
#include "tutor/screen_wake_lock.h"
#include "tutor/tutor_audio_io_qt.h"
#include "tutor/tutor_audio_service.h"
#include "tutor/tutor_connection.h"
#include "tutor/tutor_visit.h"

namespace {

// The signed-in learner's address for the usage log; none for a visitor.
std::function<std::optional<QString>()> learnerEmail(ServiceRegistry &registry) {
    // The bloc is looked up once, but its state is read at each call of the returned function, so
    // a later sign-in or sign-out shows in the next answer. The bloc must outlive that function.
    AuthBloc *auth = registry.find<AuthBloc>();
    return [auth]() -> std::optional<QString> {
        if (!auth) return std::nullopt;
        if (const auto *signedIn = std::get_if<AuthAuthenticated>(&auth->state()))
            return signedIn->user.email;
        return std::nullopt;
    };
}

}  // namespace

void installTutor(ServiceRegistry &registry, const AppSeams &seams) {
    registry.publishLazy<ITutorRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyTutorRepository>(*seams.graphql, QuotaSignal::instance());
    });
    registry.publishLazy<IScreenWakeLock>(
        [](ServiceRegistry &) -> std::unique_ptr<IScreenWakeLock> {
            return std::make_unique<FreedesktopScreenWakeLock>(QStringLiteral("Vamu"));
        });
    // One engine for the process; its audio and link are kept with it and go after it.
    registry.publishLazy<TutorAudioService>([seams](ServiceRegistry &r) {
        // An audio factory given in the seams wins over the Qt one. The registry takes ownership
        // of audio and connection before the engine is built, because the engine receives them
        // only as references.
        ITutorAudio &audio = r.keep(seams.tutorAudio ? seams.tutorAudio() : makeQtTutorAudio());
        ITutorConnection &connection = r.keep(std::make_unique<WebSocketTutorConnection>());
        return std::make_unique<TutorAudioService>(TutorAudioService::Ports{
            .repository = r.get<ITutorRepository>(),
            .progress = r.get<ILearningProgressService>(),
            .userEmail = learnerEmail(r),
            .audio = audio,
            .connection = connection,
            .liveService = seams.tutorService,
            .clock = *seams.clock,
            .timers = *seams.timers,
        });
    });
    registry.publishLazy<TutorVisitFactory>([seams](ServiceRegistry &r) {
        // Captured by the onboarding lambda below, which answers false without a profile and
        // otherwise reads the profile's state at the moment it is asked.
        UserProfileCubit *profile = r.find<UserProfileCubit>();
        return std::make_unique<TutorVisitFactory>(TutorVisitFactory::Services{
            .engine = r.get<TutorAudioService>(),
            .celebrations = r.get<StepCelebrationService>(),
            .userContext = r.get<UserContextService>(),
            .progress = r.get<ILearningProgressService>(),
            .roadmapRepository = r.get<IRoadmapRepository>(),
            .wakeLock = r.get<IScreenWakeLock>(),
            .roadmapCubit = r.find<RoadmapCubit>(),
            .quota = r.find<QuotaCubit>(),
            .preferences = r.find<LocalPreferencesService>(),
            .onboardingComplete =
                [profile] { return profile && profile->state().hasCompletedOnboarding(); },
            .timers = *seams.timers,
        });
    });
}
