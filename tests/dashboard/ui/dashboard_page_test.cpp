// The dashboard in a window against the stand-in: its layouts by width, the next step into a
// lesson and back, and a level rise's pop-up.
#include "dashboard/ui/dashboard_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "roadmap/ui/roadmap_page_fixture.h"
#include "ui/alert_dialog.h"

using namespace Qt::StringLiterals;
using DashboardRules::WidthClass;

namespace {

// Progress that the test hands out by value, as the service broadcasts it.
class HandedProgress final : public ILearningProgressService {
public:
    QCoro::Task<> loadProgress(QString) override { co_return; }
    QCoro::Task<LearningProgress> getProgress(QString) override { co_return LearningProgress{}; }
    QCoro::Task<> recordActivity(QString, QJsonObject) override { co_return; }
    std::optional<LearningProgress> currentProgress() const override { return _current; }
    void hand(const LearningProgress &progress) {
        _current = progress;
        Q_EMIT progressChanged(progress);
    }

private:
    std::optional<LearningProgress> _current;
};

class DashboardPageTest : public RoadmapPageFixture {
protected:
    DashboardPageTest() {
        registry.publishValue<ILearningProgressService>(&handed);
        registry.publishValue<UserContextService>(userContext.get());
    }

    DashboardPage *openDashboard(QSize size) {
        host =
            std::make_unique<NavigationHost>(*router, factories, RouteContext{registry, *router});
        host->resize(size);
        host->show();
        router->go(locationOf(RoutePaths::kDashboard));
        QCoreApplication::processEvents();
        return dashboard();
    }
    [[nodiscard]] DashboardPage *dashboard() const {
        return host ? qobject_cast<DashboardPage *>(host->currentScreen()) : nullptr;
    }
    template <typename T = QWidget>
    T *named(const QString &name) const {
        return dashboard() ? dashboard()->findChild<T *>(name) : nullptr;
    }
    QString text(const QString &name) const {
        const QLabel *label = named<QLabel>(name);
        return label ? label->text() : QString();
    }
    HandedProgress handed;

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
    const struct {
        int width;
        WidthClass expected;
        bool bottomBar, wordOfTheDay, goalCard, pathOverview;
    } cases[] = {{599, WidthClass::mobile, true, false, true, false},
                 {900, WidthClass::tablet, false, false, false, true},
                 {1280, WidthClass::desktop, false, true, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        DashboardPage *page = openDashboard({c.width, 900});
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return named(u"welcomeCard"_s) != nullptr; }, 5000));
        EXPECT_EQ(page->widthClass(), c.expected);
        EXPECT_EQ(named(u"dashboardBottomNav"_s) != nullptr, c.bottomBar);
        EXPECT_EQ(named(u"wordOfTheDayCard"_s) != nullptr, c.wordOfTheDay);
        EXPECT_EQ(named(u"goalProgressCard"_s) != nullptr, c.goalCard);
        EXPECT_EQ(named(u"learningPathCard"_s) != nullptr, c.pathOverview);
        for (const QString &card :
             {u"roadmapCard"_s, u"aiTutorCard"_s, u"badgesCard"_s, u"quotaCard"_s})
            EXPECT_NE(named(card), nullptr) << card.toStdString();
        for (int i = 0; i < 4; ++i) {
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

TEST_F(DashboardPageTest, TheNextStepOpensItsLessonAndTheCardIsUsableAfterReturning) {
    hook(u"roadmapJobs"_s, {{u"pollsUntilReady"_s, 1}});
    Roadmap stored;
    stored.steps = {craftedStep(u"At the cafe"_s, u"coffee"_s, u"completed"_s),
                    craftedStep(u"At the market"_s, u"shop"_s, u"pending"_s)};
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
    next->setFocus();
    QTest::keyClick(next, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return AppLocation::path(router->location()).startsWith(u"/conversation/"); },
        10'000));
    const ConversationArgs args = ConversationArgs::from(*router->top().match);
    EXPECT_EQ(args.roadmapId, roadmapId);
    EXPECT_EQ(args.stepIndex, 1);

    // Back on the dashboard: the start marks are gone and the button takes taps again.
    cloud.clearSent();
    router->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard() != nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloud.count(u"GetRoadmap"_s) > 0; }, 5000));
    ASSERT_TRUE(waitForRest());
    EXPECT_FALSE(cubit->state().loadingStepIndex.has_value());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return text(u"nextStepTitle"_s).endsWith(u"At the market"_s); }, 5000));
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
    EXPECT_EQ(dashboard()->cubit().waitingMotivations(), 0);
    EXPECT_EQ(dialogs(), 0);
    EXPECT_FALSE(named(u"dashboardContent"_s) == nullptr) << "the dashboard stays under it";
}

}  // namespace
