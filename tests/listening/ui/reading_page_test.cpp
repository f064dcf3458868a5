/*
 * Drives the reading page through the router with simulated clicks and key presses and checks what
 * each view of a session shows. One fixture starts on a roadmap kept in the local cloud, opens its
 * reading satellite and follows the session to its score, its XP and the finished satellite. The
 * fixture derived from it feeds hand-written sessions from a fake repository and goes to the page
 * directly. Both use the cubit factory built in SetUp(), which takes its sessions from a virtual
 * hook, and a manual clock for the countdown. The views follow one order, ready, reading,
 * questions, feedback, so a test fetches a view once the page shows that face.
 */
#include "listening/ui/reading_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "data/reading/amplify_reading_repository.h"
#include "frame/analytics_service.h"
#include "lesson/ui/xp_award_overlay.h"
#include "listening/reading_cubit_factory.h"
#include "listening/session_fakes.h"
#include "listening/ui/reading_feedback_view.h"
#include "listening/ui/reading_parts.h"
#include "listening/ui/reading_questions_view.h"
#include "listening/ui/reading_ready_view.h"
#include "listening/ui/reading_view.h"
#include "roadmap/ui/roadmap_page_fixture.h"
#include "roadmap/ui/roadmap_timeline.h"
#include "support/manual_time.h"
#include "ui/progress_ring.h"
#include "ui/state_views.h"
#include "ui/stylish_spinner.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Face = ReadingPage::Face;

namespace {

// The learner's Spanish roadmap in the stand-in, with the real reading repository, the roadmap
// holder and the progress service; the reading countdown runs on a hand-moved clock. The
// window opens on "/roadmap", from where a reading satellite opens "/reading".
class ReadingPageTest : public RoadmapPageFixture {
protected:
    // The factory is built here and not in a constructor because readingRepository() is virtual.
    // During construction of this class the call would still reach its own version, and the
    // derived fixture's fake would go unused.
    void SetUp() override {
        // Both time arguments are the same ManualTime, so one advance() moves them together.
        factory = std::make_unique<ReadingCubitFactory>(
            ReadingCubit::Services{readingRepository(), roadmaps, cubit.get(), progress, analytics,
                                   celebrations, readingTime, readingTime});
        // The registry gets a raw pointer while the unique_ptr of this fixture keeps the
        // ownership, so the factory has to stay alive as long as a page may ask for it.
        registry.publishValue<ReadingCubitFactory>(factory.get());
        registry.publishValue<ILearningProgressService>(&progress);
    }
    // Where the sessions come from: the stand-in.
    virtual IReadingRepository &readingRepository() { return cloudReading; }

    // Null before a host exists and also while another screen is current, since qobject_cast
    // rejects a different type. The waits can therefore poll it during a route change.
    [[nodiscard]] ReadingPage *readingPage() const {
        return host ? qobject_cast<ReadingPage *>(host->currentScreen()) : nullptr;
    }
    [[nodiscard]] QString path() const { return AppLocation::path(router->location()); }

    // Looks the page up again at each poll, because a route change may not have put it on screen
    // yet. Returns false after 10 seconds without the wanted face.
    bool waitForFace(Face face) {
        return QTest::qWaitFor([&] { return readingPage() && readingPage()->face() == face; },
                               10'000);
    }

    // Opens the roadmap and taps the current step's reading satellite.
    void openFromTheRoadmap() {
        // The ASSERT macros in this helper return from the helper alone. A test that builds on its
        // outcome wraps the call in ASSERT_NO_FATAL_FAILURE to stop as well.
        hook(u"roadmapJobs"_s, {{u"pollsUntilReady"_s, 1}});
        Roadmap crafted;
        crafted.title = u"Spanish A2: At the market"_s;
        // The reading satellite hangs on the first step and the second step is given none, so the
        // search further down depends on the timeline taking the first step as the current one.
        crafted.steps = {
            craftedStep(u"Buying fruit"_s, u"shopping"_s, u"completed"_s,
                        QList{craftedSatellite(u"reading"_s, u"Read about the market"_s, true,
                                               u"pending"_s)}),
            craftedStep(u"Asking the way"_s, u"map"_s, u"pending"_s)};
        storeInCloud(crafted);
        open();
        ASSERT_TRUE(waitForRoadmap());
        // The finish is judged by the growth of the XP total, so progress has to be loaded before
        // the session begins. The load runs here only if opening the roadmap has not already
        // brought it in.
        ASSERT_TRUE(progress.currentProgress().has_value() ||
                    runTask(progress.loadProgress(u"es"_s)).ok());
        roadmapId = cubit->state().roadmap->id.value_or(QString());
        RoadmapPage *shown = page();
        const int current = shown->timeline()->model().currentIndex;
        // A duration of zero asks for a jump without animation, so the card can be looked up on
        // the next line.
        shown->timeline()->scrollToStep(current, 0ms);
        StepCard *card = shown->timeline()->cardOf(current);
        ASSERT_NE(card, nullptr);
        const QList<RoadmapSatelliteStep> satellites =
            cubit->state().roadmap->steps.at(current).satelliteSteps.value_or(
                QList<RoadmapSatelliteStep>{});
        SatelliteRow *reading = nullptr;
        // QList::value() gives a default satellite for an index outside the list, so a row without
        // a match is passed over instead of failing. If several rows matched, the last would be
        // kept.
        for (SatelliteRow *row : card->findChildren<SatelliteRow *>())
            if (satellites.value(row->satelliteIndex()).type == u"reading") reading = row;
        ASSERT_NE(reading, nullptr) << "the current step has a reading satellite";
        // Kept for later: the finish test compares both indices with the arguments in the
        // location, and satelliteDone() uses them to find this satellite again.
        stepIndex = current;
        satelliteIndex = reading->satelliteIndex();
        reading->setFocus(Qt::TabFocusReason);
        QTest::keyClick(reading, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return path() == u"/reading"_s; }, 10'000));
        ASSERT_TRUE(waitForFace(Face::ready))
            << (readingPage() ? static_cast<int>(readingPage()->face()) : -1);
    }

    // Every view of the session in turn, answering `right` of the questions correctly.
    void readAndAnswer(qsizetype right) {
        ReadingPage *shown = readingPage();
        click(shown->readyView()->startButton());
        ASSERT_EQ(shown->face(), Face::reading);
        click(shown->readingView()->skipButton());
        ASSERT_EQ(shown->face(), Face::questions);
        // Taken before the submit, because sessionShown() has no branch for the feedback state and
        // would then give an empty session.
        const ReadingSession session = sessionShown();
        const auto rows = shown->questionsView()->optionRows();
        for (qsizetype q = 0; q < rows.size(); ++q) {
            const qint64 correct = session.questions.at(q).correctIndex;
            // A wrong answer is the option after the correct one, wrapping at the end: with three
            // options and correct index 2 it is (2 + 1) % 3 = 0. With two or more options it
            // differs from the correct one.
            const qint64 chosen = q < right ? correct : (correct + 1) % rows.at(q).size();
            click(rows.at(q).at(chosen));
        }
        click(shown->questionsView()->submitButton());
        ASSERT_EQ(shown->face(), Face::feedback);
    }

    // Finds the session in whichever state the cubit is in, and gives an empty one in a state not
    // listed here. The reading page must be the current screen, as its pointer is used without a
    // check.
    [[nodiscard]] ReadingSession sessionShown() const {
        const ReadingState &state = readingPage()->cubit().state();
        if (const auto *questions = state.as<ReadingQuestions>()) return questions->session;
        if (const auto *ready = state.as<ReadingReady>()) return ready->session;
        if (const auto *reading = state.as<ReadingReading>()) return reading->session;
        return {};
    }

    // Runs what the last change left pending: events, deferred deletions and layouts.
    static void settle() {
        // processEvents() leaves deferred deletions alone, so they are sent by type. Deleting or
        // laying out a widget can post further events, which is why the sequence runs three times.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
    }

    // A null or hidden target fails before the mouse event is sent. The assertion ends this helper
    // but not the calling test, so tests check the face after an important click.
    static void click(QWidget *target) {
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isVisible());
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        QCoreApplication::processEvents();
    }

    // Reads the state of the roadmap cubit, so it turns true once the completion has reached the
    // holder behind the roadmap page. False without a roadmap. The two indices must have been set
    // by openFromTheRoadmap(), or they point at the first satellite of the first step.
    [[nodiscard]] bool satelliteDone() const {
        const auto &roadmap = cubit->state().roadmap;
        return roadmap && roadmap->steps.at(stepIndex).satelliteSteps->at(satelliteIndex).status ==
                              u"completed";
    }

    // The clock, the repository and the analytics are declared ahead of the factory that is built
    // with them. Members are destroyed in reverse order, so the factory goes first.
    ManualTime readingTime;
    AmplifyReadingRepository cloudReading{cloud, currentUser};
    FirebaseAnalyticsService analytics;
    std::unique_ptr<ReadingCubitFactory> factory;
    QString roadmapId;
    int stepIndex = 0;
    int satelliteIndex = 0;
};

TEST_F(ReadingPageTest, ASessionFromTheRoadmapRunsToTheFinishWithItsXp) {
    ASSERT_NO_FATAL_FAILURE(openFromTheRoadmap());
    ReadingPage *shown = readingPage();
    // A copy made while the page is ready. The answers and the expected counts are taken from it
    // after the cubit has moved on to other states.
    const ReadingSession session = sessionShown();
    ASSERT_FALSE(session.questions.isEmpty());
    // The location has to carry the roadmap id and both indices besides the session id, since
    // these name the satellite that the session was opened from.
    EXPECT_EQ(
        AppLocation::text(router->location()),
        AppLocation::text(SessionArgs{session.id, roadmapId, stepIndex, satelliteIndex}.toLocation(
            RoutePaths::kReading)));
    EXPECT_NE(shown->bottomBar(), nullptr) << "an 800 wide window shows the bar while ready";
    EXPECT_EQ(shown->readyView()->facts().questionCount, session.questions.size());

    // The countdown: one second later only the chip shows something new.
    click(shown->readyView()->startButton());
    ASSERT_EQ(shown->face(), Face::reading);
    EXPECT_EQ(shown->bottomBar(), nullptr);
    ReadingView *reading = shown->readingView();
    const qint64 total = ReadingCubit::readingSeconds(session);
    EXPECT_EQ(reading->chip()->seconds(), total);
    EXPECT_EQ(reading->article()->paragraphs(), ReadingDisplay::paragraphs(session.content));
    // Layouts still pending from opening the view have to run before the count is taken, or the
    // tick below would be blamed for them.
    settle();
    const int layouts = reading->article()->layoutCount();
    readingTime.advance(1s);
    settle();
    // Comparing the pointers shows that a tick updates the existing view; a page that built a new
    // one each second would fail here.
    EXPECT_EQ(shown->readingView(), reading) << "the view stays";
    EXPECT_EQ(reading->chip()->seconds(), total - 1);
    EXPECT_EQ(reading->chip()->text(), ReadingDisplay::formatTime(total - 1));
    EXPECT_EQ(reading->article()->layoutCount(), layouts) << "the article is not laid out again";

    // Skip, answer everything right, submit.
    click(reading->skipButton());
    ASSERT_EQ(shown->face(), Face::questions);
    ReadingQuestionsView *questions = shown->questionsView();
    EXPECT_EQ(questions->counterText(), u"0 of "_s + QString::number(session.questions.size()));
    EXPECT_FALSE(questions->submitButton()->isEnabled());
    for (qsizetype q = 0; q < session.questions.size(); ++q)
        click(questions->optionRows().at(q).at(session.questions.at(q).correctIndex));
    EXPECT_EQ(shown->questionsView(), questions) << "answers change the view in place";
    EXPECT_TRUE(questions->submitButton()->isEnabled());
    // Read before the submit, because the submit is what sets off the award. Without loaded
    // progress the comparison starts from 0.
    const qint64 xpBefore = progress.currentProgress() ? progress.currentProgress()->totalXp : 0;
    click(questions->submitButton());
    ASSERT_EQ(shown->face(), Face::feedback);
    ReadingFeedbackView *feedback = shown->feedbackView();
    EXPECT_EQ(feedback->scoreText(), u"100%"_s);
    EXPECT_EQ(feedback->message(), u"Excellent job!"_s);
    EXPECT_EQ(feedback->actionButton()->objectName(), u"finishButton"_s);

    // The XP of the activity pops up while the result shows; the satellite is done.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shown->xpOverlay()->lastTotal() > xpBefore; }, 10'000));
    // The overlay has to show the gain and not the total: going from 40 to 65 XP, it would read
    // 25.
    EXPECT_EQ(shown->xpOverlay()->amount(), shown->xpOverlay()->lastTotal() - xpBefore);
    EXPECT_GT(shown->xpOverlay()->amount(), 0);
    // Waited for on its own, because the XP and the completed satellite need not arrive at the
    // same moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return satelliteDone(); }, 10'000));

    click(feedback->actionButton());
    // Both conditions are needed, as the path can change before the roadmap screen has become the
    // current one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return path() == u"/roadmap"_s && page(); }, 10'000));
    EXPECT_TRUE(satelliteDone());
}

TEST_F(ReadingPageTest, BelowSeventyOffersAnotherTryWithAFullCountdown) {
    ASSERT_NO_FATAL_FAILURE(openFromTheRoadmap());
    ReadingPage *shown = readingPage();
    const qsizetype count = sessionShown().questions.size();
    ASSERT_GE(count, 2);
    // With no question to answer correctly, each one gets the option after the correct one, which
    // gives the 0% checked below.
    ASSERT_NO_FATAL_FAILURE(readAndAnswer(0));
    ReadingFeedbackView *feedback = shown->feedbackView();
    EXPECT_EQ(feedback->scoreText(), u"0%"_s);
    EXPECT_EQ(feedback->message(), u"Keep practicing!"_s);
    ASSERT_EQ(feedback->actionButton()->objectName(), u"tryAgainButton"_s);
    EXPECT_EQ(feedback->resultCards().size(), count);
    for (QWidget *card : feedback->resultCards())
        EXPECT_EQ(card->findChildren<QLabel *>(u"optionLine"_s).size(), 2)
            << "a wrong answer shows the chosen and the correct option";

    // Another try goes straight to the text and skips the ready view, and it keeps the same
    // session.
    click(feedback->actionButton());
    ASSERT_EQ(shown->face(), Face::reading);
    const qint64 total = ReadingCubit::readingSeconds(sessionShown());
    EXPECT_EQ(shown->readingView()->chip()->seconds(), total);
    // One jump over the whole countdown has to end it just as single seconds would, and ending it
    // leads to the questions without a press on the skip button.
    readingTime.advance(std::chrono::seconds(total));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->face(), Face::questions) << "the countdown ran out";
    // The counter starts from 0 again, so the answers of the first try were dropped.
    EXPECT_EQ(shown->questionsView()->counterText(), u"0 of "_s + QString::number(count));
    EXPECT_FALSE(satelliteDone());
}

TEST_F(ReadingPageTest, TheKeyboardReachesEveryControlAndPressesThem) {
    ASSERT_NO_FATAL_FAILURE(openFromTheRoadmap());
    ReadingPage *shown = readingPage();
    // A widget has the focus only in the active window, and activation may come later than the
    // page itself, so this is a wait and not a plain check.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shown->readyView()->startButton()->hasFocus(); }, 2000))
        << "the start button takes the focus";
    QTest::keyClick(shown->readyView()->startButton(), Qt::Key_Return);
    ASSERT_TRUE(waitForFace(Face::reading));
    ReadingView *reading = shown->readingView();
    EXPECT_TRUE(reading->skipButton()->hasFocus());
    EXPECT_FALSE(reading->backButton()->accessibleName().isEmpty()) << "an icon-only button";
    QTest::keyClick(reading->skipButton(), Qt::Key_Space);
    ASSERT_EQ(shown->face(), Face::questions);

    // Tab walks the options; Space chooses, and the focus stays where it was.
    const auto rows = shown->questionsView()->optionRows();
    const ReadingSession session = sessionShown();
    QWidget *focused = QApplication::focusWidget();
    // The walk below relies on this start: the questions view has to put the focus on the first
    // option by itself.
    ASSERT_EQ(focused, rows.front().front());
    for (qsizetype q = 0; q < rows.size(); ++q) {
        for (qsizetype o = 0; o < rows.at(q).size(); ++o) {
            // The very first option already has the focus, so Tab is left out there; after that
            // one Tab has to lead to exactly the next option, also across questions.
            if (QApplication::focusWidget() != rows.at(q).at(o))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), rows.at(q).at(o)) << q << "/" << o;
            // One option per question is chosen, the correct one. Leaving a question open would
            // keep the submit button disabled, and Tab passes over disabled widgets, so the step
            // after the loop would fail.
            if (o == session.questions.at(q).correctIndex)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            EXPECT_EQ(QApplication::focusWidget(), rows.at(q).at(o));
        }
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), shown->questionsView()->submitButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitForFace(Face::feedback));
    EXPECT_EQ(QApplication::focusWidget(), shown->feedbackView()->actionButton());
    EXPECT_FALSE(shown->feedbackView()->closeButton()->accessibleName().isEmpty());
}

// A page over a session that the test writes, without the stand-in.
class ReadingPageSessionTest : public ReadingPageTest {
protected:
    // The base SetUp() calls this after both fixtures are constructed, so fakeReading exists by
    // then although it belongs to the derived class.
    IReadingRepository &readingRepository() override { return fakeReading; }

    // Stores the session before navigating, since the page looks it up by id when it opens. The
    // wait is an EXPECT because ASSERT cannot be used in a function that returns a value, so
    // callers check the pointer. Without a roadmap argument the location names no roadmap, which
    // decides where closing leads.
    ReadingPage *openSession(const ReadingSession &session, QSize size = {800, 900},
                             std::optional<QString> roadmap = std::nullopt) {
        fakeReading.sessions.insert(session.id, session);
        host =
            std::make_unique<NavigationHost>(*router, factories, RouteContext{registry, *router});
        host->resize(size);
        host->show();
        router->go(
            SessionArgs{session.id, std::move(roadmap), std::nullopt, std::nullopt}.toLocation(
                RoutePaths::kReading));
        EXPECT_TRUE(waitForFace(Face::ready));
        return readingPage();
    }

    // Builds a session whose level has blanks and lower case and whose topic names three themes,
    // so the ready view has something to tidy. Passing 0 gives a session without questions.
    static ReadingSession sessionOf(int questions) {
        ReadingSession session;
        session.id = u"rs-9"_s;
        session.targetLanguage = u"es"_s;
        session.title = u"La siesta"_s;
        session.topic = u"Travel, food and culture"_s;
        session.cefrLevel = u" b1 "_s;
        // Two paragraphs with Windows line ends: a single break inside the first and an empty line
        // before the second.
        session.content = u"Primera l\u00ednea\r\nsegunda.\r\n\r\nOtro p\u00e1rrafo."_s;
        session.wordCount = 450;
        // Each question offers a, b and c with b at index 1 as the correct one, so tests click
        // at(1) for a right answer and another index for a wrong one.
        for (int q = 0; q < questions; ++q)
            session.questions.append(
                {u"Q"_s + QString::number(q), {u"a"_s, u"b"_s, u"c"_s}, 1, QString()});
        return session;
    }

    // Declared before the fake repository, which is constructed with it.
    QStringList journal;
    FakeReadingRepository fakeReading{journal};
};

TEST_F(ReadingPageSessionTest, TheReadyViewIntroducesTheSession) {
    ReadingPage *shown = openSession(sessionOf(3));
    ASSERT_NE(shown, nullptr);
    ReadingReadyView *ready = shown->readyView();
    // The 450 words of the session make 3 minutes, which fits 150 words a minute.
    EXPECT_EQ(ready->facts().minutes, 3);
    const QStringList tags = [&] {
        QStringList names;
        for (QWidget *tag : ready->findChildren<QWidget *>(u"practiceTag"_s))
            names.append(tag->accessibleName());
        return names;
    }();
    // "Travel, food and culture" gives its first two themes, the third is left out, and " b1 " is
    // trimmed and raised to "B1".
    EXPECT_EQ(tags, (QStringList{u"Travel"_s, u"food"_s, u"B1"_s}));
    const QList<QWidget *> tiles = ready->findChildren<QWidget *>(u"infoTile"_s);
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(tiles.at(0)->accessibleName(), u"~3 min, Reading time"_s);
    EXPECT_EQ(tiles.at(2)->accessibleName(), u"B1, Livello"_s);
    EXPECT_NE(ready->findChild<QWidget *>(u"practiceHeading"_s), nullptr);
    EXPECT_NE(ready->findChild<QWidget *>(u"levelBadge"_s), nullptr);
}

TEST_F(ReadingPageSessionTest, TheBottomBarFloatsOnlyOverANarrowReadyView) {
    const struct {
        int width;
        // The limit lies between the first two rows: 849 is the last width with the bar and 850
        // the first without it.
        bool bar;
    } cases[] = {{849, true}, {850, false}, {1200, false}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.width);
        ReadingPage *shown = openSession(sessionOf(1), {row.width, 900});
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->bottomBar() != nullptr, row.bar);
        if (row.bar) {
            const auto items = shown->bottomBar()->findChildren<QAbstractButton *>();
            ASSERT_EQ(items.size(), 3);
            EXPECT_TRUE(items.at(1)->isChecked()) << "the roadmap is the selected item";
            for (QAbstractButton *item : items) EXPECT_FALSE(item->accessibleName().isEmpty());
        }
        click(shown->readyView()->startButton());
        EXPECT_EQ(shown->bottomBar(), nullptr) << "never while reading";
        // Destroys the page while it is still in its reading state, so the next width begins with
        // a new page in the ready state.
        host.reset();
    }
    // 400 is far below the width limit, so here the face alone has to keep the bar away.
    EXPECT_FALSE(ReadingPage::showsBottomBar(Face::reading, 400));
}

TEST_F(ReadingPageSessionTest, ASessionWithoutQuestionsCanBeSubmittedAtOnce) {
    ReadingPage *shown = openSession(sessionOf(0));
    ASSERT_NE(shown, nullptr);
    click(shown->readyView()->startButton());
    click(shown->readingView()->skipButton());
    ReadingQuestionsView *questions = shown->questionsView();
    ASSERT_NE(questions, nullptr);
    EXPECT_EQ(questions->counterText(), u"0 of 0"_s);
    // With 0 of 0 answered the share has to be 0 and not the result of a division by zero.
    EXPECT_EQ(questions->progress()->fraction(), 0);
    // No question is left open, so the button is enabled, yet the score counts as 0% and leads to
    // another try instead of the finish.
    ASSERT_TRUE(questions->submitButton()->isEnabled());
    click(questions->submitButton());
    ASSERT_EQ(shown->face(), Face::feedback);
    EXPECT_EQ(shown->feedbackView()->scoreText(), u"0%"_s);
    EXPECT_EQ(shown->feedbackView()->actionButton()->objectName(), u"tryAgainButton"_s);
}

TEST_F(ReadingPageSessionTest, TwoOfThreeAnsweredFillTwoThirdsAndKeepSubmitOff) {
    ReadingPage *shown = openSession(sessionOf(3));
    ASSERT_NE(shown, nullptr);
    click(shown->readyView()->startButton());
    click(shown->readingView()->skipButton());
    ReadingQuestionsView *questions = shown->questionsView();
    click(questions->optionRows().at(0).at(1));
    click(questions->optionRows().at(2).at(0));
    // The second click on question 2 replaces its answer, so three clicks still count as two
    // answered questions.
    click(questions->optionRows().at(2).at(2));
    EXPECT_EQ(questions->counterText(), u"2 of 3"_s);
    EXPECT_NEAR(questions->progress()->fraction(), 2.0 / 3.0, 1e-9);
    EXPECT_FALSE(questions->submitButton()->isEnabled());
    EXPECT_TRUE(questions->optionRows().at(2).at(2)->isChosen()) << "a later choice replaces";
    EXPECT_FALSE(questions->optionRows().at(2).at(0)->isChosen());

    // Back to the text drops the answers.
    click(questions->backButton());
    ASSERT_EQ(shown->face(), Face::reading);
    click(shown->readingView()->skipButton());
    // The view is asked for again after the second skip, since `questions` belongs to the visit
    // that was left.
    EXPECT_EQ(shown->questionsView()->counterText(), u"0 of 3"_s);
}

TEST_F(ReadingPageSessionTest, ACorrectAnswerShowsOnlyTheCorrectLineAndItsExplanation) {
    ReadingSession session = sessionOf(2);
    // The second question keeps its empty explanation, so the missing box on its card is expected
    // for that reason too.
    session.questions[0].explanation = u"Because."_s;
    ReadingPage *shown = openSession(session);
    ASSERT_NE(shown, nullptr);
    click(shown->readyView()->startButton());
    click(shown->readingView()->skipButton());
    // Question 0 gets the correct index 1 and question 1 the wrong index 0: one of two right makes
    // 50%, below the passing mark.
    click(shown->questionsView()->optionRows().at(0).at(1));
    click(shown->questionsView()->optionRows().at(1).at(0));
    click(shown->questionsView()->submitButton());
    ASSERT_EQ(shown->face(), Face::feedback);
    const auto cards = shown->feedbackView()->resultCards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards.at(0)->findChildren<QLabel *>(u"optionLine"_s).size(), 1);
    EXPECT_NE(cards.at(0)->findChild<QWidget *>(u"explanationBox"_s), nullptr);
    EXPECT_NE(cards.at(0)->findChild<QWidget *>(u"correctMark"_s), nullptr);
    // The wrong answer takes two lines, one for the chosen a and one for the correct b; the right
    // one above needs a single line because both are the same option.
    EXPECT_EQ(cards.at(1)->findChildren<QLabel *>(u"optionLine"_s).size(), 2);
    EXPECT_EQ(cards.at(1)->findChild<QWidget *>(u"explanationBox"_s), nullptr);
    EXPECT_EQ(shown->feedbackView()->message(), u"Keep practicing!"_s) << "50 %";

    // Closing leaves for the previous page, else the dashboard: no roadmap id here.
    click(shown->feedbackView()->closeButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return path() == u"/dashboard"_s; }, 5000));
}

TEST_F(ReadingPageSessionTest, AnUnknownSessionShowsTheErrorWithTheWayBack) {
    // Set up by hand because openSession() stores the session and waits for the ready face, which
    // an unknown id does not reach.
    host = std::make_unique<NavigationHost>(*router, factories, RouteContext{registry, *router});
    host->resize(800, 900);
    host->show();
    router->go(SessionArgs{u"missing"_s, std::nullopt, std::nullopt, std::nullopt}.toLocation(
        RoutePaths::kReading));
    ASSERT_TRUE(waitForFace(Face::error));
    auto *error = qobject_cast<AppErrorView *>(readingPage()->view());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), u"Session not found"_s);
    // This error offers the way back but no retry button.
    EXPECT_EQ(error->retryButton(), nullptr);
    click(error->backButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return path() == u"/roadmap"_s; }, 5000));

    // Without a session id nothing loads.
    router->go(locationOf(RoutePaths::kReading));
    ASSERT_TRUE(QTest::qWaitFor([&] { return readingPage() != nullptr; }, 5000));
    // Gives a load the chance to start before the checks that none did. The list of lookups still
    // holding just the first id is the proof.
    QCoreApplication::processEvents();
    EXPECT_EQ(readingPage()->face(), Face::initial);
    EXPECT_EQ(fakeReading.lookups, QStringList{u"missing"_s});
    // It waits with the plain ring, its word and no way back.
    auto *waiting = qobject_cast<AppLoadingView *>(readingPage()->view());
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->backButton(), nullptr);
    EXPECT_NE(waiting->findChild<ProgressRing *>(), nullptr);
    EXPECT_EQ(waiting->findChild<StylishSpinner *>(), nullptr);
    // The texts of all labels are collected, so an extra label would fail the comparison as much
    // as a different word.
    QStringList words;
    for (const QLabel *label : waiting->findChildren<QLabel *>()) words.append(label->text());
    EXPECT_EQ(words, QStringList{u"Initializing..."_s});
}

}  // namespace
