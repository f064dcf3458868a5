// Renders the roadmap screen's states to PNG files for looking at, in both themes at 800 and
// 1400 wide, when VAMU_SCREENSHOT_DIR names a folder; skipped otherwise.
#include <QDir>

#include "roadmap/ui/lesson_loading_overlay.h"
#include "roadmap/ui/roadmap_page_fixture.h"
#include "ui/screenshot.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// An unset variable gives an empty string, which SetUp takes as the sign to skip.
QString shotDir() { return qEnvironmentVariable("VAMU_SCREENSHOT_DIR"); }

// Eight steps, each pending and each with one listening and one reading satellite whose titles are
// built from the step's own. halfDoneRoadmap starts from this plan, so a change here shows in its
// picture as well.
Roadmap freshRoadmap() {
    Roadmap roadmap;
    roadmap.title = u"Spanish A2: Getting around"_s;
    roadmap.description =
        u"Travel, food and small talk: the everyday Spanish that carries you through a trip."_s;
    roadmap.userContext = u"You can greet people and order a coffee; now you want to travel."_s;
    roadmap.challenges = u"Listening to fast native speech and answering without translating."_s;
    roadmap.journeyMeaning = u"Chatting with locals on your trip to Seville this summer."_s;
    const QList<std::pair<QString, QString>> steps = {
        {u"Ordering at a café"_s, u"coffee"_s},    {u"Asking for directions"_s, u"map"_s},
        {u"Checking into a hotel"_s, u"hotel"_s},  {u"Buying train tickets"_s, u"train"_s},
        {u"At the restaurant"_s, u"restaurant"_s}, {u"Shopping for clothes"_s, u"shopping"_s},
        {u"Seeing the doctor"_s, u"medical"_s},    {u"Talking about the weather"_s, u"sun"_s},
    };
    for (const auto &[title, icon] : steps) {
        roadmap.steps.append(craftedStep(
            title, icon, u"pending"_s,
            QList{craftedSatellite(u"listening"_s, u"Listen: " + title, true, u"pending"_s),
                  craftedSatellite(u"reading"_s, u"Read: " + title, false, u"pending"_s)}));
    }
    return roadmap;
}

// Steps 0 to 3 are completed with their satellites. Step 4 is completed itself but keeps open
// satellites, and steps 5 to 7 stay pending, so one picture holds all three situations.
Roadmap halfDoneRoadmap() {
    Roadmap roadmap = freshRoadmap();
    for (int i = 0; i < 4; ++i) {
        roadmap.steps[i].status = u"completed"_s;
        // The dereference needs a satellite list on the step; freshRoadmap gives one to every
        // step.
        for (RoadmapSatelliteStep &satellite : *roadmap.steps[i].satelliteSteps)
            satellite.status = u"completed"_s;
    }
    roadmap.steps[4].status = u"completed"_s;
    (*roadmap.steps[4].satelliteSteps)[1].status = u"completed"_s;
    // Step 4 now has three satellites: listening pending, reading completed and the tutor pending.
    roadmap.steps[4].satelliteSteps->append(
        craftedSatellite(u"tutor_bot"_s, u"Talk it through with your tutor"_s, true, u"pending"_s));
    return roadmap;
}

class RoadmapScreenshots : public RoadmapPageFixture {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body does not run, so shoot never builds a
        // path from an empty folder name.
        if (shotDir().isEmpty()) GTEST_SKIP() << "VAMU_SCREENSHOT_DIR is not set";
        QDir().mkpath(shotDir());
    }

    // Takes the scene at both widths and themes; prepare runs before each picture.
    void shoot(const QString &name, const std::function<void()> &prepare, bool waitForIt = true) {
        for (const bool dark : {false, true}) {
            for (const int width : {800, 1400}) {
                Theme::instance().setDark(dark);
                // The previous round's page goes before prepare runs, so what prepare sets up is
                // met by a new page and not by one still on screen.
                host.reset();
                prepare();
                open(QSize(width, 900));
                if (waitForIt) {
                    waitForRoadmap();
                    QTest::qWait(100);
                } else {
                    // Without waiting for the roadmap, a fixed pause has to end while the page is
                    // still loading: 300 ms against the 3 s delay that the Loading test injects.
                    QTest::qWait(300);
                }
                // For example roadmap-fresh_800_dark.png; width and theme in the name keep the
                // four pictures of one call apart.
                const QString path =
                    QDir(shotDir()).filePath(name + u'_' + QString::number(width) +
                                             (dark ? u"_dark.png"_s : u"_light.png"_s));
                // An expectation rather than an assertion, so one picture that fails to save does
                // not cost the remaining ones.
                EXPECT_TRUE(Screenshot::save(host.get(), QSize(width, 900), path))
                    << path.toStdString();
            }
        }
    }
};

TEST_F(RoadmapScreenshots, Fresh) {
    storeInCloud(freshRoadmap());
    shoot(u"roadmap-fresh"_s, [] {});
}

TEST_F(RoadmapScreenshots, HalfDoneWithSatellites) {
    storeInCloud(halfDoneRoadmap());
    shoot(u"roadmap-half-done"_s, [] {});
}

TEST_F(RoadmapScreenshots, Probe) {
    storeInCloud(freshRoadmap());
    // The roadmap is the same as in Fresh, so the pending placement is what sets these pictures
    // apart.
    await(profile.markPlacementPending());
    shoot(u"roadmap-probe"_s, [] {});
}

TEST_F(RoadmapScreenshots, Loading) {
    shoot(
        u"roadmap-loading"_s,
        [&] {
            // Injected again before each of the four pictures, because shoot calls this once per
            // theme and width.
            localcloud::FaultInjection delay;
            delay.operation = u"GetRoadmap"_s;
            delay.kind = localcloud::FaultKind::Delay;
            delay.delay = 3s;
            lc.inject(delay);
        },
        false);
}

TEST_F(RoadmapScreenshots, Error) {
    shoot(u"roadmap-error"_s, [&] {
        // Starting a generation and both list calls fail along with GetRoadmap, so none of these
        // other requests can answer normally and lead the page away from its error.
        for (const QString &operation : {u"GetRoadmap"_s, u"StartRoadmapGeneration"_s,
                                         u"ListRoadmapsByLevel"_s, u"ListUserRoadmaps"_s}) {
            localcloud::FaultInjection failure;
            failure.operation = operation;
            failure.count = 10;
            failure.errors = {localcloud::OperationError{u"The service is unavailable"_s, {}}};
            lc.inject(failure);
        }
    });
}

}  // namespace
