// The listening page over the learner's first Spanish step: a part ready to start, the audio
// playing half way with its halo, the questions with one answered, the feedback of a part
// with a wrong answer and its transcript, the error card, the page opened without a session
// and a session whose audio is still being made. The audio plays on a player
// that plays nothing and reports what the test of each picture asks.
#include "../scene.h"
#include "data/auth/auth_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "frame/router/app_router.h"
#include "frame/router/routes.h"
#include "frame/service_registry.h"
#include "listening/listening_cubit.h"
#include "listening/listening_cubit_factory.h"
#include "listening/ui/listening_page.h"
#include "speech/audio_player.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Plays nothing: a picture needs the playback's state, not its sound.
class SilentPlayer final : public IAudioPlayer {
public:
    // Reports that it is playing at once, without looking at the address. No position follows on
    // its own, so the playback stands still until a scene calls reach.
    QCoro::Task<> play(QUrl) override {
        Q_EMIT stateChanged(AudioPlayerState::playing);
        co_return;
    }
    QCoro::Task<> stop() override { co_return; }
    void release() override {}
    // A fixed ten seconds, against which the positions of the scenes are chosen.
    [[nodiscard]] std::optional<std::chrono::milliseconds> duration() const override {
        return 10'000ms;
    }
    // Together with finish below, this lets a scene put the playback at an exact point, so that
    // the picture does not depend on timing.
    void reach(qint64 positionMs) { Q_EMIT positionChanged(positionMs); }
    void finish() { Q_EMIT playbackCompleted(); }
};

// The player made last, not owned here: the maker hands its ownership on, so this may be used only
// while the page it was made for is alive.
SilentPlayer *lastPlayer = nullptr;

// Looked up once and then kept. An empty string means not found yet, so a lookup that threw is
// repeated on the next call. Of several Spanish paths the last one listed is taken.
const QString &roadmapIdOf(SceneContext &context) {
    static QString roadmapId;
    if (!roadmapId.isEmpty()) return roadmapId;
    IRoadmapRepository &roadmaps = context.registry.get<IRoadmapRepository>();
    const QString userId = finish(context.registry.get<IAuthRepository>().getCurrentUser()).userId;
    for (const Roadmap &roadmap : finish(roadmaps.listByUser(userId)))
        if (roadmap.targetLanguage == u"es"_s && roadmap.id) roadmapId = *roadmap.id;
    if (roadmapId.isEmpty()) throw StateError(u"The learner has no Spanish path"_s);
    return roadmapId;
}

// The page at `location`, as soon as it is made.
ListeningPage *goTo(SceneContext &context, QWidget &view, const QUrl &location) {
    // Set before the page is opened, so that the page's cubit gets a silent player. The raw
    // pointer is noted before the ownership leaves this function.
    context.registry.get<ListeningCubitFactory>().setPlayerMakerForTesting([] {
        auto player = std::make_unique<SilentPlayer>();
        lastPlayer = player.get();
        return player;
    });
    // Going by way of the dashboard lets each scene enter the page from elsewhere, even when the
    // one before ended on the same location.
    context.router.go(locationOf(RoutePaths::kDashboard));
    QCoreApplication::processEvents();
    context.router.go(location);
    QCoreApplication::processEvents();
    auto *page = view.findChild<ListeningPage *>();
    if (!page) throw StateError(u"No listening page"_s);
    return page;
}

ListeningPage *openAt(SceneContext &context, QWidget &view, const QString &sessionId) {
    ListeningPage *page =
        goTo(context, view,
             SessionArgs{sessionId, roadmapIdOf(context), 0, 0}.toLocation(RoutePaths::kListening));
    // Waits for any face past loading, the error card included, so the error scene can use this
    // too. Whoever needs a certain face must check it afterwards, as openReady does.
    waitUntil([&] {
        return page->face() != ListeningPage::Face::initial &&
               page->face() != ListeningPage::Face::loading;
    });
    return page;
}

ListeningPage *openReady(SceneContext &context, QWidget &view) {
    // The session's id is built from the roadmap's: a roadmap r7 gives listening-r7-0.
    ListeningPage *page = openAt(context, view, u"listening-"_s + roadmapIdOf(context) + u"-0");
    if (page->face() != ListeningPage::Face::ready) throw StateError(u"Not ready"_s);
    return page;
}

// Starts the audio and waits until the cubit itself says it is playing. The player's signal alone
// is not enough, since the page draws the cubit's state.
ListeningPage *openPlaying(SceneContext &context, QWidget &view) {
    ListeningPage *page = openReady(context, view);
    finish(page->cubit().start());
    waitUntil([&] {
        const auto *playing = page->cubit().state().as<ListeningListening>();
        return playing && playing->audioStatus == AudioStatus::playing;
    });
    // The callers use the player without checking it, so a missing one is stopped here.
    if (!lastPlayer) throw StateError(u"Nothing plays"_s);
    return page;
}

ListeningPage *openQuestionsListening(SceneContext &context, QWidget &view) {
    ListeningPage *page = openPlaying(context, view);
    // Ends the audio by hand, as the silent player never completes by itself. It must come after
    // openPlaying, when the cubit is listening to the playback.
    lastPlayer->finish();
    waitUntil([&] { return page->face() == ListeningPage::Face::questions; });
    return page;
}

// The scenes need no reset, because each one opens the page afresh through goTo.
const SceneRegistrar listening([](QList<Scene> &scenes) {
    scenes.append({.name = u"listening-ready"_s,
                   .act = [](SceneContext &context, QWidget &view) { openReady(context, view); }});
    scenes.append(
        {.name = u"listening-playback"_s, .act = [](SceneContext &context, QWidget &view) {
             ListeningPage *page = openPlaying(context, view);
             // 4200 of 10000 ms puts the progress at 42 percent.
             lastPlayer->reach(4'200);
             QCoreApplication::processEvents();
             (void)page;
         }});
    scenes.append({.name = u"listening-paused"_s, .act = [](SceneContext &context, QWidget &view) {
                       ListeningPage *page = openPlaying(context, view);
                       // The position is reported while the audio still plays, and the pause then
                       // holds it at 7000 of 10000 ms, or 70 percent.
                       lastPlayer->reach(7'000);
                       page->cubit().togglePlayPause();
                       QCoreApplication::processEvents();
                   }});
    scenes.append(
        {.name = u"listening-questions"_s, .act = [](SceneContext &context, QWidget &view) {
             ListeningPage *page = openQuestionsListening(context, view);
             // Chooses the first answer of the first question without submitting, so the page
             // stays on its questions.
             page->cubit().selectAnswer(0, 0);
             QCoreApplication::processEvents();
         }});
    scenes.append(
        {.name = u"listening-feedback"_s, .act = [](SceneContext &context, QWidget &view) {
             ListeningPage *page = openQuestionsListening(context, view);
             const auto *asked = page->cubit().state().as<ListeningQuestions>();
             const ListeningSection &section =
                 asked->session.sections.at(asked->currentSectionIndex);
             // The first question answered wrongly, the others rightly.
             for (qsizetype q = 0; q < section.questions.size(); ++q) {
                 const qint64 right = section.questions.at(q).correctIndex;
                 // Picks an index that differs from the right one: 1 when the right answer is 0,
                 // otherwise 0. With 2 as the right answer the wrong one is 0.
                 const qint64 wrong = right == 0 ? 1 : 0;
                 page->cubit().selectAnswer(q, q == 0 ? wrong : right);
             }
             // Submitted only after the loop, when each question of the section has its answer.
             page->cubit().submitAnswers();
             QCoreApplication::processEvents();
         }});
    scenes.append({.name = u"listening-error"_s, .act = [](SceneContext &context, QWidget &view) {
                       // Uses openAt and not openReady, which would throw on the error card this
                       // scene wants.
                       openAt(context, view, u"listening-nobody-knows"_s);
                   }});
    scenes.append(
        {.name = u"listening-no-session"_s, .act = [](SceneContext &context, QWidget &view) {
             // The location carries no session, so there is nothing to load and the initial face
             // is expected at once, without a wait.
             ListeningPage *page = goTo(context, view, locationOf(RoutePaths::kListening));
             if (page->face() != ListeningPage::Face::initial)
                 throw StateError(u"A session without its id"_s);
         }});
    // A session whose audio is still being made: the loading card with its status.
    scenes.append(
        {.name = u"listening-generating"_s, .act = [](SceneContext &context, QWidget &view) {
             // Uses goTo directly, since openAt would wait for the loading face to go away and
             // that face is the picture.
             ListeningPage *page =
                 goTo(context, view,
                      SessionArgs{u"listening-es-a1-generating-1"_s, roadmapIdOf(context), 0, 0}
                          .toLocation(RoutePaths::kListening));
             waitUntil([&] { return page->face() == ListeningPage::Face::loading; });
         }});
});

}  // namespace
