/*
 * Assembles the holders behind one visit of the tutor screen and closes them together. Both
 * factory methods decide the mode and pass build() a set-up step, which configures the session
 * holder before the screen's holder is made over it. The visit owns the holders, while the
 * services they use are borrowed and must outlive it.
 */
#include "tutor/tutor_visit.h"

#include "data/storage/local_preferences_service.h"
#include "domain/guest_session.h"
#include "settings/quota/credit_request_cubit.h"
#include "tutor/unattended_task.h"

// Members initialise in declaration order, so _tutor is filled before makeView() receives it.
// Destruction runs the other way, which removes the view before the session holder it refers to.
TutorVisit::TutorVisit(std::unique_ptr<TutorCubit> tutor,
                       std::function<std::unique_ptr<TutorViewCubit>(TutorCubit &)> makeView,
                       std::unique_ptr<CreditRequestCubit> credits)
    : _credits(std::move(credits)), _tutor(std::move(tutor)), _view(makeView(*_tutor)) {}

TutorVisit::~TutorVisit() { close(); }

void TutorVisit::close() {
    // The destructor calls this as well, so the flag keeps an explicit close from being followed
    // by a second one.
    if (_closed) return;
    _closed = true;
    _view->close();
    runUnattended(u"TutorCubit", _tutor->close());
    if (_credits) _credits->close();
}

std::unique_ptr<TutorVisit> TutorVisitFactory::build(
    RoadmapCubit *roadmapCubit, ViewSettings view,
    const std::function<void(TutorCubit &)> &setUp) const {
    auto tutor = std::make_unique<TutorCubit>(TutorCubit::Services{
        .engine = _services.engine,
        .celebrations = _services.celebrations,
        .userContext = _services.userContext,
        .progress = _services.progress,
        .roadmapRepository = _services.roadmapRepository,
        .roadmapCubit = roadmapCubit,
        .timers = _services.timers,
    });
    setUp(*tutor);
    std::unique_ptr<CreditRequestCubit> credits;
    // Without a quota holder credits stays null, which is why close() tests it.
    if (_services.quota) credits = std::make_unique<CreditRequestCubit>(*_services.quota);
    IScreenWakeLock *wakeLock = &_services.wakeLock;
    TimerSource *timers = &_services.timers;
    return std::make_unique<TutorVisit>(
        std::move(tutor),
        [view = std::move(view), wakeLock, timers](TutorCubit &made) {
            return std::make_unique<TutorViewCubit>(TutorViewCubit::Services{
                .tutor = made,
                .router = view.router,
                .wakeLock = *wakeLock,
                .timers = *timers,
                .recordGuestConsent = view.recordGuestConsent,
                .offersTour = view.offersTour,
                .roadmapId = view.roadmapId,
            });
        },
        std::move(credits));
}

std::unique_ptr<TutorVisit> TutorVisitFactory::make(const TutorArgs &args,
                                                    AppRouter &router) const {
    // Both parts are needed, and the step is tested for presence, so step 0 counts. A roadmap id
    // without a step gives a free conversation, yet the id still reaches the view for use on exit.
    const bool fromRoadmap = args.roadmapId && !args.roadmapId->isEmpty() && args.stepIndex;
    const bool offersTour = _services.onboardingComplete && _services.onboardingComplete();
    return build(fromRoadmap ? _services.roadmapCubit : nullptr,
                 {.router = router, .offersTour = offersTour, .roadmapId = args.roadmapId},
                 [&](TutorCubit &tutor) {
                     if (fromRoadmap)
                         tutor.setRoadmapContext(*args.roadmapId, *args.stepIndex,
                                                 args.satelliteIndex);
                 });
}

std::unique_ptr<TutorVisit> TutorVisitFactory::makeGuest(const GuestSession &session,
                                                         const TutorArgs &args,
                                                         AppRouter &router) const {
    std::function<QCoro::Task<>()> recordConsent;
    // With no preferences store the function stays empty, and startSession() skips the consent
    // step for an empty function.
    if (LocalPreferencesService *preferences = _services.preferences)
        recordConsent = [preferences] { return preferences->markAiDataSharingConsentAccepted(); };
    // No roadmap id or tour is set for a guest, so those settings keep their defaults.
    return build(nullptr, {.router = router, .recordGuestConsent = std::move(recordConsent)},
                 [&](TutorCubit &tutor) {
                     tutor.setGuestWelcome(session.guestId, session.token, args.intent, args.native,
                                           args.target);
                 });
}
