// The dashboard in a window against the stand-in: its layouts by width and what the keyboard
// reaches in each, the next step into a lesson and back, a level rise's pop-up, the one-time
// tour and the advice about the learner's other accounts.
#include "dashboard/ui/dashboard_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QUrlQuery>

#include "account/account_advisor_service.h"
#include "dashboard/ui/dashboard_pictures.h"
#include "data/account/amplify_account_repository.h"
#include "frame/coach/coach_marks.h"
#include "frame/coach/stored_coach_marks.h"
#include "localcloud/cloud_store.h"
#include "localcloud/local_cloud.h"
#include "roadmap/ui/roadmap_page_fixture.h"
#include "ui/alert_dialog.h"
#include "ui/flag_icon.h"
#include "ui/style/theme.h"
#include "ui/stylish_spinner.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
using DashboardRules::WidthClass;

namespace {

// Progress that the test hands out by value, as the service broadcasts it.
class HandedProgress final : public ILearningProgressService {
public:
    // Loading and recording finish at once and change nothing, so progress moves in these tests
    // just when hand() is called.
    QCoro::Task<> loadProgress(QString) override { co_return; }
    // Answers with a default value whatever was handed out. The handed value is read through
    // currentProgress() or heard through the signal.
    QCoro::Task<LearningProgress> getProgress(QString) override { co_return LearningProgress{}; }
    QCoro::Task<> recordActivity(QString, QJsonObject) override { co_return; }
    // Stays empty until the first hand(), so a test that hands out nothing shows the page of a
    // learner without known progress.
    std::optional<LearningProgress> currentProgress() const override { return _current; }
    // The value is stored before the signal goes out, so a listener that calls currentProgress()
    // from its slot already sees the new one. Equal values are sent again too, which the level
    // test uses to show that a repeat raises nothing.
    void hand(const LearningProgress &progress) {
        _current = progress;
        Q_EMIT progressChanged(progress);
    }

private:
    std::optional<LearningProgress> _current;
};

// Adds the dashboard to the roadmap fixture, which brings the router, the registry, the local
// cloud, the storage and the roadmap cubit. The progress service is replaced by one the tests
// steer by hand, so streaks and levels do not depend on the cloud.
class DashboardPageTest : public RoadmapPageFixture {
protected:
    // Both services have to be in the registry before openDashboard() runs, because the host
    // passes that registry on to the screens through its RouteContext. The members are built
    // before this body runs, so the address of handed is valid although it is declared further
    // down.
    DashboardPageTest() {
        registry.publishValue<ILearningProgressService>(&handed);
        registry.publishValue<UserContextService>(userContext.get());
    }

    // Builds a fresh host, shows it at the given size and then goes to the dashboard, so the page
    // is created at its final width. One round of events is enough for the page but not for its
    // cards, so callers still wait for a card or for waitForRest(). The result is null if another
    // screen is on top.
    DashboardPage *openDashboard(QSize size) {
        // The new host is built before the assignment destroys an old one. Tests that open several
        // pages therefore call host.reset() first, so that two hosts do not share the router for a
        // moment.
        host =
            std::make_unique<NavigationHost>(*router, factories, RouteContext{registry, *router});
        host->resize(size);
        host->show();
        router->go(locationOf(RoutePaths::kDashboard));
        QCoreApplication::processEvents();
        return dashboard();
    }
    // Looks at the current screen on each call. It gives null after host.reset() and while another
    // page, such as a lesson, is on top, which lets a test wait for the return to the dashboard.
    [[nodiscard]] DashboardPage *dashboard() const {
        return host ? qobject_cast<DashboardPage *>(host->currentScreen()) : nullptr;
    }
    // Searches the whole page by object name. Null means that there is no dashboard, no such
    // child, or a child of another type than T, so a test can check with one call that a card is
    // absent in a layout.
    template <typename T = QWidget>
    T *named(const QString &name) const {
        return dashboard() ? dashboard()->findChild<T *>(name) : nullptr;
    }
    // A missing label reads as an empty string, so a comparison fails with a message instead of
    // crashing on a null pointer.
    QString text(const QString &name) const {
        const QLabel *label = named<QLabel>(name);
        return label ? label->text() : QString();
    }
    HandedProgress handed;

    // The learner's own e-mail account and, in the stand-in's pool, a Google account of the
    // same person made through the pool's sign-in page.
    void addAdasTwoAccounts() {
        const QString email = u"ada@example.com"_s;
        // The first account is written straight into the pool's table. Its sub is "learner-1", the
        // identity that the advice test later expects to find stored after the dismissal.
        lc.cloud()
            .store()
            .database()
            .prepare(
                "INSERT INTO pool_users (sub, username, email, provider, confirmed, attributes,"
                " groups_json, created_at) VALUES (?, ?, ?, 'Email', 1, '{}', '[]', 0)")
            .bind(1, u"learner-1"_s)
            .bind(2, email)
            .bind(3, email)
            .run();
        // The second account comes from the sign-in form with the same e-mail address but Google
        // as its provider, so the two accounts can be matched by address.
        QUrlQuery form;
        form.addQueryItem(u"client_id"_s, lc.cloud().userPoolClientId());
        form.addQueryItem(u"response_type"_s, u"code"_s);
        form.addQueryItem(u"redirect_uri"_s, u"http://127.0.0.1:9/callback"_s);
        form.addQueryItem(u"identity_provider"_s, u"Google"_s);
        form.addQueryItem(u"state"_s, u"s1"_s);
        form.addQueryItem(u"code_challenge"_s, u"challenge"_s);
        form.addQueryItem(u"code_challenge_method"_s, u"S256"_s);
        form.addQueryItem(u"email"_s, email);
        form.addQueryItem(u"action"_s, u"allow"_s);
        // The body is fully percent-encoded and so plain ASCII, which is why toLatin1() loses
        // nothing. The redirect itself is the answer that counts, and its target needs no
        // listener.
        const RawHttpAnswer signedIn =
            lc.post(u"/oauth2/authorize"_s, form.toString(QUrl::FullyEncoded).toLatin1(),
                    {{"Content-Type", "application/x-www-form-urlencoded"}});
        // An EXPECT in a helper does not end the calling test. If the sign-in fails, the reply's
        // body is printed here and the wait for the advice fails later as a consequence.
        EXPECT_EQ(signedIn.status, 302) << signedIn.body.toStdString();
    }

    // Goes through the dialogs open on the host and compares object names, so another dialog over
    // the page is not mistaken for the wanted one. Null stands for a closed dialog as well as for
    // a missing host.
    [[nodiscard]] AlertDialog *openDialog(const QString &name) const {
        if (!host) return nullptr;
        for (AlertDialog *dialog : AlertDialog::openOn(host.get()))
            if (dialog->objectName() == name) return dialog;
        return nullptr;
    }

    // Every control that Tab reaches from the page's first one, once round.
    QSet<QString> tabRound() {
        // The focus chain is a ring that also holds labels, frames and hidden widgets. The search
        // walks from the page to the first widget that Tab would stop at, and ends at the page
        // itself if there is none.
        QWidget *start = dashboard()->nextInFocusChain();
        // Mirrors the conditions under which Qt gives a widget the focus on Tab: the policy
        // includes TabFocus and the widget is visible and enabled. A disabled card is therefore
        // left out of the round.
        const auto takesTab = [](const QWidget *w) {
            return (w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisible() && w->isEnabled();
        };
        while (start != dashboard() && !takesTab(start)) start = start->nextInFocusChain();
        start->setFocus(Qt::TabFocusReason);
        QSet<QString> reached;
        QWidget *first = QApplication::focusWidget();
        // The limit of 80 presses ends the round if the focus gets caught in a part of the page
        // and does not come back to the first control. Losing the focus altogether ends it too.
        for (int i = 0; i < 80 && QApplication::focusWidget(); ++i) {
            reached.insert(QApplication::focusWidget()->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Compared after the key press. Before it, the focus is still on the first control in
            // the first pass and the loop would end with one name.
            if (QApplication::focusWidget() == first) break;
        }
        return reached;
    }

    // Waits up to ten seconds until the roadmap is there and is not being loaded, updated or
    // generated. Tests call it before dropping the host, so that one visit's roadmap work does not
    // run on into the next, and before checks that need settled cards. It returns false on a
    // timeout, so callers assert it.
    bool waitForRest() {
        return QTest::qWaitFor(
            [&] {
                const RoadmapState &state = cubit->state();
                return state.roadmap && !state.isLoading && !state.isUpdating &&
                       !state.isGenerating;
            },
            10'000);
    }
};

TEST_F(DashboardPageTest, AFreshLearnerGetsEachWidthsLayout) {
    // One width for each class, with the cards that tell the layouts apart. The narrow one, 599,
    // lies one pixel below the 600 at which the tutor card's test changes its expected sizes.
    const struct {
        int width;
        WidthClass expected;
        bool bottomBar, wordOfTheDay, goalCard, pathOverview;
        // The framed panel: none on narrow windows, filled below the wide frame.
        std::optional<bool> panelFilled;
    } cases[] = {{599, WidthClass::mobile, true, false, true, false, std::nullopt},
                 {900, WidthClass::tablet, false, false, false, true, true},
                 {1280, WidthClass::desktop, false, true, false, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        DashboardPage *page = openDashboard({c.width, 900});
        ASSERT_NE(page, nullptr);
        // The page exists before its cards do, so the welcome card is waited for. The other cards
        // are then looked up without a further wait and have to appear together with it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return named(u"welcomeCard"_s) != nullptr; }, 5000));
        EXPECT_EQ(page->widthClass(), c.expected);
        EXPECT_EQ(named(u"dashboardBottomNav"_s) != nullptr, c.bottomBar);
        EXPECT_EQ(named(u"wordOfTheDayCard"_s) != nullptr, c.wordOfTheDay);
        EXPECT_EQ(named(u"goalProgressCard"_s) != nullptr, c.goalCard);
        EXPECT_EQ(named(u"learningPathCard"_s) != nullptr, c.pathOverview);
        // Three outcomes are told apart: no panel gives nullopt, a panel gives its "filled"
        // property. At 1280 the panel is there but not filled, which must not pass for a page
        // without one, as at 599.
        const QWidget *panel = named(u"dashboardPanel"_s);
        EXPECT_EQ(panel ? std::optional(panel->property("filled").toBool()) : std::nullopt,
                  c.panelFilled);
        if (c.expected == WidthClass::mobile) {
            // No streak yet: the streak tile keeps its bar at the sliver.
            const QWidget *streakBar = named(u"streakBar"_s);
            ASSERT_NE(streakBar, nullptr);
            EXPECT_TRUE(streakBar->isVisible());
            EXPECT_TRUE(text(u"statTile1"_s).endsWith(u"\U0001F525 0"_s))
                << text(u"statTile1"_s).toStdString();
        } else {
            // The pill carries the learned language's flag beside its name.
            const QWidget *pill = named(u"languagePill"_s);
            ASSERT_NE(pill, nullptr);
            const auto *flag = pill->findChild<FlagIcon *>();
            ASSERT_NE(flag, nullptr);
            // The code is compared with the state of the page's own cubit. The check for an empty
            // code below keeps two empty strings from passing as a match.
            EXPECT_EQ(flag->code(), dashboard()->cubit().state().targetLanguage);
            EXPECT_FALSE(flag->code().isEmpty());
        }
        for (const QString &card :
             {u"roadmapCard"_s, u"aiTutorCard"_s, u"badgesCard"_s, u"quotaCard"_s})
            EXPECT_NE(named(card), nullptr) << card.toStdString();
        for (int i = 0; i < 4; ++i) {
            // Looked up as a button and not as a plain widget, so an option that is just a painted
            // frame gives null and fails. StrongFocus covers both Tab and a click.
            auto *option = named<QAbstractButton>(u"learningOption"_s + QString::number(i));
            ASSERT_NE(option, nullptr);
            EXPECT_EQ(option->focusPolicy(), Qt::StrongFocus) << "reachable with Tab";
        }
        // A fresh learner: no badges, nothing learned.
        EXPECT_TRUE(text(u"badgesHeader"_s).endsWith(u"0/6"_s))
            << text(u"badgesHeader"_s).toStdString();
        ASSERT_TRUE(waitForRest());
        host.reset();
    }
}

TEST_F(DashboardPageTest, TheOptionsAndTheTutorShowTheirPicturesInEachLayout) {
    // The order matters: picture i belongs to learningOption i, and the loop below pairs them by
    // index.
    const QString options[] = {u"flashcards_bg.svg"_s, u"hard_words_bg.svg"_s,
                               u"vocabulary_bg.svg"_s, u"practice_drill_bg.svg"_s};
    for (const int width : {599, 1280}) {
        SCOPED_TRACE(width);
        openDashboard({width, 900});
        ASSERT_TRUE(QTest::qWaitFor([&] { return named(u"aiTutorCard"_s) != nullptr; }, 5000));
        for (int i = 0; i < 4; ++i) {
            const QWidget *option = named(u"learningOption"_s + QString::number(i));
            ASSERT_NE(option, nullptr);
            // The path is read from a property of the widget, so the test sees which file was
            // chosen without comparing pixels.
            EXPECT_EQ(option->property("picture").toString(), DashboardPictures::path(options[i]));
        }
        const QWidget *tutor = named(u"aiTutorCard"_s);
        EXPECT_EQ(tutor->property("mascot").toString(),
                  DashboardPictures::path(u"ai-tutor-mascot.svg"));
        EXPECT_EQ(tutor->property("picture").toString(),
                  DashboardPictures::path(u"ai_tutor_bg.svg"));
        // The mascot stands on the card's foot and rises above the surface, which leaves it
        // that room so that the card above stays uncovered.
        EXPECT_EQ(tutor->height(), width < 600 ? 148 : 230);
        const QWidget *start = named(u"startTutorButton"_s);
        ASSERT_NE(start, nullptr);
        // The button's left edge is measured in the tutor card's own coordinates, which requires
        // the card to be one of its ancestors. At 599 it has to lie at 150 or further right, at
        // 1280 at 250 or further right.
        EXPECT_GE(start->mapTo(tutor, QPoint(0, 0)).x(), width < 600 ? 150 : 250)
            << "the texts begin beside the mascot";
        ASSERT_TRUE(waitForRest());
        host.reset();
    }
}

TEST_F(DashboardPageTest, TheNarrowWelcomeCardSpansThePageFromItsTopOverTheThemesArtwork) {
    const struct {
        bool dark;
        QString picture;
    } cases[] = {{false, u"card-welcome-neutral.svg"_s}, {true, u"card-welcome-dark.svg"_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        // The theme is set before the page is built, so the card picks its artwork for that theme
        // from the start and no switch has to be waited for.
        Theme::instance().setDark(c.dark);
        openDashboard({420, 900});
        ASSERT_TRUE(QTest::qWaitFor([&] { return named(u"welcomeCard"_s) != nullptr; }, 5000));
        ASSERT_TRUE(waitForRest());
        // Pending layout requests are handled here, after the roadmap has come to rest. Without
        // this the positions below could be those from before the last cards were placed.
        QCoreApplication::processEvents();
        // Fetched after the waiting, so the card measured is the one that is on the page at rest.
        QWidget *card = named(u"welcomeCard"_s);
        const QWidget *content = named(u"dashboardContent"_s);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(card->property("picture").toString(), DashboardPictures::path(c.picture));
        EXPECT_EQ(card->mapTo(dashboard(), QPoint(0, 0)), QPoint(0, 0)) << "from the top edge";
        EXPECT_EQ(card->width(), content->width()) << "across the whole width";
        const QWidget *below = named(u"roadmapCard"_s);
        ASSERT_NE(below, nullptr);
        const QRect belowBox(below->mapTo(content, QPoint(0, 0)), below->size());
        EXPECT_EQ(belowBox.left(), 12) << "the cards below keep their inset";
        // QRect::right() is the last pixel inside the box, hence the minus one. With a content
        // width of 420 the last column is 419, so the box has to end at 407 and is 396 wide.
        EXPECT_EQ(content->width() - 1 - belowBox.right(), 12);
        // The welcome card starts at the top, so its height is also where it ends. The strict
        // comparison asks for a gap below it.
        EXPECT_GT(belowBox.top(), card->height());

        // Greeting, then the two tiles side by side at one size, then the button.
        QList<QRect> parts;
        for (const QString &name :
             {u"welcomeGreeting"_s, u"dailyGoalTile"_s, u"streakTile"_s, u"nextStepButton"_s}) {
            const QWidget *part = named(name);
            ASSERT_NE(part, nullptr) << name.toStdString();
            // The four parts have to be direct children of the card, so their boxes share one
            // coordinate system and can be compared with each other.
            EXPECT_EQ(part->parentWidget(), card) << name.toStdString();
            parts.append(QRect(part->mapTo(card, QPoint(0, 0)), part->size()));
        }
        const QRect &greeting = parts[0], &goal = parts[1], &streak = parts[2], &next = parts[3];
        // Strict comparisons on inclusive edges: parts that share even one row or column of pixels
        // fail.
        EXPECT_LT(greeting.bottom(), goal.top());
        EXPECT_EQ(goal.top(), streak.top());
        EXPECT_EQ(goal.size(), streak.size());
        EXPECT_LT(goal.right(), streak.left());
        EXPECT_LT(goal.bottom(), next.top());
        EXPECT_TRUE(card->rect().contains(next));

        // Square where it meets the window's top, rounded at its foot.
        QImage face(card->size(), QImage::Format_ARGB32_Premultiplied);
        face.fill(Qt::transparent);
        // The empty flags leave out the window background and the children, so the image holds
        // just what the card paints itself. On the transparent image, whatever the card does not
        // cover keeps an alpha of 0.
        card->render(&face, QPoint(), QRegion(), QWidget::RenderFlags());
        const int w = card->width(), h = card->height();
        EXPECT_EQ(qAlpha(face.pixel(0, 0)), 255);
        EXPECT_EQ(qAlpha(face.pixel(w - 1, 0)), 255);
        // Two pixels in from the side and one up from the last row is still outside the rounded
        // corner. The opaque pixel at the middle of the foot shows that the card does reach down
        // there, so the corners are empty because of the rounding.
        EXPECT_EQ(qAlpha(face.pixel(2, h - 2)), 0);
        EXPECT_EQ(qAlpha(face.pixel(w - 3, h - 2)), 0);
        EXPECT_EQ(qAlpha(face.pixel(w / 2, h - 3)), 255);
        host.reset();
    }
}

TEST_F(DashboardPageTest, TheStreakTileSaysOneDayInTheSingular) {
    // Each number takes its own singular or plural: a current 0 with a longest 1 gives "0 days"
    // and "Best: 1 day". On the wide card the third line depends on the record: 1 of 1 gets the
    // encouragement, 2 of 3 the best streak. The narrow tile has no third line.
    const struct {
        const char *why;
        int width;
        qint64 current, longest;
        QString tile;
    } cases[] = {
        {"narrow, one day", 599, 1, 1, u"Current streak\n\U0001F525 1 day"_s},
        {"narrow, two days", 599, 2, 2, u"Current streak\n\U0001F525 2 days"_s},
        {"wide, one day", 1280, 1, 1, u"Current streak\n1 day\nKeep it up!"_s},
        {"wide, best of one day", 1280, 0, 1, u"Current streak\n0 days\nBest: 1 day"_s},
        {"wide, several days", 1280, 2, 3, u"Current streak\n2 days\nBest: 3 days"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        LearningProgress progress;
        progress.currentStreak = c.current;
        progress.longestStreak = c.longest;
        // Handed out before the page exists, when no page can hear the signal. The page has to
        // take up the stored value when it opens.
        handed.hand(progress);
        openDashboard({c.width, 900});
        ASSERT_TRUE(QTest::qWaitFor([&] { return named(u"statTile1"_s) != nullptr; }, 5000));
        EXPECT_EQ(text(u"statTile1"_s), c.tile);
        ASSERT_TRUE(waitForRest());
        host.reset();
    }
}

TEST(DashboardPictures, AMissingPictureFallsToTheNextOrToNone) {
    const QString missing = DashboardPictures::path(u"no-such-picture.svg");
    const QStringList mascots = DashboardPictures::tutorMascots();
    // The list runs from the preferred picture to its substitute. The cases below take the first
    // while it is readable and the last when a missing path stands before it.
    ASSERT_EQ(mascots.size(), 2);
    EXPECT_EQ(DashboardPictures::firstReadable(mascots), mascots.first());
    EXPECT_EQ(DashboardPictures::firstReadable({missing, mascots.last()}), mascots.last());
    EXPECT_EQ(DashboardPictures::firstReadable({missing}), QString());

    const DashboardPictures::Picture fallback =
        DashboardPictures::cover({missing, mascots.last()}, QSizeF(148, 148), 2.0);
    EXPECT_EQ(fallback.path, mascots.last());
    EXPECT_EQ(fallback.image.size(), QSize(296, 296)) << "drawn at the device pixel ratio";
    EXPECT_GT(qAlpha(fallback.image.pixel(148, 148)), 0) << "the mascot is drawn";
    // A wide card crops the picture instead of leaving bands.
    const DashboardPictures::Picture wide = DashboardPictures::cover(
        {DashboardPictures::path(u"flashcards_bg.svg")}, QSizeF(600, 100), 1.0);
    // Two opposite corners, one pixel in from the edges of the 600 by 100 image. Bands at the
    // sides or at top and bottom would leave at least one of them transparent.
    EXPECT_EQ(qAlpha(wide.image.pixel(1, 1)), 255);
    EXPECT_EQ(qAlpha(wide.image.pixel(598, 98)), 255);
    const DashboardPictures::Picture none =
        DashboardPictures::cover({missing}, QSizeF(100, 100), 1.0);
    // With no readable picture both the image and the path are empty, so a caller can test either
    // one.
    EXPECT_TRUE(none.image.isNull());
    EXPECT_TRUE(none.path.isEmpty());
}

TEST_F(DashboardPageTest, TheNextStepOpensItsLessonAndTheCardIsUsableAfterReturning) {
    hook(u"roadmapJobs"_s, {{u"pollsUntilReady"_s, 1}});
    Roadmap stored;
    // The first step is completed, so the next one to offer is the second, which has index 1.
    stored.steps = {craftedStep(u"At the cafe"_s, u"coffee"_s, u"completed"_s),
                    craftedStep(u"At the market"_s, u"shop"_s, u"pending"_s)};
    // The returned roadmap replaces the local one because its id is needed later, to check which
    // roadmap the lesson was opened from.
    stored = storeInCloud(stored);
    const QString roadmapId = stored.id.value_or(QString());
    LearningProgress advanced;
    advanced.totalXp = 1200;
    advanced.level = 7;
    advanced.currentStreak = 4;
    advanced.longestStreak = 9;
    advanced.todayXp = 30;
    handed.hand(advanced);

    openDashboard({1280, 900});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return text(u"nextStepTitle"_s).endsWith(u"At the market"_s); }, 10'000))
        << text(u"nextStepTitle"_s).toStdString();
    EXPECT_TRUE(text(u"statTile1"_s).contains(u"Best: 9 days"_s));
    auto *next = named<QAbstractButton>(u"nextStepButton"_s);
    ASSERT_NE(next, nullptr);
    // True while the spinner is shown and the play sign is hidden. Both are looked up on each
    // call, so the check also works on the page after the return, and it is false when either is
    // absent.
    const auto preparing = [&] {
        const QWidget *spinner = named(u"nextStepSpinner"_s);
        const QWidget *play = named(u"nextStepPlay"_s);
        return spinner && play && spinner->isVisible() && play->isHidden();
    };
    EXPECT_FALSE(preparing()) << "at rest the button shows its play sign";
    next->setFocus();
    QTest::keyClick(next, Qt::Key_Space);
    // Checked directly after the key press, without a wait. The button has to change at once and
    // not when the cloud answers.
    EXPECT_TRUE(preparing()) << "the spinner turns while the step is prepared";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return AppLocation::path(router->location()).startsWith(u"/conversation/"); },
        10'000));
    const ConversationArgs args = ConversationArgs::from(*router->top().match);
    EXPECT_EQ(args.roadmapId, roadmapId);
    // Steps count from zero, so "At the market" is step 1.
    EXPECT_EQ(args.stepIndex, 1);

    // Back on the dashboard: the start marks are gone and the button takes taps again.
    cloud.clearSent();
    router->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard() != nullptr; }, 5000));
    // The request is waited for before the rest. The state may still be at rest from the first
    // visit, and waitForRest() alone could then succeed before the reload has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloud.count(u"GetRoadmap"_s) > 0; }, 5000));
    ASSERT_TRUE(waitForRest());
    // A step index left over here would mean that the page still takes the step for one being
    // prepared.
    EXPECT_FALSE(cubit->state().loadingStepIndex.has_value());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return text(u"nextStepTitle"_s).endsWith(u"At the market"_s); }, 5000));
    EXPECT_FALSE(preparing());
    const auto *spinner = named<StylishSpinner>(u"nextStepSpinner"_s);
    ASSERT_NE(spinner, nullptr);
    // Visibility alone would not show this: a hidden spinner could go on animating and wake the
    // program for nothing.
    EXPECT_FALSE(spinner->isAnimating()) << "a hidden spinner rests";
    EXPECT_TRUE(named(u"nextStepPlay"_s)->isVisible());
    // The button is looked up again, because the pointer from before the lesson may belong to
    // widgets that are gone. This time it is clicked, so both the key and the mouse have opened
    // the lesson.
    next = named<QAbstractButton>(u"nextStepButton"_s);
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return AppLocation::path(router->location()).startsWith(u"/conversation/"); },
        10'000))
        << "a second tap opens the lesson again";
}

TEST_F(DashboardPageTest, ALevelRiseShowsItsPopUpOnce) {
    LearningProgress before;
    before.level = 3;
    handed.hand(before);
    openDashboard({900, 900});
    ASSERT_TRUE(waitForRest());
    // The first value after the page appears is the baseline.
    handed.hand(before);
    LearningProgress after = before;
    after.level = 4;
    handed.hand(after);
    // Counts just the motivation pop-ups by object name, so another dialog on the host does not
    // change the result. The value has to be exactly 1 after the rise from level 3 to 4.
    auto dialogs = [&] {
        QStringList titles;
        for (AlertDialog *dialog : AlertDialog::openOn(host.get()))
            if (dialog->objectName() == u"motivationDialog"_s) titles.append(dialog->objectName());
        return titles.size();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs() == 1; }, 5000));
    auto *awesome = AlertDialog::openOn(host.get()).constLast()->button(u"ok"_s);
    ASSERT_NE(awesome, nullptr);
    QTest::mouseClick(awesome, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs() == 0; }, 5000));
    // The same value again raises nothing.
    handed.hand(after);
    // Both are checked, because a pop-up could wait in the cubit's queue without being on screen
    // yet.
    EXPECT_EQ(dashboard()->cubit().waitingMotivations(), 0);
    EXPECT_EQ(dialogs(), 0);
    EXPECT_FALSE(named(u"dashboardContent"_s) == nullptr) << "the dashboard stays under it";
}

TEST_F(DashboardPageTest, TabReachesEveryControlOfEachLayout) {
    // Controls that each of the three layouts has to offer. The table below adds those of a single
    // layout, such as the bottom bar's items at 599.
    const QStringList everywhere{u"nextStepButton"_s,  u"roadmapCard"_s,     u"startTutorButton"_s,
                                 u"learningOption0"_s, u"learningOption1"_s, u"learningOption2"_s,
                                 u"learningOption3"_s};
    const struct {
        int width;
        QStringList more;
    } cases[] = {{599,
                  {u"goalProgressCard"_s, u"navItem_dashboard"_s, u"navItem_roadmap"_s,
                   u"navItem_settings"_s}},
                 {900, {u"welcomeAvatar"_s, u"learningPathCard"_s}},
                 {1280, {u"welcomeAvatar"_s, u"learningPathCard"_s}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        ASSERT_NE(openDashboard({c.width, 900}), nullptr);
        // Needed before the round: the roadmap card is disabled while a roadmap is generated, and
        // Tab passes over disabled widgets.
        ASSERT_TRUE(waitForRest());
        const QSet<QString> reached = tabRound();
        for (const QString &name : everywhere + c.more)
            EXPECT_TRUE(reached.contains(name)) << name.toStdString();
        host.reset();
    }
}

TEST_F(DashboardPageTest, TheTourVisitsEachLayoutsCardsOnceForTheLearner) {
    // Published before the page opens, so the page finds the marks in the registry. They are tied
    // to the current user, and the other tests run without them.
    StoredCoachMarks marks(currentUser, storage.store());
    registry.publishValue<ICoachMarks>(&marks);
    // Stops and cards run in parallel: the n-th stop has to point at the n-th card. On the wide
    // page the tutor comes before the roadmap, on the narrow one after it, and the last stop is
    // the bottom bar instead of the memory card.
    const struct {
        int width;
        QStringList stops;
        QStringList cards;
    } cases[] = {
        {1280,
         {u"welcome"_s, u"aiTutor"_s, u"roadmap"_s, u"flashcardStats"_s},
         {u"welcomeCard"_s, u"aiTutorCard"_s, u"roadmapCard"_s, u"memoryCard"_s}},
        {599,
         {u"welcome"_s, u"roadmap"_s, u"aiTutor"_s, u"bottomNav"_s},
         {u"welcomeCard"_s, u"roadmapCard"_s, u"aiTutorCard"_s, u"dashboardBottomNav"_s}},
    };
    const QString tourId = CoachTours::kDashboard.toString();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // The previous width has left the tour marked as seen for this learner. Without the reset,
        // no tour would start at the second width.
        await(marks.resetAll({tourId}));
        openDashboard({c.width, 900});
        ASSERT_TRUE(
            QTest::qWaitFor([] { return CoachTourMixin::currentTour() != nullptr; }, 10'000));
        // The overlay may be deleted when its last card is left. The QPointer then turns null and
        // ends the loop instead of pointing at freed memory.
        QPointer<CoachTourOverlay> tour = CoachTourMixin::currentTour();
        QStringList stops;
        QStringList cards;
        QStringList titles;
        // Four stops are expected. The limit of eight lets a tour with too many stops fail in the
        // comparison below instead of looping forever.
        while (tour && !tour->hasEnded() && stops.size() < 8) {
            const CoachTarget *target = tour->currentTarget();
            ASSERT_NE(target, nullptr);
            stops << target->identify;
            cards << (target->key ? target->key->objectName() : QString());
            titles << tour->card()->title();
            // Clicked last, because the click moves the tour on and the target and title read
            // above would then belong to the next stop.
            tour->card()->nextButton()->click();
        }
        EXPECT_EQ(stops, c.stops);
        EXPECT_EQ(cards, c.cards);
        // value(0) gives an empty string for an empty list, so a tour without stops fails here
        // without a crash.
        EXPECT_EQ(titles.value(0), Transloco::tr("dashboard.coach.welcome.title"));
        // The mark is stored asynchronously, so it is asked for repeatedly. The host is dropped
        // after it is there, otherwise the second visit could show the tour again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return await(marks.hasSeen(tourId)); }, 5000));
        ASSERT_TRUE(waitForRest());
        host.reset();

        // Seen: the next visit shows no tour.
        openDashboard({c.width, 900});
        ASSERT_TRUE(waitForRest());
        // Gives a tour that is queued to start the chance to appear before its absence is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(CoachTourMixin::currentTour(), nullptr);
        host.reset();
    }
}

TEST_F(DashboardPageTest, TheAccountAdviceComesBackUntilThisIdentityDismissesIt) {
    // The accounts have to exist before the first visit, because the advice is about what the
    // check finds while the page opens.
    addAdasTwoAccounts();
    AmplifyAccountRepository accounts(cloud);
    AccountAdvisorService advisor(accounts, storage);
    registry.publishValue<CurrentUser>(&currentUser);
    registry.publishValue<AccountAdvisorService>(&advisor);
    // The storage key holds the identity that dismissed the advice, so the tests can read the
    // outcome directly.
    const QString key = AccountAdvisorService::kDismissedKey.toString();
    const auto advice = [&] { return openDialog(u"accountAdvisorDialog"_s); };
    // The old page goes first and the request log is emptied after it, so the requests counted
    // later are those of this visit alone.
    const auto visit = [&] {
        host.reset();
        cloud.clearSent();
        openDashboard({1280, 900});
    };

    // Closed with Escape: nothing is stored and the next visit asks again.
    visit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return advice() != nullptr; }, 10'000));
    QStringList texts;
    for (const QLabel *label : advice()->findChildren<QLabel *>()) texts << label->text();
    EXPECT_TRUE(texts.contains(Transloco::tr("dashboard.account_advisor.title")));
    // The message names the provider of the other account. The learner's own e-mail account must
    // not appear among the providers.
    EXPECT_TRUE(texts.contains(
        Transloco::tr("dashboard.account_advisor.message", {{"providers", "Google"}})))
        << texts.join(u" | "_s).toStdString();
    QTest::keyClick(advice(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return advice() == nullptr; }, 5000));
    ASSERT_TRUE(waitForRest());
    // Read after the page has come to rest. An empty value means that closing the dialog was not
    // taken for a dismissal.
    EXPECT_EQ(await(storage.getString(key)), std::nullopt);
    visit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return advice() != nullptr; }, 10'000));

    // Its button, from the keyboard, stores this identity.
    VamuButton *dismiss = advice()->button(u"dismiss"_s);
    ASSERT_NE(dismiss, nullptr);
    dismiss->setFocus();
    QTest::keyClick(dismiss, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return advice() == nullptr; }, 5000));
    // The dialog closes without waiting for the storage, so the value is polled until "learner-1"
    // is there. The next visit relies on it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return await(storage.getString(key)) == std::optional(u"learner-1"_s); }, 5000));
    ASSERT_TRUE(waitForRest());
    visit();
    ASSERT_TRUE(waitForRest());
    EXPECT_EQ(advice(), nullptr);
    // Zero requests show that the stored identity stops the check itself. A missing dialog alone
    // could also mean that the answer was still under way.
    EXPECT_EQ(cloud.count(u"CheckOtherAccounts"_s), 0) << "a dismissed identity is not asked";

    // Another learner of this machine dismissing it brings it back for this one.
    await(advisor.dismiss(u"learner-2"_s));
    visit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return advice() != nullptr; }, 10'000));
}

TEST_F(DashboardPageTest, WhileARoadmapIsGeneratedOnlyTheRoadmapCardIsInactive) {
    // A count of 20, against 1 in the lesson test, keeps the generation going long enough for the
    // checks below to happen during it.
    hook(u"roadmapJobs"_s, {{u"pollsUntilReady"_s, 20}});
    openDashboard({1280, 900});
    ASSERT_TRUE(QTest::qWaitFor([&] { return cubit->state().isGenerating; }, 10'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return named(u"welcomeCard"_s) != nullptr; }, 5000));
    EXPECT_FALSE(named(u"roadmapCard"_s)->isEnabled());
    auto *path = named<QAbstractButton>(u"learningPathCard"_s);
    ASSERT_NE(path, nullptr);
    path->setFocus();
    // Pressed with Return, where the other dashboard tests use Space, so both keys are covered.
    QTest::keyClick(path, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return AppLocation::path(router->location()) == RoutePaths::kRoadmap; }, 5000))
        << "the path overview opens the roadmap page whatever it is doing";
}

TEST_F(DashboardPageTest, TheAvatarOpensTheSettingsAndWideContentStaysCentredWithinItsLimit) {
    openDashboard({1920, 900});
    ASSERT_TRUE(waitForRest());
    const QWidget *content = named(u"dashboardContent"_s);
    ASSERT_NE(content, nullptr);
    // The layout's inner area without its margins, so this is where the cards can lie. In a window
    // of 1920 a width of 1440 leaves at most 480 spare pixels, 240 on each side if centred.
    const QRect inner = content->layout()->contentsRect();
    EXPECT_LE(inner.width(), 1440);
    // The tolerance of 2 pixels allows for the rounding of integer centres and of uneven margins.
    EXPECT_NEAR(inner.center().x(), content->rect().center().x(), 2);

    auto *avatar = named<QAbstractButton>(u"welcomeAvatar"_s);
    ASSERT_NE(avatar, nullptr);
    EXPECT_FALSE(avatar->accessibleName().isEmpty()) << "an icon-only button is named";
    avatar->setFocus();
    QTest::keyClick(avatar, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return AppLocation::path(router->location()) == RoutePaths::kSettings; }, 5000));
}

}  // namespace
