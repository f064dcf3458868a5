// The live tutor screen in the moments a learner meets: connecting with the start card,
// listening with suggestions, speaking with the halo, reconnecting, the chat sheet, the quota
// panel, the voice picker and a guest's conversation under the consent line.
#include <QAbstractButton>
#include <QVBoxLayout>

#include "../scene.h"
#include "domain/guest_session.h"
#include "frame/service_registry.h"
#include "tutor/tutor_cubit.h"
#include "tutor/tutor_visit.h"
#include "tutor/ui/tutor_screen_widgets.h"
#include "tutor/ui/tutor_view.h"

using namespace Qt::StringLiterals;

namespace {

// The screen on a visit of its own that is never started: the picture shows the states given.
class StillTutor final : public QWidget {
public:
    // The page works on the view and credits of the visit, so the visit is stored first and has to
    // live as long as the page. With autoStart off, the page does not begin a session that would
    // change the state given to it.
    StillTutor(std::unique_ptr<TutorVisit> visit, SceneContext &context)
        : _visit(std::move(visit)) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        _page = new TutorPage({.cubit = _visit->view(),
                               .router = context.router,
                               .coachMarks = context.registry.get<ICoachMarks>(),
                               .credits = _visit->credits(),
                               .autoStart = false},
                              this);
        layout->addWidget(_page);
    }
    // The page is deleted by hand, before the visit it refers to. Left to QWidget, the children
    // would go only after the members, and the page would outlive its visit. Deleting a child also
    // takes it off its parent's list, so it is not deleted twice.
    ~StillTutor() override {
        delete _page;
        _visit.reset();
    }
    [[nodiscard]] TutorView *view() const { return _page->view(); }
    // Gives out a changeable visit from a const method, which lets a scene emit the tutor's
    // signals.
    [[nodiscard]] TutorVisit &visit() const { return *_visit; }

private:
    std::unique_ptr<TutorVisit> _visit;
    TutorPage *_page;
};

// The three messages share one fixed moment, so a time shown beside them does not change from run
// to run.
QList<TranscriptMessage> conversation() {
    const DateTime at = DateTime::local(2026, 12, 15, 18, 0);
    return {
        {u"ai"_s, u"¡Hola! Soy tu tutor. ¿Qué te gustaría pedir hoy en el restaurante?"_s, at},
        {u"user"_s, u"Quiero una mesa para dos, por favor."_s, at},
        {u"ai"_s,
         u"¡Muy bien! Una mesa para dos. ¿Prefieres sentarte en la terraza o dentro? Hoy hace "
         u"un día precioso y la terraza tiene unas vistas magníficas al mar."_s,
         at},
    };
}

// The common starting point that each scene's shape then edits: connected, with a conversation and
// the first voice chosen. The list of voices must not be empty.
TutorState connected() {
    TutorState state;
    state.connectionState = ConnectionState::Connected;
    state.transcripts = conversation();
    state.selectedVoice = tutorVoices().front();
    state.totalXp = 140;
    return state;
}

using Shape = std::function<void(TutorState &, TutorViewState &)>;

// Builds a scene in three steps: makeView creates a fresh visit and page, shape edits the
// connected() state, and showState draws the result. The optional after step works on the drawn
// screen, for what a state alone cannot show, such as a click or a signal.
Scene tutorScene(const QString &name, Shape shape, bool guest = false,
                 std::function<void(StillTutor &)> after = {}) {
    return {.name = u"tutor-screen-"_s + name,
            .makeView = [guest](SceneContext &context) -> QWidget * {
                TutorVisitFactory &factory = context.registry.get<TutorVisitFactory>();
                std::unique_ptr<TutorVisit> visit =
                    guest ? factory.makeGuest(GuestSession{u"guest-1"_s, u"token"_s, 0},
                                              TutorArgs::guestWelcome(u"en"_s, u"es"_s),
                                              context.router)
                          : factory.make(TutorArgs{}, context.router);
                return new StillTutor(std::move(visit), context);
            },
            .act =
                [shape, after](SceneContext &, QWidget &view) {
                    // StillTutor declares no Q_OBJECT, so qobject_cast cannot be used on it.
                    auto *still = dynamic_cast<StillTutor *>(&view);
                    if (!still) return;
                    // Both states are made anew for each picture, so an edit by shape does not
                    // carry over to the next width or theme.
                    TutorState state = connected();
                    TutorViewState screen;
                    shape(state, screen);
                    still->view()->showState(state, screen);
                    if (after) after(*still);
                }};
}

const SceneRegistrar scenes([](QList<Scene> &all) {
    all.append(tutorScene(u"connecting"_s, [](TutorState &state, TutorViewState &screen) {
        // Drops what connected() filled in, transcripts, voice and XP, so the screen is that of a
        // session with nothing said yet.
        state = TutorState{};
        state.connectionState = ConnectionState::Connecting;
        screen.showStartNotification = true;
    }));
    all.append(tutorScene(u"listening"_s, [](TutorState &state, TutorViewState &) {
        state.isListening = true;
        state.isUserTurn = true;
        state.suggestions = {u"Prefiero la terraza"_s, u"Dentro, por favor"_s};
    }));
    all.append(tutorScene(
        u"speaking"_s, [](TutorState &state, TutorViewState &) { state.isSpeaking = true; }, false,
        [](StillTutor &still) {
            // Loudness arrives as a signal of the tutor and not in TutorState, so it is sent after
            // the state is shown. It is sent three times, as one value may move a smoothed level
            // only part of the way.
            for (int i = 0; i < 3; ++i) Q_EMIT still.visit().tutor().amplitude(0.7);
        }));
    all.append(tutorScene(u"reconnecting"_s, [](TutorState &state, TutorViewState &) {
        // Unlike the connecting scene, this one keeps the conversation and the voice: the
        // connection is lost in the middle of a session.
        state.connectionState = ConnectionState::Connecting;
        // The status is one string, a key and two numbers parted by bars, here 2 and 5.
        state.reconnectStatus = u"tutor.reconnectingAttempt|2|5"_s;
    }));
    all.append(tutorScene(u"connection-failed"_s, [](TutorState &state, TutorViewState &) {
        state.connectionState = ConnectionState::Error;
    }));
    // The shape changes nothing, so connected() is shown as it is. The sheet is opened by clicking
    // the page's own button, which has to wait until the state is drawn.
    all.append(tutorScene(
        u"chat-sheet"_s, [](TutorState &, TutorViewState &) {}, false,
        [](StillTutor &still) { still.view()->chatButton()->click(); }));
    all.append(tutorScene(u"quota-panel"_s, [](TutorState &state, TutorViewState &) {
        // Starts from an empty state, so there is no conversation behind the panel.
        state = TutorState{};
        state.isQuotaExceeded = true;
    }));
    all.append(tutorScene(u"voice-picker"_s, [](TutorState &state, TutorViewState &) {
        state = TutorState{};
        // Picks the second voice, where the other scenes have the first, so the list must hold at
        // least two.
        state.selectedVoice = tutorVoices().at(1);
        state.isVoiceDropdownOpen = true;
    }));
    all.append(tutorScene(
        u"guest"_s,
        [](TutorState &state, TutorViewState &) {
            state.isListening = true;
            // connected() has chosen a voice; the guest's screen is shown without one. The last
            // argument below makes the visit a guest's.
            state.selectedVoice.reset();
        },
        true));
});

}  // namespace
