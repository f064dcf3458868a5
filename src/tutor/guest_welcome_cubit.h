#pragma once

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "frame/router/routes.h"

class AppRouter;
class IGuestSessionService;
class TutorVisit;
struct GuestSession;

struct GuestWelcomeState {
    enum class Phase {
        Preparing,  // the guest session and the tutor are being made
        Failed,     // no tutor: only the way to sign-up
        Ready,      // the tutor screen
    };
    Phase phase = Phase::Preparing;
    // Ready, but the live connection failed: the way to sign-up covers the tutor.
    bool connectionFailed = false;

    [[nodiscard]] QString toString() const;
    bool operator==(const GuestWelcomeState &) const = default;
};

// The visitor's welcome conversation on "/tutor?guest=1": starts an anonymous guest session,
// makes the tutor's visit in guest welcome mode on it, and leaves for sign-up when the tutor
// hands over, or when the learner takes the way out.
class GuestWelcomeCubit final : public QObject {
    Q_OBJECT
public:
    struct Services {
        // None where the application has no guest sessions: the way out only.
        IGuestSessionService *guestSessions = nullptr;
        // The tutor's visit on a guest session; may raise.
        std::function<std::unique_ptr<TutorVisit>(const GuestSession &)> makeVisit;
        AppRouter &router;
    };

    GuestWelcomeCubit(Services services, TutorArgs args, QObject *parent = nullptr);
    ~GuestWelcomeCubit() override;

    [[nodiscard]] const GuestWelcomeState &state() const { return _state.get(); }
    [[nodiscard]] const TutorArgs &args() const { return _args; }
    // The tutor's visit while ready.
    [[nodiscard]] TutorVisit *visit() const { return _visit.get(); }

    // Prepares the session and the tutor, once; the screen calls it after its first frame.
    void bootstrap();
    // To "/signup?source=welcome", in place of this page.
    void goToSignup();
    // Closes the tutor's visit; publishes nothing afterwards.
    void close();

Q_SIGNALS:
    void stateChanged(const GuestWelcomeState &state);

private:
    void emitState(GuestWelcomeState next);
    QCoro::Task<> bootstrapAsync();
    void fail();

    Services _services;
    TutorArgs _args;
    StateCell<GuestWelcomeState> _state;
    std::unique_ptr<TutorVisit> _visit;
    bool _bootstrapped = false;
    QMetaObject::Connection _handoff;
    QMetaObject::Connection _connection;
    Lifetime _lifetime;
};
