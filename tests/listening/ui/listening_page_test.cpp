/*
 * Drives the listening page the way a learner would, with clicks and keys on real widgets, inside
 * the real router and navigation host. The fixture publishes a cubit factory in the registry;
 * through it the page gets a real repository on the local cloud, a fake player and a word look-up
 * with a fake dictionary. Opening a location makes the page, whose face follows the state of its
 * cubit, so the tests wait for a face before they touch its widgets. Playback moves only when a
 * test tells the newest player to. The tests cover a full run from the roadmap, the error and
 * empty faces, the bottom bar at its width limit, and answering by keyboard.
 */
#include "listening/ui/listening_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include "data/listening/amplify_listening_repository.h"
#include "data/listening/listening_cache_service.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "listening/listening_cubit.h"
#include "listening/listening_cubit_factory.h"
#include "listening/ui/listening_playback_view.h"
#include "listening/ui/listening_questions_view.h"
#include "listening/ui/listening_ready_view.h"
#include "listening/ui/listening_sound_halo.h"
#include "listening/ui/listening_widgets.h"
#include "listening/ui/session_bottom_nav.h"
#include "roadmap/ui/roadmap_page_fixture.h"
#include "roadmap/ui/roadmap_timeline.h"
#include "support/fake_audio_player.h"
#include "support/fixed_time.h"
#include "support/test_database.h"
#include "support/wait_until.h"
#include "ui/state_views.h"
#include "ui/vamu_button.h"
#include "ui/window_overlay.h"
#include "vocabulary/define_word_cubit.h"
#include "vocabulary/ui/definable_text.h"
#include "vocabulary/ui/word_definition_view.h"
#include "vocabulary/vocabulary_fakes.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Upper limit in milliseconds for one wait. A wait returns as soon as its condition holds, so a
// high limit costs time only when something fails.
constexpr int kPatience = 20'000;

// A learner of Spanish with a generated roadmap in the stand-in, the real router, navigation
// host and route factories; the listening page's visits hear a player the test drives.
class ListeningPageTest : public RoadmapPageFixture {
protected:
    // Runs after the members are built, so the address of the factory is good here. Both values
    // have to be in the registry before a host creates a listening page.
    ListeningPageTest() {
        registry.publishValue<UserContextService>(userContext.get());
        registry.publishValue<ListeningCubitFactory>(&factory);
    }
    // The host goes first, because its pages use the factory and the other members of this
    // fixture. Requests still under way then get up to ten seconds to end before those members are
    // destroyed.
    ~ListeningPageTest() override {
        host.reset();
        (void)QTest::qWaitFor([&] { return cloud.inFlight() == 0; }, 10'000);
    }

    // Null when there is no host yet or when another screen is showing, so a caller that may be
    // between pages has to check it.
    [[nodiscard]] ListeningPage *listening() const {
        return host ? qobject_cast<ListeningPage *>(host->currentScreen()) : nullptr;
    }
    // On a timeout the failure message shows the state of the cubit or, with no listening page on
    // screen, the current location. The result is returned so that the test can stop at its own
    // assertion.
    bool waitForFace(ListeningPage::Face face) {
        const bool reached =
            QTest::qWaitFor([&] { return listening() && listening()->face() == face; }, kPatience);
        EXPECT_TRUE(reached) << (listening() ? listening()->cubit().state().toString().toStdString()
                                             : AppLocation::text(router->location()).toStdString());
        return reached;
    }
    // Opens "/listening" with these values in a window of that size.
    void openListening(const SessionArgs &args, QSize size = {1000, 900}) {
        // Replaces an earlier host, such as the one that showed the roadmap. The size is set
        // before the route changes, so the page gets its first layout at the width the test asked
        // for.
        host =
            std::make_unique<NavigationHost>(*router, factories, RouteContext{registry, *router});
        host->resize(size);
        host->show();
        router->go(args.toLocation(RoutePaths::kListening));
        QCoreApplication::processEvents();
    }
    // The newest player made by the factory; null before the first one is made and after the
    // newest is destroyed.
    [[nodiscard]] FakeAudioPlayer *player() const {
        return players.isEmpty() ? nullptr : players.last().data();
    }
    // A failed assertion leaves this helper but not the test that called it. The click goes to the
    // middle of the widget as a real mouse event, so the target has to be visible.
    static void click(QWidget *target) {
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isVisible());
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        QCoreApplication::processEvents();
    }
    // Visibility is judged relative to the root, so labels that a layout has hidden are left out
    // and the result is what the learner would read.
    static QStringList labels(const QWidget *root, const QString &name) {
        QStringList found;
        for (const QLabel *label : root->findChildren<QLabel *>(name))
            if (label->isVisibleTo(root)) found.append(label->text());
        return found;
    }
    // Needs a loaded roadmap, so call it after waitForRoadmap. The final 0 is the index of the
    // step.
    QString sessionIdOfFirstStep() const {
        return u"listening-"_s + cubit->state().roadmap->id.value_or(QString()) + u"-0";
    }

    QTemporaryDir documentsRoot;
    FixedDocumentsDirectory documents{documentsRoot.path()};
    // The cubits own the players. These guarded pointers turn null when a player is destroyed, so
    // a test can still ask about one after its page has gone.
    QList<QPointer<FakeAudioPlayer>> players;
    FakeDictionary dictionary;
    ScriptedTts tts;
    TestDatabase db{u"learner-1"_s};
    FixedClock clock{DateTime::utc(2025, 3, 4, 5, 6, 7)};
    LocalVocabularyRepository localWords{db.database, clock};
    // Declared last because it holds references to the members above; it is therefore built after
    // them and destroyed before them.
    ListeningCubitFactory factory{ListeningCubitFactory::Services{
        .documents = documents,
        .makeRepository =
            [this](ListeningCacheService &cache) -> std::unique_ptr<IListeningRepository> {
            // The cache comes from the factory, so the repository stores its audio where the cubit
            // made with it will look.
            return std::make_unique<AmplifyListeningRepository>(cloud, cache, lc.network(), fast,
                                                                fast);
        },
        .learningProgress = progress,
        .roadmapRepository = roadmaps,
        .roadmapCubit = *cubit,
        .celebrations = celebrations,
        .makePlayer =
            [this] {
                // The pointer is noted before ownership passes to the caller, which gives the test
                // its handle on the player.
                auto made = std::make_unique<FakeAudioPlayer>();
                players.append(made.get());
                return made;
            },
        .makeLookup =
            [this] {
                // Look-ups use the fake dictionary, which records each request, but a real word
                // repository on a test database.
                return std::make_unique<DefineWordCubit>(dictionary, localWords, tts, clock);
            },
    }};
};

TEST_F(ListeningPageTest, ASatelliteFromTheRoadmapRunsThroughEveryPartToItsCompletion) {
    hook(u"roadmapJobs"_s, {{u"pollsUntilReady"_s, 1}});
    RoadmapPage *roadmapPage = open({1000, 900});
    ASSERT_TRUE(waitForRoadmap());
    const QString roadmapId = cubit->state().roadmap->id.value_or(QString());
    // The roadmap holder prepares the step's listening satellite and the page opens it.
    const RoadmapSatelliteStep listeningSatellite =
        cubit->state().roadmap->steps.at(0).satelliteSteps->at(0);
    ASSERT_EQ(listeningSatellite.type, u"listening"_s);
    // The task is held but not awaited. The test watches the route instead, as the change of
    // location is what the learner sees.
    QCoro::Task<> starting = cubit->startSatelliteStep(0, listeningSatellite, 0);
    (void)roadmapPage;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return AppLocation::path(router->location()) == u"/listening"; }, kPatience));
    // Read back from the matched route, which shows that the roadmap id and the satellite index
    // survive the trip through the location.
    const SessionArgs args = SessionArgs::from(*router->top().match);
    EXPECT_EQ(args.roadmapId, roadmapId);
    EXPECT_EQ(args.satelliteIndex, 0);

    ASSERT_TRUE(waitForFace(ListeningPage::Face::ready));
    ListeningPage *page = listening();
    // Copied, because the state that owns the session is replaced when the first part starts to
    // play.
    const ListeningSession session = page->cubit().state().as<ListeningReady>()->session;
    ASSERT_GE(session.sections.size(), 2);
    qint64 questions = 0;
    // The ready view shows the total over all parts: two parts with 3 and 2 questions would show
    // 5.
    for (const ListeningSection &section : session.sections) questions += section.questions.size();

    for (qsizetype part = 0; part < session.sections.size(); ++part) {
        SCOPED_TRACE(part);
        const ListeningSection &section = session.sections.at(part);
        // Only the first part starts from the ready face. Later parts go straight to playback,
        // because the button on the feedback has already started them.
        ASSERT_TRUE(
            waitForFace(part == 0 ? ListeningPage::Face::ready : ListeningPage::Face::playback));
        if (part == 0) {
            ListeningReadyView *ready = page->readyView();
            EXPECT_EQ(ready->partIndicator()->text(),
                      u"Part 1 of "_s + QString::number(session.sections.size()));
            EXPECT_TRUE(labels(ready, u"infoValue"_s).contains(QString::number(questions)));
            EXPECT_EQ(labels(ready, u"sessionTitle"_s), QStringList{session.title});
            // The keyboard starts the part.
            ready->startButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(ready->startButton(), Qt::Key_Return);
            ASSERT_TRUE(waitForFace(ListeningPage::Face::playback));
        }
        // The playback face can appear before sound is running, and the halo and the pause glyph
        // checked below belong to the playing status.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto *playing = page->cubit().state().as<ListeningListening>();
                return playing && playing->audioStatus == AudioStatus::playing;
            },
            kPatience));
        ListeningPlaybackView *playback = page->playbackView();
        ASSERT_NE(playback, nullptr);
        // A guarded pointer, so that the comparison below would notice if the halo had been
        // destroyed and made anew.
        QPointer<ListeningSoundHalo> halo = playback->halo();
        EXPECT_TRUE(halo->isActive());
        EXPECT_EQ(playback->playPauseButton()->glyph(), Icon::pause);

        // Progress moves the bar and keeps the same view (and halo).
        player()->setDuration(10'000ms);
        // Five of ten seconds is one half, and the bar shows 500, so its full range is 1000 steps.
        player()->reach(5'000ms);
        EXPECT_EQ(playback->progressBar()->value(), 500);
        EXPECT_EQ(page->playbackView(), playback);
        EXPECT_EQ(playback->halo(), halo.data());

        // The counts are taken just before the clicks and compared by difference, so calls made
        // earlier don't matter.
        const int pauses = player()->pauses();
        const int resumes = player()->resumes();
        click(playback->playPauseButton());
        EXPECT_EQ(player()->pauses(), pauses + 1);
        EXPECT_EQ(playback->playPauseButton()->glyph(), Icon::playArrow);
        EXPECT_FALSE(halo->isActive());
        click(playback->playPauseButton());
        EXPECT_EQ(player()->resumes(), resumes + 1);
        EXPECT_EQ(playback->playPauseButton()->glyph(), Icon::pause);
        EXPECT_TRUE(halo->isActive());

        // The test ends the playback itself here, which is what leaves time to check the bar and
        // the pause button first.
        player()->finish();
        ASSERT_TRUE(waitForFace(ListeningPage::Face::questions));
        ListeningQuestionsView *asked = page->questionsView();
        for (qsizetype q = 0; q < section.questions.size(); ++q) {
            // Checked before each click: with one question still open, the answers can't be
            // submitted yet.
            EXPECT_FALSE(asked->submitButton()->isEnabled()) << "question " << q << " is open";
            // The correct option is chosen each time, which the message about an excellent job
            // below depends on.
            click(asked->option(q, section.questions.at(q).correctIndex));
        }
        EXPECT_TRUE(asked->submitButton()->isEnabled());
        click(asked->submitButton());
        ASSERT_TRUE(waitForFace(ListeningPage::Face::feedback));
        ListeningFeedbackView *feedback = page->feedbackView();
        // With two parts, index 1 is the last one, since 1 + 1 equals 2; its feedback offers to
        // finish instead of to continue.
        const bool last = part + 1 == session.sections.size();
        EXPECT_EQ(feedback->action(), last ? ListeningRules::FeedbackAction::finish
                                           : ListeningRules::FeedbackAction::continueToPart);
        EXPECT_EQ(labels(feedback, u"scoreMessage"_s), QStringList{u"Excellent job!"_s});
        if (!last) {
            // The label counts from one and names the next part, hence the 2: after index 0 it
            // reads "Continue to part 2".
            EXPECT_EQ(feedback->actionButton()->text(),
                      u"Continue to part "_s + QString::number(part + 2));
            click(feedback->actionButton());
        }
    }

    // The transcript's words open their definitions.
    ListeningFeedbackView *feedback = page->feedbackView();
    // The button of the last feedback has not been clicked, so the transcript is still on screen
    // here.
    const QList<DefinableText *> turns = feedback->findChildren<DefinableText *>();
    ASSERT_FALSE(turns.isEmpty());
    WordTextView *words = turns.first()->view();
    const qsizetype firstWord = words->firstTappableRun();
    // The run is an index, so a negative one can't be activated.
    ASSERT_GE(firstWord, 0);
    words->activateRun(firstWord);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dictionary.lookups.isEmpty(); }, kPatience));
    // The words are looked up in the language of the session, with English as the other side of
    // the pair.
    EXPECT_EQ(dictionary.lookups.first().target, session.targetLanguage);
    EXPECT_EQ(dictionary.lookups.first().source, std::optional<QString>(u"en"_s));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return host->window()->findChild<WordLookupView *>() != nullptr; }, kPatience));
    // The sheet closes before the page goes, and its look-up ends.
    for (WindowOverlay *overlay : WindowOverlay::openOn(host->window())) overlay->close();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Two conditions have to hold: no overlay is open on the window, and the look-up view
            // has left its widget tree.
            return WindowOverlay::openOn(host->window()).isEmpty() &&
                   host->window()->findChild<WordLookupView *>() == nullptr;
        },
        kPatience));

    // This click finishes the session, and the page leaves for the roadmap.
    click(feedback->actionButton());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return AppLocation::path(router->location()) == u"/roadmap"; }, kPatience));
    EXPECT_EQ(cubit->state().roadmap->steps.at(0).satelliteSteps->at(0).status, u"completed"_s);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The checks run from left to right: the request succeeded, a roadmap is stored, and
            // only then is its satellite read.
            const auto stored = runTask(roadmaps.getRoadmap(u"es"_s, u"learner-1"_s));
            return stored.ok() && *stored.value &&
                   (*stored.value)->steps.at(0).satelliteSteps->at(0).status == u"completed";
        },
        kPatience));
    // Leaving the page closed its holder, which released its player.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return players.last().isNull() || players.last()->isReleased(); }, kPatience));
}

// Covers a failed load, a retry that succeeds, and leaving a session that was opened without a
// roadmap id.
TEST_F(ListeningPageTest, TheErrorCardTriesAgainAndLeavesForTheRoadmap) {
    open();
    ASSERT_TRUE(waitForRoadmap());
    // The id is taken while the roadmap is loaded; the listening page then opens in a host of its
    // own, with no history behind it.
    const QString sessionId = sessionIdOfFirstStep();
    // The high count keeps the fault in place for repeated requests, so the load fails until the
    // test clears the faults.
    lc.inject({.operation = u"FetchListeningContentById"_s,
               .count = 100,
               .kind = localcloud::FaultKind::HttpStatus,
               .status = 400});
    openListening({sessionId, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(waitForFace(ListeningPage::Face::error));
    AppErrorView *error = listening()->errorView();
    ASSERT_NE(error, nullptr);
    // The repository reports a failed look-up as no session.
    EXPECT_EQ(error->message(), u"Session not found"_s);
    ASSERT_NE(error->retryButton(), nullptr);
    EXPECT_EQ(error->retryButton()->text(), u"Try Again"_s);
    EXPECT_EQ(error->backButton()->text(), u"Back to roadmap"_s);

    // Has to come before the click, or the retry would meet the same refusal again.
    lc.cloud().faults().clear();
    click(error->retryButton());
    ASSERT_TRUE(waitForFace(ListeningPage::Face::ready));

    // The ready view's back button leaves; without a roadmap id and nothing to go back to, for
    // the dashboard.
    QAbstractButton *back = nullptr;
    // More than one button may carry this name, so the search keeps one that is visible.
    for (auto *button :
         listening()->readyView()->findChildren<QAbstractButton *>(u"readyBackButton"_s))
        if (button->isVisible()) back = button;
    ASSERT_NE(back, nullptr);
    back->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return AppLocation::path(router->location()) == u"/dashboard"; }, kPatience))
        << AppLocation::text(router->location()).toStdString();
}

// With no session id nothing is loaded. The page reuses the error view for its message, but leaves
// out the retry button, as there is nothing to try again.
TEST_F(ListeningPageTest, WithoutASessionOnlyTheWayBackIsOffered) {
    openListening({});
    ASSERT_TRUE(waitForFace(ListeningPage::Face::initial));
    AppErrorView *error = listening()->errorView();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), u"No listening session selected."_s);
    EXPECT_EQ(error->retryButton(), nullptr);
    click(error->backButton());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return AppLocation::path(router->location()) == u"/roadmap"; }, kPatience));
}

// The limit for the bar lies at 850 pixels of window width: at 849 it shows, at 850 it is gone,
// and back at 849 it returns.
TEST_F(ListeningPageTest, TheBottomBarFloatsOnlyOverANarrowReadyPart) {
    open();
    ASSERT_TRUE(waitForRoadmap());
    const QString roadmapId = cubit->state().roadmap->id.value_or(QString());
    openListening({sessionIdOfFirstStep(), roadmapId, 0, 0}, {849, 900});
    ASSERT_TRUE(waitForFace(ListeningPage::Face::ready));
    ListeningPage *page = listening();
    ASSERT_TRUE(page->bottomNav()->isVisible());
    // The narrow layout follows the width of the view itself, with its own limit of 600, and not
    // the width of the window.
    EXPECT_TRUE(page->readyView()->isNarrow() == (page->readyView()->width() < 600));
    host->resize(850, 900);
    // Lets pending layout and resize events run, so that the visibility read next belongs to the
    // new width.
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->bottomNav()->isVisible());
    host->resize(849, 900);
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->bottomNav()->isVisible());

    // Its items are buttons for the keyboard; the roadmap is the selected one.
    auto *roadmapItem = page->bottomNav()->findChild<SessionNavItem *>(u"sessionNavRoadmap"_s);
    ASSERT_NE(roadmapItem, nullptr);
    EXPECT_TRUE(roadmapItem->isActive());
    EXPECT_FALSE(roadmapItem->accessibleName().isEmpty());
    auto *settingsItem = page->bottomNav()->findChild<SessionNavItem *>(u"sessionNavSettings"_s);
    EXPECT_FALSE(settingsItem->isActive());

    // Playing, the bar goes at any width.
    page->readyView()->startButton()->click();
    // The window is still 849 wide here, so it is the change of face that hides the bar, not the
    // width.
    ASSERT_TRUE(waitForFace(ListeningPage::Face::playback));
    EXPECT_FALSE(page->bottomNav()->isVisible());

    // The playback's back button leaves for the roadmap the page came from.
    click(page->playbackView()->findChild<QAbstractButton *>(u"playbackBackButton"_s));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return AppLocation::path(router->location()) == u"/roadmap"; }, kPatience));
}

TEST_F(ListeningPageTest, TheKeyboardAnswersTheQuestions) {
    open();
    ASSERT_TRUE(waitForRoadmap());
    openListening({sessionIdOfFirstStep(), std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(waitForFace(ListeningPage::Face::ready));
    ListeningPage *page = listening();
    // A copy of the first part, needed because the ready state is gone by the time its questions
    // are asked.
    const ListeningSection section =
        page->cubit().state().as<ListeningReady>()->session.sections.at(0);
    ASSERT_GE(section.questions.size(), 1);
    page->readyView()->startButton()->click();
    // There is no player until the factory has made one, and its playback has to be running before
    // the test can end it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player() && player()->isPlaying(); }, kPatience));
    player()->finish();
    ASSERT_TRUE(waitForFace(ListeningPage::Face::questions));
    ListeningQuestionsView *asked = page->questionsView();

    // Tab walks the back button, every option, replay and (once enabled) OK.
    auto *back = asked->findChild<QAbstractButton *>(u"questionsBackButton"_s);
    back->setFocus(Qt::TabFocusReason);
    // The order is question by question: with three options each, Tab goes through 0/0, 0/1 and
    // 0/2 before 1/0.
    for (qsizetype q = 0; q < section.questions.size(); ++q) {
        for (qsizetype o = 0; o < section.questions.at(q).options.size(); ++o) {
            // Sent to whichever widget has the focus now, so each press goes on from where the
            // last one led.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), asked->option(q, o)) << q << "/" << o;
        }
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), asked->replayButton());

    // Space chooses; choosing the chosen option again keeps it.
    for (qsizetype q = 0; q < section.questions.size(); ++q) {
        // The first option is taken whether it is right or wrong, as this test is about the keys
        // and not the score.
        ListeningOptionRow *row = asked->option(q, 0);
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Space);
        // The second press shows that an option works like a radio button: it stays selected and
        // is not switched off.
        QTest::keyClick(row, Qt::Key_Space);
        EXPECT_TRUE(row->look().selected);
        // If the page rebuilt the view after an answer, this pointer would differ and a keyboard
        // user would lose their place.
        EXPECT_EQ(page->questionsView(), asked) << "the view stays, and with it the focus";
        EXPECT_EQ(QApplication::focusWidget(), row);
    }
    // All questions have an answer now, so the button can take the focus and the Return key.
    ASSERT_TRUE(asked->submitButton()->isEnabled());
    asked->submitButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(asked->submitButton(), Qt::Key_Return);
    ASSERT_TRUE(waitForFace(ListeningPage::Face::feedback));
}

}  // namespace
