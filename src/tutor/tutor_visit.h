#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "frame/router/routes.h"
#include "tutor/tutor_cubit.h"
#include "tutor/tutor_view_cubit.h"

class CreditRequestCubit;
class IScreenWakeLock;
class LocalPreferencesService;
class QuotaCubit;
struct GuestSession;

// One visit of the tutor screen: the session's holder, the screen's holder over it and the
// credit request of the quota panel. Closing it closes them, the screen's first.
class TutorVisit final {
public:
    TutorVisit(std::unique_ptr<TutorCubit> tutor,
               std::function<std::unique_ptr<TutorViewCubit>(TutorCubit &)> makeView,
               std::unique_ptr<CreditRequestCubit> credits);
    ~TutorVisit();
    TutorVisit(const TutorVisit &) = delete;
    TutorVisit &operator=(const TutorVisit &) = delete;

    [[nodiscard]] TutorCubit &tutor() const { return *_tutor; }
    [[nodiscard]] TutorViewCubit &view() const { return *_view; }
    // None where there is no quota to ask credits of.
    [[nodiscard]] CreditRequestCubit *credits() const { return _credits.get(); }
    // Publishes nothing afterwards; the session's engine finishes its disconnect on its own.
    void close();

private:
    std::unique_ptr<CreditRequestCubit> _credits;
    std::unique_ptr<TutorCubit> _tutor;
    std::unique_ptr<TutorViewCubit> _view;
    bool _closed = false;
};

// What every visit of the tutor screen is made of; the composition publishes one.
class TutorVisitFactory final {
public:
    struct Services {
        TutorAudioService &engine;
        StepCelebrationService &celebrations;
        UserContextService &userContext;
        ILearningProgressService &progress;
        IRoadmapRepository &roadmapRepository;
        IScreenWakeLock &wakeLock;
        // The app-wide roadmap holder; handed to visits opened from a roadmap.
        RoadmapCubit *roadmapCubit = nullptr;
        QuotaCubit *quota = nullptr;
        LocalPreferencesService *preferences = nullptr;
        // Whether the learner finished onboarding (the screen's tour is for them).
        std::function<bool()> onboardingComplete;
        TimerSource &timers = QtTimerSource::instance();
    };

    explicit TutorVisitFactory(Services services) : _services(std::move(services)) {}

    // A signed-in learner's conversation: a roadmap one when the location names the roadmap
    // and the step, else a free one.
    [[nodiscard]] std::unique_ptr<TutorVisit> make(const TutorArgs &args, AppRouter &router) const;
    // A visitor's welcome conversation on the guest session.
    [[nodiscard]] std::unique_ptr<TutorVisit> makeGuest(const GuestSession &session,
                                                        const TutorArgs &args,
                                                        AppRouter &router) const;

private:
    // The screen's side of a visit, less the session's holder that it stands on.
    struct ViewSettings {
        AppRouter &router;
        std::function<QCoro::Task<>()> recordGuestConsent;
        bool offersTour = false;
        std::optional<QString> roadmapId;
    };
    [[nodiscard]] std::unique_ptr<TutorVisit> build(
        RoadmapCubit *roadmapCubit, ViewSettings view,
        const std::function<void(TutorCubit &)> &setUp) const;

    Services _services;
};
