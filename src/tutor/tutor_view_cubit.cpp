/*
 * Turns button presses and session signals into view state changes and detached coroutines,
 * working over a session holder that it borrows and does not own. The button actions do nothing
 * once the state cell is closed, and asynchronous work goes through runUnattended so that no
 * caller waits for it. The exit is a chain: exitAsync() stops the conversation and then either
 * ends at the recap, to be picked up by recapClosed(), or runs on into finishExit() and leave().
 * The exit coroutines take a lifetime watch before they first suspend and check it before touching
 * members again.
 */
#include "tutor/tutor_view_cubit.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"
#include "domain/text/lesson_exit.h"
#include "frame/router/app_router.h"
#include "frame/router/routes.h"
#include "tutor/screen_wake_lock.h"
#include "tutor/timer_wait.h"
#include "tutor/tutor_cubit.h"
#include "tutor/tutor_view_rules.h"
#include "tutor/unattended_task.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kTutorViewCubitComponent = u"TutorPage";

// Connecting counts as well, so the screen cannot go dark while the connection is still being
// made; the other states let it sleep.
bool keepsScreenOn(ConnectionState state) {
    return state == ConnectionState::Connecting || state == ConnectionState::Connected;
}

// The function is taken by value so that the coroutine frame holds its own copy across the
// suspension. A failed write is logged and goes no further, which leaves the session start
// unaffected.
QCoro::Task<> recordConsent(std::function<QCoro::Task<>()> record) {
    try {
        co_await record();
    } catch (const std::exception &error) {
        diag::print(kTutorViewCubitComponent,
                    u"Failed to persist guest AI consent: "_s + describeException(error));
    }
}

}  // namespace

QString TutorViewState::toString() const {
    return u"TutorViewState(isExiting: "_s + (isExiting ? u"true"_s : u"false"_s) +
           u", showStartNotification: "_s + (showStartNotification ? u"true"_s : u"false"_s) +
           u", showRecap: "_s + (showRecap ? u"true"_s : u"false"_s) + u")"_s;
}

// _services is declared before _lastConnection, so it is already filled when the starting
// connection state is read from it.
TutorViewCubit::TutorViewCubit(Services services, QObject *parent)
    : QObject(parent),
      _services(std::move(services)),
      _lastConnection(_services.tutor.state().connectionState) {
    // The wake lock follows changes of the connection only, not the state found on arrival.
    _tutorSubscription =
        connect(&_services.tutor, &TutorCubit::stateChanged, this, [this](const TutorState &s) {
            guardSlot(kTutorViewCubitComponent, [&] { onTutorState(s); });
        });
    // A roadmap conversation whose goal was met leaves by itself.
    _autoCompleteSubscription =
        connect(&_services.tutor, &TutorCubit::sessionAutoComplete, this,
                [this] { guardSlot(kTutorViewCubitComponent, [this] { exit(); }); });
}

TutorViewCubit::~TutorViewCubit() { close(); }

const TutorState &TutorViewCubit::tutorState() const { return _services.tutor.state(); }

bool TutorViewCubit::isGuestWelcome() const { return _services.tutor.isGuestWelcome(); }

// Signals only when the cell's update() returns true, and passes on the stored value because the
// argument has been moved from.
void TutorViewCubit::emitState(TutorViewState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

void TutorViewCubit::onTutorState(const TutorState &state) {
    if (state.connectionState == _lastConnection) return;
    _lastConnection = state.connectionState;
    _services.wakeLock.setKeepAwake(keepsScreenOn(state.connectionState));
}

void TutorViewCubit::startSession() {
    if (_state.isClosed()) return;
    TutorCubit &tutor = _services.tutor;
    if (tutor.isGuestWelcome() && _services.recordGuestConsent)
        runUnattended(kTutorViewCubitComponent, recordConsent(_services.recordGuestConsent));
    TutorViewState next = state();
    next.showStartNotification = true;
    emitState(next);
    if (tutor.state().connectionState != ConnectionState::Connected)
        runUnattended(kTutorViewCubitComponent, tutor.startTalking());
    // The callback edits a fresh copy of the state after 4000 ms, so a change made meanwhile, such
    // as isExiting, is kept.
    _startCardTimer = _services.timers.callAfter(kStartCardTime, [this] {
        guardSlot(kTutorViewCubitComponent, [this] {
            TutorViewState hidden = state();
            hidden.showStartNotification = false;
            emitState(hidden);
        });
    });
}

// A QCoro task starts running at once, so exitAsync() has set isExiting before this returns; a
// second press or the auto-complete signal then stops at the check.
void TutorViewCubit::exit() {
    if (state().isExiting || _state.isClosed()) return;
    runUnattended(kTutorViewCubitComponent, exitAsync());
}

QCoro::Task<> TutorViewCubit::exitAsync() {
    const Lifetime::Watch alive = _lifetime.watch();
    TutorViewState exiting = state();
    exiting.isExiting = true;
    emitState(exiting);
    TutorCubit *tutor = &_services.tutor;
    // A guest's exit ends with the hand-off to signup: no recap, cleanup() or leave() follows
    // here.
    if (tutor->isGuestWelcome()) {
        co_await tutor->endGuestWelcomeToSignup();
        co_return;
    }
    bool recorded = false;
    const ConnectionState connection = tutor->state().connectionState;
    // From the other states there is nothing to stop, so recorded stays false and the pause below
    // is skipped.
    if (connection == ConnectionState::Connected || connection == ConnectionState::Connecting) {
        recorded = co_await tutor->stopConversation();
        if (!alive.alive()) co_return;
    }
    if (tutor->lastRecap() && tutor->lastRecap()->hasContent()) {
        // The exit goes on when the learner closes the recap (recapClosed).
        _recap = tutor->lastRecap();
        TutorViewState showing = state();
        showing.showRecap = true;
        emitState(showing);
        co_return;
    }
    if (recorded) {
        TimerSource *timers = &_services.timers;
        co_await waitFor(timers, kExitPause);
        if (!alive.alive()) co_return;
    }
    co_await finishExit();
}

// _recap is set before showRecap is published and dropped only after it is withdrawn, so a
// listener that sees the flag finds a value. Clearing the flag first also makes a repeated close
// return early.
void TutorViewCubit::recapClosed() {
    if (!state().showRecap || _state.isClosed()) return;
    TutorViewState closed = state();
    closed.showRecap = false;
    emitState(closed);
    _recap.reset();
    runUnattended(kTutorViewCubitComponent, finishExit());
}

QCoro::Task<> TutorViewCubit::finishExit() {
    const Lifetime::Watch alive = _lifetime.watch();
    TutorCubit *tutor = &_services.tutor;
    co_await tutor->cleanup();
    // The page may have been closed or destroyed during the cleanup; navigating then would move
    // the learner away from wherever they are now.
    if (!alive.alive() || _state.isClosed()) co_return;
    leave();
}

// The router replaces this page: the navigation runs after the handler that asked for it.
void TutorViewCubit::leave() {
    NavigationContext context;
    context.path = RoutePaths::kTutor.toString();
    if (_services.roadmapId) context.query.insert(u"roadmapId"_s, *_services.roadmapId);
    context.canGoBack = _services.router.canPop();
    const NavigationTarget target = exitLessonToRoadmap(context);
    AppRouter *router = &_services.router;
    // The queued call captures the router and a copy of the target, not this, because the page may
    // be gone when it runs. With the router as context, Qt drops the call if the router dies
    // first. canPop() is asked again since the stack can change in between.
    QMetaObject::invokeMethod(
        router,
        [router, target] {
            guardSlot(kTutorViewCubitComponent, [&] {
                if (!target.goBack)
                    router->go(locationOf(target.path));
                else if (router->canPop())
                    router->pop();
            });
        },
        Qt::QueuedConnection);
}

void TutorViewCubit::hangUpOrLeave() {
    if (_state.isClosed()) return;
    TutorCubit &tutor = _services.tutor;
    if (tutor.isGuestWelcome()) {
        runUnattended(kTutorViewCubitComponent, tutor.endGuestWelcomeToSignup());
    } else if (tutor.state().connectionState == ConnectionState::Connected) {
        // The pointer is a parameter and not a capture: parameters are copied into the coroutine
        // frame, while captures would die with the temporary lambda at the first suspension.
        runUnattended(kTutorViewCubitComponent, [](TutorCubit *tutor) -> QCoro::Task<> {
            (void)co_await tutor->stopConversation();
        }(&tutor));
    } else {
        // Connecting lands here too, and exitAsync() then stops the attempt.
        exit();
    }
}

void TutorViewCubit::talk() {
    if (_state.isClosed()) return;
    TutorCubit &tutor = _services.tutor;
    if (!TutorViewRules::talkEnabled(tutor.state())) return;
    if (tutor.isGuestWelcome()) {
        runUnattended(kTutorViewCubitComponent, tutor.endGuestWelcomeToSignup());
        return;
    }
    runUnattended(kTutorViewCubitComponent, tutor.toggleTalk());
}

void TutorViewCubit::retry() {
    if (_state.isClosed()) return;
    if (_services.tutor.state().connectionState != ConnectionState::Error) return;
    runUnattended(kTutorViewCubitComponent, _services.tutor.startTalking());
}

void TutorViewCubit::toggleCorrectionMode() {
    if (!_state.isClosed()) _services.tutor.toggleCorrectionMode();
}

void TutorViewCubit::toggleVoiceDropdown() {
    if (!_state.isClosed()) _services.tutor.toggleVoiceDropdown();
}

void TutorViewCubit::selectVoice(const Voice &voice) {
    if (!_state.isClosed()) _services.tutor.selectVoice(voice);
}

void TutorViewCubit::clearConversation() {
    if (!_state.isClosed()) _services.tutor.clearConversation();
}

// Runs once, also from the destructor. Releasing the lifetime tells suspended exit coroutines to
// stop, and the wake lock is let go after the disconnect so that no later connection change can
// take it again.
void TutorViewCubit::close() {
    if (_state.isClosed()) return;
    _lifetime.release();
    _state.close();
    _startCardTimer.reset();
    QObject::disconnect(_tutorSubscription);
    QObject::disconnect(_autoCompleteSubscription);
    _recap.reset();
    _services.wakeLock.setKeepAwake(false);
}

#include "moc_tutor_view_cubit.cpp"
