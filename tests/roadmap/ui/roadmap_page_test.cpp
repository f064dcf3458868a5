/*
 * Drives the roadmap page with clicks and keys, then checks what it shows, where the router stands
 * and which requests went out. The first class covers the page itself: step states, wide overview,
 * placement sheet, offline panel and unfinished profiles. The second adds helpers that tap the
 * current step, and follows a lesson from its start to its end, failure or cancellation. Most
 * results arrive through the event loop, so tests wait for a condition before they read the state.
 * Request counts in `cloud` show whether a roadmap was loaded or a job polled.
 */
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollBar>

#include "account/ui/placement_lifesaver.h"
#include "frame/ui/interface_locale.h"
#include "offline/offline_cubit.h"
#include "offline/offline_fixture.h"
#include "offline/ui/offline_content_panel.h"
#include "roadmap/ui/lesson_loading_overlay.h"
#include "roadmap/ui/roadmap_overview.h"
#include "roadmap/ui/roadmap_page_fixture.h"
#include "roadmap/ui/roadmap_probe_view.h"
#include "roadmap/ui/roadmap_timeline.h"
#include "support/wait_until.h"
#include "ui/alert_dialog.h"
#include "ui/keyboard_access.h"
#include "ui/lazy_column.h"
#include "ui/snack_bar.h"
#include "ui/vamu_button.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Looks through all depths and takes hidden labels too, so a hit proves that the label exists, not
// that it can be seen. The widget must not be null.
QStringList labelTexts(const QWidget *widget) {
    QStringList texts;
    // Emoji show as pictures named by their text.
    for (const QLabel *label : widget->findChildren<QLabel *>())
        texts.append(label->text().isEmpty() ? label->accessibleName() : label->text());
    return texts;
}

// With 6, the steps at index 0 to 5 are completed and 6 to 11 pending. No step is stored as
// current: the page works that out, here step 7.
Roadmap twelveSteps(int completed) {
    Roadmap roadmap;
    roadmap.title = u"Spanish A2: Getting around"_s;
    for (int i = 0; i < 12; ++i)
        roadmap.steps.append(craftedStep(u"Step number "_s + QString::number(i + 1), u"map"_s,
                                         i < completed ? u"completed"_s : u"pending"_s));
    return roadmap;
}

class RoadmapPageTest : public RoadmapPageFixture {};

// Grows a roadmap from one step to three, so that each display state appears once, then compares
// the cards.
TEST_F(RoadmapPageTest, AGeneratedRoadmapShowsCompletedCurrentAndLockedSteps) {
    RoadmapPage *shown = open();
    ASSERT_TRUE(waitForRoadmap()) << cubit->state().toString().toStdString();
    // A copy, because the cubit's state is replaced below while the id is still needed.
    const Roadmap first = *cubit->state().roadmap;
    ASSERT_EQ(first.steps.size(), 1);
    // The learner finishes the first step elsewhere; the level grows by one step, and one
    // more is asked for ahead of time.
    (void)cloudCall(roadmaps.updateSatelliteProgress(*first.id, 0, 0, u"completed"_s));
    (void)cloudCall(roadmaps.updateNodeProgress(*first.id, 0, u"completed"_s));
    // The two updates went through the repository, past the cubit, so it has to load again to
    // learn of them. The second step may arrive after that load has returned, hence the wait.
    ASSERT_TRUE(runTask(cubit->loadAndRefresh(u"A2"_s, u"es"_s)).ok());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cubit->state().roadmap->steps.size() == 2; }, 10'000));
    ASSERT_TRUE(waitForRoadmap());
    ASSERT_TRUE(runTask(cubit->fetchMoreSteps(true)).ok());
    ASSERT_EQ(cubit->state().roadmap->steps.size(), 3) << cubit->state().toString().toStdString();
    QCoreApplication::processEvents();

    // Growing the roadmap must update the open page rather than put a new one in its place.
    ASSERT_EQ(page(), shown);
    RoadmapTimeline *timeline = shown->timeline();
    ASSERT_NE(timeline, nullptr);
    timeline->column()->verticalScrollBar()->setValue(0);
    QList<StepDisplayState> states;
    // Each step is brought into view before its card is asked for, as a column that builds its
    // items lazily may hold no card for a step out of sight. A duration of zero leaves no
    // animation to wait for.
    for (int i = 0; i < 3; ++i) {
        timeline->scrollToStep(i, 0ms);
        StepCard *card = timeline->cardOf(i);
        ASSERT_NE(card, nullptr) << i;
        states.append(card->model().state);
    }
    using D = StepDisplayState;
    EXPECT_EQ(states, (QList{D::completed, D::current, D::locked}));
    EXPECT_NE(timeline->cardOf(0)->findChild<QWidget *>(u"reviewButton"_s), nullptr);
    EXPECT_NE(timeline->cardOf(1)->findChild<QWidget *>(u"continueButton"_s), nullptr);
    StepCard *locked = timeline->cardOf(2);
    // The lock is a picture, so it is found by its accessible name.
    EXPECT_TRUE(labelTexts(locked).contains(QString::fromUtf16(kLockEmoji)));
    EXPECT_EQ(locked->findChild<QWidget *>(u"continueButton"_s), nullptr);
    EXPECT_EQ(locked->findChild<QWidget *>(u"reviewButton"_s), nullptr);
    // Drawn faded in place: an offscreen effect would draw the card again on every scroll.
    EXPECT_EQ(locked->graphicsEffect(), nullptr);
    EXPECT_DOUBLE_EQ(fadeOf(locked), 0.7);
    QLabel *title = locked->findChild<QLabel *>(u"stepTitle"_s);
    ASSERT_NE(title, nullptr);
    // The text colour carries the same fade as the card. The tolerance allows for rounding: an
    // alpha kept in eight bits would read back as 179/255, about 0.702.
    EXPECT_NEAR(title->palette().color(QPalette::WindowText).alphaF(), 0.7, 0.01);
    EXPECT_FALSE(locked->isTappable());
    EXPECT_TRUE(timeline->cardOf(0)->isTappable()) << "a completed step can be reviewed";

    // The header is item 0 of the column, so the view returns to the top before it is read. Its
    // count must include both added steps.
    timeline->column()->verticalScrollBar()->setValue(0);
    QWidget *header = timeline->column()->builtItem(0);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(labelTexts(header).contains(u"Learning Español"_s));
    EXPECT_TRUE(labelTexts(header).contains(u"3 steps"_s));
}

// At 1400 pixels the page shows the overview in place of the timeline that the default width
// gives. Six completed steps of twelve leave room to move the focus both ways from step 7.
TEST_F(RoadmapPageTest, ArrowKeysMoveTheFocusOfTheWideOverview) {
    storeInCloud(twelveSteps(6));
    RoadmapPage *shown = open(QSize(1400, 900));
    ASSERT_TRUE(waitForRoadmap());
    RoadmapOverview *overview = shown->overview();
    ASSERT_NE(overview, nullptr);
    // Keys reach the overview only once it has the focus, which may come after the roadmap is
    // shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overview->hasFocus(); }, 2000));
    // The label is looked up on each call, so a rebuilt overview leaves no stale pointer. A
    // missing label gives an empty text, which fails the comparison instead of crashing.
    const auto focusedLabel = [&] {
        QLabel *label = overview->findChild<QLabel *>(u"focusedLabel"_s);
        return label ? label->text() : QString();
    };
    const auto position = [&] {
        QLabel *label = overview->findChild<QLabel *>(u"timelinePosition"_s);
        return label ? label->text() : QString();
    };
    const auto currentPill = [&] {
        return overview->findChild<QAbstractButton *>(u"currentPill"_s);
    };
    // Indexes count from 0 and labels from 1: six completed steps put the current one at index 6,
    // shown as 7. The pill leads back to that step, so it is disabled while the focus is there.
    EXPECT_EQ(focusedLabel(), u"CURRENT STEP \u00B7 7 OF 12"_s);
    EXPECT_EQ(position(), u"Step 7 / 12"_s);
    EXPECT_FALSE(currentPill()->isEnabled());
    // Six steps are completed, but the row that stands for collapsed ones speaks for three.
    const QStringList collapse = labelTexts(overview->findChild<QWidget *>(u"collapseRow"_s));
    EXPECT_TRUE(collapse.contains(u"3 earlier steps completed"_s));

    // One step to the right is index 7, labelled 8. It lies past the current step, so it is a
    // preview and names step 7 as the one to complete.
    QTest::keyClick(overview, Qt::Key_Right);
    EXPECT_EQ(shown->focusedStepIndex(), 7);
    EXPECT_EQ(focusedLabel(), u"PREVIEW \u00B7 8 OF 12"_s);
    EXPECT_TRUE(labelTexts(overview->findChild<QWidget *>(u"lockedNotice"_s))
                    .contains(u"Complete step 7 to unlock"_s));
    ASSERT_TRUE(currentPill()->isEnabled());
    QTest::mouseClick(currentPill(), Qt::LeftButton);
    // No value means that no step was picked and the overview follows the current one; it is not
    // the same as index 6 being picked.
    EXPECT_EQ(shown->focusedStepIndex(), std::nullopt);
    EXPECT_EQ(focusedLabel(), u"CURRENT STEP \u00B7 7 OF 12"_s);

    ASSERT_TRUE(overview->hasFocus()) << "a click on the pill leaves the keys with the overview";
    // Six presses lead from index 6 to 0, and the two left over must change nothing.
    for (int i = 0; i < 8; ++i) QTest::keyClick(overview, Qt::Key_Left);
    EXPECT_EQ(shown->focusedStepIndex(), 0) << "the first step holds the focus";
    EXPECT_EQ(focusedLabel(), u"COMPLETED \u00B7 1 OF 12"_s);
    // Eleven presses lead from index 0 to 11; the last three test the other end.
    for (int i = 0; i < 14; ++i) QTest::keyClick(overview, Qt::Key_Right);
    EXPECT_EQ(shown->focusedStepIndex(), 11) << "the last step holds the focus";
}

TEST_F(RoadmapPageTest, TheLifesaverLowersTheLevelAndReturnsToTheRoadmap) {
    // The pending placement must be in the profile before the page opens, as it makes the page
    // show the probe. The signals are stored so that the end of the test can see them removed.
    await(profile.setCefrLevel(u"B2"_s));
    await(profile.markPlacementPending());
    await(preferences.setPlacementSignals(u"[1,2]"_s));
    RoadmapPage *shown = open();
    ASSERT_TRUE(waitForRoadmap());
    ASSERT_EQ(shown->face(), RoadmapPage::Face::probe);
    ASSERT_NE(shown->probeView(), nullptr);
    PlacementLifesaver *lifesaver = shown->lifesaver();
    ASSERT_NE(lifesaver, nullptr);
    ASSERT_TRUE(lifesaver->isVisible());

    // Choosing and then dismissing the sheet changes nothing.
    QTest::mouseClick(lifesaver, Qt::LeftButton);
    ASSERT_EQ(AlertDialog::openOn(host.get()).size(), 1);
    AlertDialog *dialog = AlertDialog::openOn(host.get()).first();
    QTest::mouseClick(dialog->button(u"choose"_s), Qt::LeftButton);
    // Still one dialog: the sheet has taken the place of the first dialog instead of lying on top
    // of it.
    ASSERT_EQ(AlertDialog::openOn(host.get()).size(), 1);
    AlertDialog *sheet = AlertDialog::openOn(host.get()).first();
    ASSERT_NE(sheet->findChild<QWidget *>(u"bandSheet"_s), nullptr);
    QStringList bands;
    for (auto *button : sheet->findChildren<QAbstractButton *>())
        bands.append(button->objectName());
    // Comparing the whole list also proves that the sheet has no further button, so no band above
    // the learner's B2 is on offer.
    EXPECT_EQ(bands, (QStringList{u"bandA1"_s, u"bandA2"_s, u"bandB1"_s, u"bandB2"_s}));
    // A click near the corner lands beside the sheet's content and dismisses it. Level and pending
    // flag must both survive, since no band was chosen.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(profile.state().cefrLevel, u"B2"_s);
    EXPECT_TRUE(profile.state().placementPending);

    QTest::mouseClick(lifesaver, Qt::LeftButton);
    ASSERT_EQ(AlertDialog::openOn(host.get()).size(), 1);
    dialog = AlertDialog::openOn(host.get()).first();
    // The offer is one band below the present level, so B2 gives B1.
    VamuButton *easier = dialog->button(u"easier"_s);
    EXPECT_EQ(easier->text(), u"Switch to B1"_s);
    QTest::mouseClick(easier, Qt::LeftButton);
    // The click only starts the change; the cleared flag tells that the profile has taken it over.
    // Level, signals and route are read after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !profile.state().placementPending; }, 5000));
    EXPECT_EQ(profile.state().cefrLevel, u"B1"_s);
    EXPECT_FALSE(await(preferences.getPlacementSignals()).has_value());
    EXPECT_EQ(AppLocation::text(router->location()), u"/roadmap"_s);
    // The page is asked for again on each try. The route was checked just before, because the
    // lambda needs a roadmap page to be there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page()->face() == RoadmapPage::Face::roadmap; }, 5000))
        << "no probe once the level is set";
    EXPECT_EQ(page()->lifesaver(), nullptr);
}

// The bottom bar's offline button opens the downloads panel, whose download tile saves the
// roadmap the page shows.
TEST_F(RoadmapPageTest, TheOfflineButtonOpensThePanelThatSavesTheShownRoadmap) {
    // Device and cubit live on the test's stack, while the host would last until the fixture's
    // destructor. Locals are destroyed in reverse order, so the guard declared after them closes
    // the window first.
    OfflineDevice device{u"learner-1"_s};
    OfflineCubit offline{device.service, device.connectivity};
    // Published before open(), so that the page can find it when it is built.
    registry.publishValue<OfflineCubit>(&offline);
    // The page and its panel go before the holder they show.
    const auto pageFirst = qScopeGuard([this] { host.reset(); });
    RoadmapPage *shown = open();
    ASSERT_TRUE(waitForRoadmap()) << cubit->state().toString().toStdString();
    auto *button = shown->findChild<QAbstractButton *>(u"offlineButton"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->accessibleName().isEmpty());
    QTest::mouseClick(button, Qt::LeftButton);
    const QList<WindowOverlay *> overlays = WindowOverlay::openOn(shown);
    ASSERT_EQ(overlays.size(), 1);
    auto *panel = overlays.first()->findChild<OfflineContentPanel *>();
    ASSERT_NE(panel, nullptr);
    // Opening the panel starts a load, and the tile is checked and clicked only when that is over.
    ASSERT_TRUE(waitUntil([&] { return !offline.state().isLoading; }));
    ASSERT_TRUE(panel->downloadTile()->isEnabled());
    panel->downloadTile()->click();
    // The list of cached items must be filled as well: right after the click both flags could
    // still be false, and the wait would end before the download had begun.
    ASSERT_TRUE(waitUntil([&] {
        return !offline.state().isDownloading && !offline.state().isLoading &&
               !offline.state().cachedItems.isEmpty();
    }));
    // The expected id is worked out from the first step of the shown roadmap at index 0, which
    // ties the saved item to what the page displays.
    const Roadmap &roadmap = *cubit->state().roadmap;
    EXPECT_EQ(offline.state().cachedItems.first().contentId,
              OfflineContentService::contentIdOf(roadmap.steps.first(), 0));
    EXPECT_EQ(panel->rows().size(), 1);
}

// An empty target language makes the profile unfinished, and initialize() reads it in again. What
// open() returns is ignored, as the redirect may already have left the roadmap page.
TEST_F(RoadmapPageTest, AnUnfinishedProfileIsSentToAddALanguage) {
    await(preferences.setTargetLanguage(QString()));
    await(profile.initialize());
    open();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return AppLocation::text(router->location()) == u"/add-language"; }, 5000));
    // The redirect has to come before the page asks the cloud for a roadmap.
    EXPECT_EQ(cloud.count(u"GetRoadmap"), 0);
}

// While the profile still loads the router lets "/roadmap" open; the page finds no finished
// profile there and moves on, and its message must outlive it on the page it moves to.
TEST_F(RoadmapPageTest, AProfileStillLoadingWhenThePageOpensIsToldOnTheAddLanguagePage) {
    await(preferences.setTargetLanguage(QString()));
    await(profile.initialize());
    // The next load waits on the cloud's roadmaps, with no finished profile to show meanwhile.
    TestGate cloudRoadmaps;
    // This is the repository that the profile's load uses. The plain name `roadmaps` would mean
    // the fixture's own repository, which has no gate.
    FrameFixture::roadmaps.gate = &cloudRoadmaps;
    // The count is taken before the load starts, so a higher one proves that the load has reached
    // the gate.
    const qsizetype listed = FrameFixture::roadmaps.listedFor.size();
    // Started without waiting for its end: it cannot finish while the gate is shut, so an await
    // here would block the test.
    const StartedTask<void> reload = startTask(profile.initialize());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return FrameFixture::roadmaps.listedFor.size() > listed; }, 5000));
    ASSERT_TRUE(profile.state().isLoading);

    open();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return AppLocation::text(router->location()) == u"/add-language"; }, 5000));
    // With the page gone, the message can only be found on the host, which outlives the pages it
    // shows.
    ASSERT_EQ(page(), nullptr) << "the roadmap page is gone";
    SnackBarHost *snacks = SnackBarHost::of(host.get());
    ASSERT_NE(snacks, nullptr);
    EXPECT_EQ(snacks->currentText(), u"Please complete your profile settings first."_s);
    EXPECT_EQ(cloud.count(u"GetRoadmap"), 0);

    // The held load has to finish while the gate still exists. The pointer is then cleared,
    // because the gate is a local and the repository lives longer.
    cloudRoadmaps.open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return reload.finished(); }, 5000));
    FrameFixture::roadmaps.gate = nullptr;
}

}  // namespace

namespace {

// Adds the way from the current step to its lesson, shared by the tests below.
class RoadmapStartTest : public RoadmapPageFixture {
protected:
    // Taps the current step's card; true once the step's lesson is the routed location.
    bool tapCurrentStepIntoItsLesson() {
        // False at once without a card. Otherwise the lesson has ten seconds to be prepared and
        // routed to; the click alone opens nothing yet.
        StepCard *card = currentCard();
        if (!card) return false;
        QTest::mouseClick(card, Qt::LeftButton);
        return QTest::qWaitFor(
            [&] { return AppLocation::path(router->location()).startsWith(u"/conversation/"); },
            10'000);
    }
    // Null when another page is on screen or the page has no timeline. The index comes from the
    // timeline's own model, and the step is scrolled into view so that its card is built.
    StepCard *currentCard() {
        RoadmapPage *shown = page();
        if (!shown || !shown->timeline()) return nullptr;
        const int current = shown->timeline()->model().currentIndex;
        shown->timeline()->scrollToStep(current, 0ms);
        return shown->timeline()->cardOf(current);
    }
};

TEST_F(RoadmapStartTest, TappingTheCurrentStepCoversThePageAndOpensTheLesson) {
    // The job is ready only after three polls, which keeps the overlay up long enough to be looked
    // at.
    hook(u"roadmapJobs"_s, {{u"pollsUntilReady"_s, 3}});
    RoadmapPage *shown = open();
    ASSERT_TRUE(waitForRoadmap());
    const QString roadmapId = cubit->state().roadmap->id.value_or(QString());
    StepCard *card = currentCard();
    ASSERT_NE(card, nullptr);

    QTest::mouseClick(card, Qt::LeftButton);
    // Checked with no wait in between: the cover must be there when the click returns, so that a
    // second tap cannot reach the card.
    ASSERT_NE(shown->overlay(), nullptr) << "the page is covered while the lesson is prepared";
    EXPECT_EQ(shown->overlay()->message(), u"Preparing your lesson\u2026"_s);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return AppLocation::path(router->location()).startsWith(u"/conversation/"); },
        10'000));
    // For a roadmap "r1" this is "/conversation/scenario-r1-0?roadmapId=r1&stepIndex=0". The
    // lesson gets its roadmap and step from the query, as the arguments read back below confirm.
    const QString expected = u"/conversation/scenario-"_s + roadmapId + u"-0?roadmapId="_s +
                             roadmapId + u"&stepIndex=0"_s;
    EXPECT_EQ(AppLocation::text(router->location()), expected);
    const ConversationArgs args = ConversationArgs::from(*router->top().match);
    EXPECT_EQ(args.roadmapId, roadmapId);
    EXPECT_EQ(args.stepIndex, 0);
    // The roadmap page is still alive beneath the lesson, so the old pointer can be used, and its
    // cover is gone.
    EXPECT_EQ(shown->overlay(), nullptr);
    EXPECT_FALSE(cubit->state().generatedScenarioId.has_value()) << "acknowledged once";

    // The lesson closes unfinished: the roadmap is loaded again.
    cloud.clearSent();
    // A pop without a result means an unfinished lesson. The record was emptied just before, so a
    // GetRoadmap counted now belongs to the return.
    router->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloud.count(u"GetRoadmap") > 0; }, 5000));
}

TEST_F(RoadmapStartTest, ALessonThatLeavesForAnotherPageReloadsNothing) {
    hook(u"roadmapJobs"_s, {{u"pollsUntilReady"_s, 1}});
    // A guarded pointer, because this test waits for the page to be deleted and a plain one would
    // dangle.
    QPointer<RoadmapPage> shown = open();
    ASSERT_TRUE(waitForRoadmap());
    ASSERT_TRUE(tapCurrentStepIntoItsLesson());

    // The lesson replaces the whole stack: the roadmap page goes and nobody shows a roadmap.
    ASSERT_TRUE(waitUntil([&] { return fast.sleeping() == 0 && cloud.inFlight() == 0; }));
    // Emptied only when no poll sleeps and no request is under way, so that nothing begun earlier
    // can be counted below.
    cloud.clearSent();
    router->go(locationOf(RoutePaths::kDashboard));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, 5000));
    // A count of zero means something only at rest: a reload begun by the vanished page would by
    // now have been sent and counted.
    ASSERT_TRUE(waitUntil([&] { return fast.sleeping() == 0 && cloud.inFlight() == 0; }));
    EXPECT_EQ(cloud.count(u"GetRoadmap"), 0);
}

TEST_F(RoadmapStartTest, TabReachesThePlayButtonAndTheOpenSatelliteRowsAndEnterStartsTheStep) {
    // With 1000 polls to go the job does not finish during the test, so the overlay found at the
    // end cannot have come and gone unseen.
    hook(u"roadmapJobs"_s, {{u"pollsUntilReady"_s, 1000}});
    RoadmapPage *shown = open();
    ASSERT_TRUE(waitForRoadmap());
    StepCard *card = currentCard();
    ASSERT_NE(card, nullptr);
    auto *play = card->findChild<QAbstractButton *>(u"continueButton"_s);
    ASSERT_NE(play, nullptr);
    // If card and button both took the focus, Tab would stop twice for the same action.
    EXPECT_EQ(card->focusPolicy(), Qt::NoFocus) << "the play button stands for the card";
    const QList<SatelliteRow *> rows = card->findChildren<SatelliteRow *>();
    ASSERT_FALSE(rows.isEmpty());
    // The expected path of the Tab key: the play button first, then the rows that can be tapped,
    // in the order they are found.
    QList<QWidget *> stops{play};
    for (SatelliteRow *row : rows) {
        EXPECT_FALSE(row->accessibleName().isEmpty());
        if (row->isTappable())
            stops.append(row);
        else
            EXPECT_EQ(row->focusPolicy(), Qt::NoFocus) << "a locked row is no stop";
    }
    EXPECT_FALSE(play->accessibleName().isEmpty());
    play->setFocus(Qt::TabFocusReason);
    // Starts at 1, since the play button already holds the focus. Each press goes to whichever
    // widget has it, so the walk follows the real chain; the ring must sit on that same widget.
    for (qsizetype i = 1; i < stops.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), stops[i]) << "stop " << i;
        QWidget *ring = KeyboardAccess::visibleRing();
        EXPECT_TRUE(ring && ring->parentWidget() == stops[i]) << "stop " << i;
    }

    play->setFocus(Qt::TabFocusReason);
    // The focus is back on the play button, so Return acts there and not on the last row.
    QTest::keyClick(play, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown->overlay() != nullptr; }, 2000))
        << "Enter starts the step as a click does";
}

// The texts the roadmap shows of the given keys, in the table of one language.
QStringList roadmapTexts(const AppLocalizations &table, int steps) {
    // The first text depends on the count, so callers pass the number of steps on display.
    return {table.translate("roadmap.steps_count", {{u"count"_s, QString::number(steps)}}),
            table.translate("roadmap.continue"), table.translate("roadmap.review")};
}

// Every text a widget shows: labels, buttons and what pictures announce.
QStringList shownTexts(const QWidget *widget) {
    QStringList texts = labelTexts(widget);
    for (const QAbstractButton *button : widget->findChildren<QAbstractButton *>())
        texts.append(button->text());
    return texts;
}

// Changes the language while a lesson lies over the roadmap. Both pages must survive, because the
// roadmap page is the one waiting for the lesson's result.
TEST_F(RoadmapStartTest, ALanguageChangeKeepsThePagesAndTheLessonStillMarksItsStep) {
    RoadmapPage *shown = open();
    ASSERT_TRUE(waitForRoadmap());
    ASSERT_TRUE(tapCurrentStepIntoItsLesson());
    const int steps = static_cast<int>(cubit->state().roadmap->steps.size());
    const auto english = AppLocalizations::forLocale(QLocale(u"en"_s));
    const auto arabic = AppLocalizations::forLocale(QLocale(u"ar_SA"_s));
    ASSERT_TRUE(english && arabic);
    // One match is enough, as which button shows depends on the step's state. Negated, the check
    // is strict: not one of the texts may be left.
    const auto showsAny = [&](const QStringList &texts) {
        const QStringList now = shownTexts(shown);
        return std::any_of(texts.begin(), texts.end(),
                           [&](const QString &text) { return now.contains(text); });
    };
    ASSERT_TRUE(showsAny(roadmapTexts(*english, steps)));
    // Guarded pointers turn null if the language change deletes a page, which is what the
    // assertions after it look for.
    QPointer<RoadmapPage> roadmapPage = shown;
    QPointer<QWidget> lessonPage = host->currentScreen();

    InterfaceLocale::apply(QLocale(u"ar_SA"_s));
    // Language and layout direction hold for the whole process. The guard restores them even when
    // a failed assertion leaves the test early.
    const auto leftToRight = qScopeGuard([] {
        InterfaceLocale::apply(QLocale(u"en"_s));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    });
    QCoreApplication::processEvents();
    ASSERT_FALSE(roadmapPage.isNull()) << "the page under the lesson stays";
    ASSERT_FALSE(lessonPage.isNull()) << "the lesson stays";
    EXPECT_EQ(host->currentScreen(), lessonPage.data());
    // Two pages, the roadmap and the lesson over it: none was added or dropped by the change.
    EXPECT_EQ(host->pageCount(), 2);
    EXPECT_EQ(roadmapPage->layoutDirection(), Qt::RightToLeft);

    // The lesson ends finished: the roadmap that waited for it marks the step at once.
    router->pop(true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cubit->state().roadmap->steps.first().status == u"completed"_s; }, 5000));
    // The very page from before the change is current again, and its texts have to turn Arabic
    // without being reopened.
    EXPECT_EQ(page(), roadmapPage.data());
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsAny(roadmapTexts(*arabic, steps)); }, 5000));
    EXPECT_FALSE(showsAny(roadmapTexts(*english, steps)))
        << shownTexts(shown).join(u" | "_s).toStdString();
}

TEST_F(RoadmapStartTest, AFailedStartShowsItsErrorAsPlainText) {
    // The error holds a tag and an ampersand, so that both reading it as markup and escaping it
    // would show.
    cloud.answerErrors(u"EnsureRoadmapNodeContent"_s, {u"<b>Quota</b> & more"_s});
    RoadmapPage *shown = open();
    ASSERT_TRUE(waitForRoadmap());
    StepCard *card = currentCard();
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    const SnackBarHost *snacks = SnackBarHost::of(shown);
    ASSERT_NE(snacks, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snacks->isShowing(); }, 10'000));
    const QString text = snacks->currentText();
    EXPECT_TRUE(text.startsWith(u"Something went wrong\n"_s)) << text.toStdString();
    // The line break must be a real newline and the ampersand must stay as it is; "<br>" or
    // "&amp;" would appear literally in a plain text label.
    EXPECT_FALSE(text.contains(u"<br>"_s) || text.contains(u"&amp;"_s)) << text.toStdString();
    const auto *label = snacks->currentBar()->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    // By default a QLabel guesses the format and could take "<b>" for rich text, so the format has
    // to be set explicitly.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(RoadmapStartTest, CancelStopsThePollAndOpensNothing) {
    // The job stays unready for 1000 polls, so only the cancel button can end the polling within
    // this test.
    hook(u"roadmapJobs"_s, {{u"pollsUntilReady"_s, 1000}});
    RoadmapPage *shown = open();
    ASSERT_TRUE(waitForRoadmap());
    StepCard *card = currentCard();
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_NE(shown->overlay(), nullptr);
    // Two requests show that the poll is really repeating before it is cancelled.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return cloud.count(u"GetContentGenerationJob") >= 2; }, 5000));

    QTest::mouseClick(shown->overlay()->cancelButton(), Qt::LeftButton);
    // State and overlay are read right after the click: cancelling takes effect at once and does
    // not wait for the poll to wake.
    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_EQ(shown->overlay(), nullptr);
    const qsizetype polls = cloud.count(u"GetContentGenerationJob");
    // A poll that went on would always be asleep or asking; a stopped one wakes and ends.
    ASSERT_TRUE(waitUntil([&] { return fast.sleeping() == 0 && cloud.inFlight() == 0; }));
    // One more request is allowed, since a poll may have been on its way past the check when the
    // click came. With 4 counted at the click, 5 passes and 6 fails.
    EXPECT_LE(cloud.count(u"GetContentGenerationJob"), polls + 1) << "the poll has stopped";
    EXPECT_EQ(AppLocation::text(router->location()), u"/roadmap"_s);
}

}  // namespace
