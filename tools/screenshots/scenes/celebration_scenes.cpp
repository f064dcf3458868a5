// The praise banners over the learner's roadmap, as the celebration overlay shows them: each of
// the three motions caught in flight on a hand-moved clock, and standing at rest as reduced
// motion shows it.
#include <QCoreApplication>

#include "../scene.h"
#include "app/ui/my_app.h"
#include "frame/router/routes.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/ui/step_celebration_overlay.h"
#include "ui/motion.h"

using namespace Qt::StringLiterals;
using Animation = CelebrationPraiseAnimation;

namespace {

// The banner's clock while a scene holds it; the overlay's run is completed on it afterwards.
Motion::ManualClock &sceneClock() {
    static Motion::ManualClock clock;
    return clock;
}

struct Banner {
    QString name;
    Animation animation;
    int icon;
    int color;
    // The moment of the motion to catch.
    qreal inFlight;
    std::function<void(StepCelebrationService &)> raise;
};

void show(SceneContext &context, const Banner &banner, bool moving) {
    auto *overlay = context.app.findChild<StepCelebrationOverlay *>();
    if (!overlay) return;
    Motion::setReduced(!moving);
    Motion::setClockForTesting(&sceneClock());
    overlay->setNextDecorationForTesting({CelebrationPraiseTables::icons().at(banner.icon),
                                          CelebrationPraiseTables::colors().at(banner.color),
                                          banner.animation});
    banner.raise(context.registry.get<StepCelebrationService>());
    QCoreApplication::processEvents();
    if (!moving) return;
    const auto run = StepCelebrationOverlay::durationOf(banner.animation);
    sceneClock().advance(std::chrono::milliseconds(qRound(banner.inFlight * run.count())));
    QCoreApplication::processEvents();
}

void clear(SceneContext &) {
    sceneClock().advance(std::chrono::seconds(10));
    QCoreApplication::processEvents();
    Motion::setClockForTesting(nullptr);
    Motion::setReduced(true);
}

const SceneRegistrar celebration([](QList<Scene> &scenes) {
    const QList<Banner> banners = {
        {u"scale-slide-up"_s, Animation::scaleSlideUp, 0, 0, 0.12,
         [](StepCelebrationService &service) { service.celebrateMain(); }},
        {u"confetti-burst"_s, Animation::confettiBurst, 9, 4, 0.3,
         [](StepCelebrationService &service) {
             service.emit({CelebrationKind::stepDone, u"celebration.step_done"_s, std::nullopt});
         }},
        {u"side-swing"_s, Animation::sideSwing, 4, 2, 0.12,
         [](StepCelebrationService &service) { service.celebrateSatellite(u"reading"_s); }},
    };
    for (const Banner &banner : banners) {
        for (bool moving : {true, false}) {
            scenes.append(
                {.name =
                     u"celebration-"_s + banner.name + (moving ? u"-in-flight"_s : u"-at-rest"_s),
                 .location = locationOf(RoutePaths::kRoadmap),
                 .act = [banner, moving](SceneContext &c, QWidget &) { show(c, banner, moving); },
                 .reset = clear});
        }
    }
});

}  // namespace
