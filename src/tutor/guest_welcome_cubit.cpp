/*
 * Prepares a guest's tutor conversation and publishes how far it has come. Bootstrap runs once: it
 * waits for a guest session, builds the visit on it, links the tutor's signals to this object and
 * then reports ready; a missing service, a missing session or an exception leads to the failed
 * state instead. From then on the tutor's connection errors are mirrored in the state, and its
 * handoff leads to sign-up. Closing ends the visit and the publishing.
 */
#include "tutor/guest_welcome_cubit.h"

#include "account/guest_session_service.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"
#include "frame/router/app_router.h"
#include "tutor/tutor_visit.h"
#include "tutor/unattended_task.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kGuestWelcomeCubitComponent = u"GuestWelcome";

QString phaseName(GuestWelcomeState::Phase phase) {
    switch (phase) {
        case GuestWelcomeState::Phase::Preparing:
            return u"preparing"_s;
        case GuestWelcomeState::Phase::Failed:
            return u"failed"_s;
        case GuestWelcomeState::Phase::Ready:
            return u"ready"_s;
    }
    return {};
}

}  // namespace

QString GuestWelcomeState::toString() const {
    return u"GuestWelcomeState("_s + phaseName(phase) +
           (connectionFailed ? u", connection failed)"_s : u")"_s);
}

GuestWelcomeCubit::GuestWelcomeCubit(Services services, TutorArgs args, QObject *parent)
    : QObject(parent), _services(std::move(services)), _args(std::move(args)) {}

GuestWelcomeCubit::~GuestWelcomeCubit() { close(); }

void GuestWelcomeCubit::emitState(GuestWelcomeState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

void GuestWelcomeCubit::bootstrap() {
    if (_bootstrapped || _state.isClosed()) return;
    _bootstrapped = true;
    runUnattended(kGuestWelcomeCubitComponent, bootstrapAsync());
}

QCoro::Task<> GuestWelcomeCubit::bootstrapAsync() {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        IGuestSessionService *sessions = _services.guestSessions;
        if (!sessions) {
            fail();
            co_return;
        }
        const std::optional<GuestSession> session = co_await sessions->startSession();
        // The watch is asked first, because the state cell is a member and is gone if this object
        // was destroyed during the wait.
        if (!alive.alive() || _state.isClosed()) co_return;
        if (!session) {
            fail();
            co_return;
        }
        std::unique_ptr<TutorVisit> visit = _services.makeVisit(*session);
        TutorCubit *tutor = &visit->tutor();
        _handoff = connect(tutor, &TutorCubit::handoffToSignup, this, [this] {
            guardSlot(kGuestWelcomeCubitComponent, [this] { goToSignup(); });
        });
        _connection = connect(tutor, &TutorCubit::stateChanged, this, [this](const TutorState &s) {
            // Starts from a copy of the present state, so a connection change leaves the phase as
            // it is.
            GuestWelcomeState next = state();
            next.connectionFailed = s.connectionState == ConnectionState::Error;
            emitState(next);
        });
        _visit = std::move(visit);
        // The tutor's state is read here as well, since an error from before the connection above
        // sent no signal to this object.
        emitState({.phase = GuestWelcomeState::Phase::Ready,
                   .connectionFailed = tutor->state().connectionState == ConnectionState::Error});
    } catch (const std::exception &error) {
        diag::print(kGuestWelcomeCubitComponent,
                    u"Could not prepare the guest tutor: "_s + describeException(error));
        // The exception may arrive after this object was destroyed, and fail() uses its members.
        if (alive.alive()) fail();
    }
}

void GuestWelcomeCubit::fail() {
    // Cut before the visit closes, so that nothing the tutor sends while closing comes back here.
    QObject::disconnect(_handoff);
    QObject::disconnect(_connection);
    if (_visit) _visit->close();
    _visit.reset();
    emitState({.phase = GuestWelcomeState::Phase::Failed});
}

void GuestWelcomeCubit::goToSignup() {
    if (_state.isClosed()) return;
    AppRouter *router = &_services.router;
    const QUrl location = SignupArgs{.fromWelcome = true}.toLocation();
    // Queued, so the route changes only after the tutor's signal has returned and not while its
    // sender is still on the stack. The call captures the router and the location but not this
    // object, which may be gone by then.
    QMetaObject::invokeMethod(
        router,
        [router, location] {
            guardSlot(kGuestWelcomeCubitComponent, [&] { router->go(location); });
        },
        Qt::QueuedConnection);
}

void GuestWelcomeCubit::close() {
    if (_state.isClosed()) return;
    _lifetime.release();
    _state.close();
    QObject::disconnect(_handoff);
    QObject::disconnect(_connection);
    // The visit is closed but not reset, so visit() still returns it until this object is
    // destroyed.
    if (_visit) _visit->close();
}

#include "moc_guest_welcome_cubit.cpp"
