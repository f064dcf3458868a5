#pragma once

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "core/timer_source.h"
#include "domain/tutor_records.h"
#include "tutor/connection_state.h"

class AppRouter;
class IScreenWakeLock;
class TutorCubit;
struct TutorState;

// What the tutor screen adds to the session's holder: the start card, the exit sequence and
// its recap, and which way the screen is left.
struct TutorViewState {
    // The exit has begun; from then on the page may be left. Never reset.
    bool isExiting = false;
    bool showStartNotification = false;
    // The exit waits for the learner to close the recap (recapToShow()).
    bool showRecap = false;

    [[nodiscard]] QString toString() const;
    bool operator==(const TutorViewState &) const = default;
};

// The tutor screen's holder over the visit's TutorCubit: every wait and rule of the screen
// lives here (the start, the exit with its recap and pause, the buttons' actions by mode, the
// screen wake lock), so the screen only renders both holders and calls these methods.
class TutorViewCubit final : public QObject {
    Q_OBJECT
public:
    // The final XP bubbles of a session that recorded an outcome but has no recap.
    static constexpr std::chrono::milliseconds kExitPause{1800};
    static constexpr std::chrono::milliseconds kStartCardTime{4000};

    struct Services {
        TutorCubit &tutor;
        AppRouter &router;
        IScreenWakeLock &wakeLock;
        TimerSource &timers = QtTimerSource::instance();
        // Stores the guest's consent to sharing the conversation with the AI service; none
        // where there is no store to keep it in.
        std::function<QCoro::Task<>()> recordGuestConsent;
        // A learner who finished onboarding gets the screen's tour before the first start.
        bool offersTour = false;
        // The roadmap the conversation was opened from: the exit goes back to it.
        std::optional<QString> roadmapId;
    };

    explicit TutorViewCubit(Services services, QObject *parent = nullptr);
    ~TutorViewCubit() override;

    [[nodiscard]] const TutorViewState &state() const { return _state.get(); }
    [[nodiscard]] TutorCubit &tutor() const { return _services.tutor; }
    [[nodiscard]] const TutorState &tutorState() const;
    [[nodiscard]] bool isGuestWelcome() const;
    [[nodiscard]] bool offersTour() const { return _services.offersTour; }
    // The recap the exit shows while showRecap holds.
    [[nodiscard]] const std::optional<SessionRecap> &recapToShow() const { return _recap; }

    // Starts the session (after the tour, if one showed): the consent of a guest, the start
    // card for a few seconds and, unless connected already, the connection.
    void startSession();
    // Stops, shows the recap or lets the final XP show, cleans up and leaves the page; a
    // second call while one runs does nothing.
    void exit();
    // The learner closed the recap: the exit goes on.
    void recapClosed();
    // The left button: the guest's hand-off, a hang-up while connected, else the exit.
    void hangUpOrLeave();
    // The talk button: the guest's hand-off, else start or stop.
    void talk();
    // The failed connection banner's retry.
    void retry();
    void toggleCorrectionMode();
    void toggleVoiceDropdown();
    void selectVoice(const Voice &voice);
    void clearConversation();

    // Lets the screen sleep again and publishes nothing from now on; the session's holder is
    // its owner's to close.
    void close();

Q_SIGNALS:
    void stateChanged(const TutorViewState &state);

private:
    void emitState(TutorViewState next);
    void onTutorState(const TutorState &state);
    QCoro::Task<> exitAsync();
    QCoro::Task<> finishExit();
    void leave();

    Services _services;
    StateCell<TutorViewState> _state;
    std::optional<SessionRecap> _recap;
    std::unique_ptr<ScheduledCall> _startCardTimer;
    ConnectionState _lastConnection;
    QMetaObject::Connection _tutorSubscription;
    QMetaObject::Connection _autoCompleteSubscription;
    Lifetime _lifetime;
};
