// The roadmap screen's states over the learner's Spanish path: loading, the error face, a fresh
// path, a path half done with its satellites, the placement probe with the lifesaver's dialog
// and sheet, and the lesson loading overlay of a step whose content takes long. Each picture
// puts the seeded path back afterwards.
#include <QAbstractButton>
#include <QJsonArray>

#include "../scene.h"
#include "account/ui/placement_lifesaver.h"
#include "account/user_profile_cubit.h"
#include "data/auth/auth_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "frame/router/app_router.h"
#include "frame/router/routes.h"
#include "frame/service_registry.h"
#include "roadmap/roadmap_cubit.h"
#include "roadmap/roadmap_display_rules.h"
#include "roadmap/ui/roadmap_page.h"
#include "ui/alert_dialog.h"

using namespace Qt::StringLiterals;

namespace {

// The roadmap pictures are made by changing the learner's stored Spanish paths in the cloud and
// letting `RoadmapCubit` load them as it would for a real learner. A scene reads the seeded paths
// once, swaps in a made-up roadmap or injects a delay or failure, and waits for `RoadmapPage` to
// show the wanted face. Its reset lifts the injected behaviour and saves the seeded paths again.
// The cubit and the cloud are shared by all these scenes, so the seeded paths must be read before
// the first change, and each change waits until the cubit is idle.
const QString kLanguage = u"es"_s;
// Serves both as the level of the made-up roadmaps and as the level asked for when loading. The
// two have to agree, or the load would ask for a level other than the one just saved.
const QString kLevel = u"A2"_s;

RoadmapSatelliteStep satellite(const QString &type, const QString &title, bool mandatory,
                               const QString &status) {
    RoadmapSatelliteStep satellite;
    satellite.type = type;
    satellite.title = title;
    satellite.isMandatory = mandatory;
    satellite.status = status;
    return satellite;
}

// Eight steps with no status set on any of them and every satellite pending: the path of a learner
// who has done nothing yet.
Roadmap freshRoadmap() {
    Roadmap roadmap;
    roadmap.title = u"Spanish A2: Getting around"_s;
    roadmap.description =
        u"Travel, food and small talk: the everyday Spanish that carries you through a trip."_s;
    roadmap.userContext = u"You can greet people and order a coffee; now you want to travel."_s;
    roadmap.challenges = u"Listening to fast native speech and answering without translating."_s;
    roadmap.journeyMeaning = u"Chatting with locals on your trip to Seville this summer."_s;
    roadmap.targetLanguage = kLanguage;
    roadmap.cefrLevel = kLevel;
    const QList<std::pair<QString, QString>> steps = {
        {u"Ordering at a café"_s, u"coffee"_s},    {u"Asking for directions"_s, u"map"_s},
        {u"Checking into a hotel"_s, u"hotel"_s},  {u"Buying train tickets"_s, u"train"_s},
        {u"At the restaurant"_s, u"restaurant"_s}, {u"Shopping for clothes"_s, u"shopping"_s},
        {u"Seeing the doctor"_s, u"medical"_s},    {u"Talking about the weather"_s, u"sun"_s},
    };
    // Taken from the list, so the total stays right when a step is added or removed.
    roadmap.totalStepsInLevel = steps.size();
    for (const auto &[title, icon] : steps) {
        RoadmapStep step;
        step.title = title;
        // The title is lowered to fit into the sentence: the first step reads "The words and
        // phrases you need for ordering at a café."
        step.description = u"The words and phrases you need for "_s + title.toLower() + u'.';
        step.scenarioContext = title;
        step.contentType = u"scenario"_s;
        step.icon = icon;
        // The order matters: `halfDoneRoadmap` reaches the optional reading by its index 1, after
        // the mandatory listening at 0.
        step.satelliteSteps =
            QList{satellite(u"listening"_s, u"Listen: "_s + title, true, u"pending"_s),
                  satellite(u"reading"_s, u"Read: "_s + title, false, u"pending"_s)};
        roadmap.steps.append(step);
    }
    return roadmap;
}

// Four steps done with their satellites; the fifth with its lesson and its reading done, its
// listening and a tutor talk still open.
Roadmap halfDoneRoadmap() {
    Roadmap roadmap = freshRoadmap();
    // Steps 0 to 3 are completed together with both of their satellites, so nothing in them is
    // left open.
    for (int i = 0; i < 4; ++i) {
        roadmap.steps[i].status = u"completed"_s;
        for (RoadmapSatelliteStep &each : *roadmap.steps[i].satelliteSteps)
            each.status = u"completed"_s;
    }
    // Refers to an element of `roadmap.steps`, so no step may be added to or removed from that
    // list while the reference is in use. Appending to the step's own satellites is fine.
    RoadmapStep &current = roadmap.steps[4];
    current.status = u"completed"_s;
    (*current.satelliteSteps)[1].status = u"completed"_s;
    current.satelliteSteps->append(
        satellite(u"tutor_bot"_s, u"Talk it through with your tutor"_s, true, u"pending"_s));
    return roadmap;
}

RoadmapPage *pageInRoadmap(QWidget &view) { return view.findChild<RoadmapPage *>(); }

// Loading, generating and updating are separate flags, and more than one may be set. Only when all
// three are off has the cubit finished its work.
bool idle(const RoadmapState &state) {
    return !state.isLoading && !state.isGenerating && !state.isUpdating;
}

// The learner's Spanish paths in the cloud become these; the holder loads them afresh.
void putSpanishPaths(SceneContext &context, const QList<Roadmap> &paths) {
    RoadmapCubit &cubit = context.registry.get<RoadmapCubit>();
    // A load still under way could put its older result over the new path, so it is left to end
    // first.
    waitUntil([&] { return idle(cubit.state()); });
    IRoadmapRepository &roadmaps = context.registry.get<IRoadmapRepository>();
    const QString userId = finish(context.registry.get<IAuthRepository>().getCurrentUser()).userId;
    // Only stored Spanish paths are deleted; the learner's other languages stay untouched. The
    // deletion comes before the saving, as the new paths carry the same language and would
    // otherwise be deleted too.
    for (const Roadmap &roadmap : finish(roadmaps.listByUser(userId)))
        if (roadmap.targetLanguage == kLanguage && roadmap.id)
            finish(roadmaps.deleteRoadmap(*roadmap.id));
    // Each path is copied so that its id and owner can be changed. The id is dropped because the
    // record it named may just have been deleted: seeded paths still carry the one they were read
    // with.
    for (Roadmap roadmap : paths) {
        roadmap.id.reset();
        roadmap.userId = userId;
        finish(roadmaps.saveRoadmap(roadmap));
    }
    // Memory and the local cache are both emptied before the forced load, so that what appears
    // afterwards comes from the cloud and not from the previous scene.
    cubit.clearRoadmap();
    finish(cubit.clearLocalRoadmapCache());
    finish(cubit.loadRoadmap(kLanguage, {.cefrLevel = kLevel, .force = true}));
    // Waits for a roadmap to be present as well as for the flags to clear: right after
    // `clearRoadmap` the cubit may be idle and still have nothing to show.
    waitUntil([&] { return cubit.state().roadmap && idle(cubit.state()); });
    QCoreApplication::processEvents();
}

// The paths the seeding left, read once before the first scene changes them.
const QList<Roadmap> &seededPaths(SceneContext &context) {
    // Lives for the whole run. Later calls return the first reading even though the cloud has
    // changed since, which is what lets every reset restore the same paths.
    static std::optional<QList<Roadmap>> seeded;
    if (!seeded) {
        const QString userId =
            finish(context.registry.get<IAuthRepository>().getCurrentUser()).userId;
        QList<Roadmap> spanish;
        for (const Roadmap &roadmap :
             finish(context.registry.get<IRoadmapRepository>().listByUser(userId)))
            if (roadmap.targetLanguage == kLanguage) spanish.append(roadmap);
        seeded = spanish;
    }
    return *seeded;
}

// A new page over the holder's state, as the learner coming back to the path sees it (the
// one-time scroll to the current step included).
void reopen(SceneContext &context, QWidget &view) {
    // Going by way of the dashboard leaves the old roadmap page, so the one opened next starts
    // afresh.
    context.router.go(locationOf(RoutePaths::kDashboard));
    QCoreApplication::processEvents();
    context.router.go(locationOf(RoutePaths::kRoadmap));
    waitUntil([&] {
        RoadmapPage *page = pageInRoadmap(view);
        // Either face will do, because the same path opens as a probe when placement is pending
        // and as the roadmap otherwise.
        return page && (page->face() == RoadmapPage::Face::roadmap ||
                        page->face() == RoadmapPage::Face::probe);
    });
    // Gives the layout and the scroll to the current step a few rounds of events to settle.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void showPath(SceneContext &context, QWidget &view, const Roadmap &roadmap) {
    // The result is not used here: the call makes sure the seeded paths are read before the next
    // line deletes them.
    seededPaths(context);
    putSpanishPaths(context, {roadmap});
    reopen(context, view);
}

// Undoes whatever a scene of this group has changed, and works after any of them, since each part
// does no harm when there is nothing to undo.
void putSeededBack(SceneContext &context) {
    // Comes first, since an injected delay or error would otherwise also hit the requests that
    // restore the paths.
    context.cloudHook(u"reset"_s, {});
    UserProfileCubit &profile = context.registry.get<UserProfileCubit>();
    // A pending placement would make the next scene open on the probe instead of the roadmap.
    if (profile.state().placementPending) finish(profile.clearPlacementPending());
    putSpanishPaths(context, seededPaths(context));
}

// No path on the device, and the cloud slow or failing to give one.
void loadWithoutCache(SceneContext &context) {
    RoadmapCubit &cubit = context.registry.get<RoadmapCubit>();
    seededPaths(context);
    waitUntil([&] { return idle(cubit.state()); });
    cubit.clearRoadmap();
    finish(cubit.clearLocalRoadmapCache());
    // Deliberately not waited for: the callers want to see the page while this load is still
    // running or once it has failed. The level comes first here but the language first in
    // `loadRoadmap`; both are strings, so swapping them would still compile.
    cubit.loadAndRefresh(kLevel, kLanguage);
}

void clickRoadmap(QWidget &view, const QString &objectName) {
    // Several buttons can carry the same object name, so hidden ones are passed over and the first
    // visible one is clicked.
    for (QAbstractButton *button : view.findChildren<QAbstractButton *>(objectName)) {
        if (!button->isVisible()) continue;
        button->click();
        QCoreApplication::processEvents();
        return;
    }
    // A missing button ends the scene with an error instead of a picture of the wrong state.
    throw StateError(u"No button "_s + objectName);
}

void showProbe(SceneContext &context, QWidget &view) {
    seededPaths(context);
    putSpanishPaths(context, {freshRoadmap()});
    // Set after the path is stored and before the page is reopened, so the new page finds a path
    // and a pending placement together.
    finish(context.registry.get<UserProfileCubit>().markPlacementPending());
    reopen(context, view);
    // `reopen` is also content with the plain roadmap, so the probe face has to be waited for
    // separately.
    waitUntil([&] {
        RoadmapPage *page = pageInRoadmap(view);
        return page && page->face() == RoadmapPage::Face::probe;
    });
}

// The dialog is closed before the paths change beneath it. It is finished with no answer, so that
// closing it does not count as a choice by the learner.
void closeLifesaver(SceneContext &context) {
    for (AlertDialog *dialog : AlertDialog::openOn(&context.window)) dialog->finish(std::nullopt);
    QCoreApplication::processEvents();
    putSeededBack(context);
}

const SceneRegistrar roadmapScenes([](QList<Scene> &scenes) {
    const QUrl roadmap = locationOf(RoutePaths::kRoadmap);
    scenes.append({.name = u"roadmap-loading"_s,
                   .location = roadmap,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           QJsonObject delay{{u"operation"_s, u"ListRoadmaps"_s},
                                             {u"kind"_s, u"delay"_s},
                                             {u"delayMs"_s, 4000}};
                           // Injected before the load begins, so the listing that the page waits
                           // for is the delayed one.
                           context.cloudHook(u"inject"_s, delay);
                           loadWithoutCache(context);
                           waitUntil([&] {
                               RoadmapPage *page = pageInRoadmap(view);
                               return page && page->face() == RoadmapPage::Face::loading;
                           });
                       },
                   .reset = putSeededBack});
    scenes.append(
        {.name = u"roadmap-error"_s,
         .location = roadmap,
         .act =
             [](SceneContext &context, QWidget &view) {
                 // Listing the paths, listing them by level and starting a new one are all made to
                 // fail. If one were left working, the page might still get a path by that way and
                 // not reach its error face.
                 for (const QString &operation :
                      {u"ListRoadmaps"_s, u"ListRoadmapsByLevel"_s, u"StartRoadmapGeneration"_s}) {
                     QJsonObject failure{
                         {u"operation"_s, operation},
                         {u"kind"_s, u"errors"_s},
                         {u"count"_s, 5},
                         {u"errors"_s, QJsonArray{QJsonObject{
                                           {u"message"_s, u"The service is unavailable"_s}}}}};
                     context.cloudHook(u"inject"_s, failure);
                 }
                 loadWithoutCache(context);
                 waitUntil([&] {
                     RoadmapPage *page = pageInRoadmap(view);
                     return page && page->face() == RoadmapPage::Face::error;
                 });
             },
         .reset = putSeededBack});
    // This scene and the next differ only in the roadmap handed to `showPath`, which stores it and
    // opens a new page on it.
    scenes.append({.name = u"roadmap-fresh"_s,
                   .location = roadmap,
                   .act = [](SceneContext &context,
                             QWidget &view) { showPath(context, view, freshRoadmap()); },
                   .reset = putSeededBack});
    scenes.append({.name = u"roadmap-half-done"_s,
                   .location = roadmap,
                   .act = [](SceneContext &context,
                             QWidget &view) { showPath(context, view, halfDoneRoadmap()); },
                   .reset = putSeededBack});
    scenes.append({.name = u"roadmap-probe"_s,
                   .location = roadmap,
                   .act = showProbe,
                   .reset = putSeededBack});
    scenes.append({.name = u"roadmap-lifesaver-dialog"_s,
                   .location = roadmap,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           showProbe(context, view);
                           clickRoadmap(view, u"placementLifesaver"_s);
                       },
                   .reset = closeLifesaver});
    // Goes one step beyond the dialog scene: the button that leads to the sheet is in the dialog,
    // so the lifesaver must be clicked first.
    scenes.append({.name = u"roadmap-lifesaver-sheet"_s,
                   .location = roadmap,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           showProbe(context, view);
                           clickRoadmap(view, u"placementLifesaver"_s);
                           clickRoadmap(view, u"chooseButton"_s);
                       },
                   .reset = closeLifesaver});
    scenes.append({.name = u"roadmap-lesson-loading"_s,
                   .location = roadmap,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           showPath(context, view, halfDoneRoadmap());
                           // The step's content stays in the making for as long as the picture
                           // takes.
                           context.cloudHook(u"roadmapJobs"_s, {{u"pollsUntilReady"_s, 1000}});
                           RoadmapCubit &cubit = context.registry.get<RoadmapCubit>();
                           // A copy, not a reference: `startStep` may change the cubit's state
                           // while the step taken from this roadmap is still being passed to it.
                           const Roadmap shown = *cubit.state().roadmap;
                           const int current = currentStepIndex(shown.steps);
                           // Started without waiting for its end, since the overlay is on show
                           // only while the step's content is being prepared.
                           cubit.startStep(shown.steps.at(current), current);
                           waitUntil([&] {
                               RoadmapPage *page = pageInRoadmap(view);
                               return page && page->overlay();
                           });
                       },
                   .reset =
                       [](SceneContext &context) {
                           // The start is cancelled before the jobs may become ready again;
                           // otherwise the waiting step could complete and open its lesson during
                           // the reset. Restoring the paths comes last, once the cubit has no step
                           // to start.
                           context.registry.get<RoadmapCubit>().cancelStartStep();
                           context.cloudHook(u"roadmapJobs"_s, {{u"pollsUntilReady"_s, 0}});
                           putSeededBack(context);
                       }});
});

}  // namespace
