// The lesson page of the learner's first Spanish step: loading, a lesson that cannot be found,
// the chrome of each of the seven steps (each scene moves one step further, completing the one
// before), the lesson plan sheet, the summary with its exit dialog, and the placement lesson's
// skip dialog and calibration sheet.
#include <QAbstractButton>

#include "../scene.h"
#include "account/user_profile_cubit.h"
#include "data/auth/auth_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/storage/local_preferences_service.h"
#include "domain/content_generation_job.h"
#include "frame/coach/coach_marks.h"
#include "frame/router/app_router.h"
#include "frame/router/routes.h"
#include "frame/service_registry.h"
#include "lesson/lesson_flow_cubit.h"
#include "lesson/ui/lesson_chrome.h"
#include "lesson/ui/lesson_flow_page.h"
#include "lesson_scene_support.h"
#include "ui/alert_dialog.h"

using namespace Qt::StringLiterals;

namespace {

// Registers scenes that open a lesson through the router and drive its cubit to the face or step
// to be pictured. The route needs a roadmap and a scenario id: prepareFirstStep asks the
// repository for the content and polls its job, and preparedLesson keeps the two ids for the rest
// of the run. openLesson then enters the lesson, waits for it to settle and walks forward step by
// step. Saved progress, the pending placement and open dialogs outlive a single picture, so the
// scenes that set a placement or open a dialog undo it in their resets.
struct PreparedLesson {
    QString roadmapId;
    QString scenarioId;
};

// The first step of the learner's Spanish path, with its lesson prepared in the stand-in.
const PreparedLesson &preparedLesson(SceneContext &context) {
    // Filled once per process and then returned whatever context is passed. A failed preparation
    // throws before the assignment, so the next scene tries again.
    static std::optional<PreparedLesson> prepared;
    if (prepared) return *prepared;
    const PreparedStep step = prepareFirstStep(context, &ContentGenerationJob::isScenarioReady);
    // prepareFirstStep gives up after a fixed number of polls and returns the job as it is, so the
    // id can still be missing here.
    if (!step.job.scenarioContentId) throw StateError(u"The first lesson was not prepared"_s);
    prepared = PreparedLesson{step.roadmapId, *step.job.scenarioContentId};
    return *prepared;
}

LessonFlowPage *pageInLesson(QWidget &view) { return view.findChild<LessonFlowPage *>(); }

void go(SceneContext &context, const QString &scenarioId, const QString &roadmapId) {
    // Passes through the dashboard so that the lesson is entered from another page even when the
    // previous scene ended on the same lesson. The events in between let that first move take
    // effect.
    context.router.go(locationOf(RoutePaths::kDashboard));
    QCoreApplication::processEvents();
    context.router.go(ConversationArgs{scenarioId, roadmapId, 0, std::nullopt}.toLocation());
    QCoreApplication::processEvents();
}

// Opens the lesson and waits until its saved progress is in; then moves forward, completing
// each step on the way, until `step`.
LessonFlowPage *openLesson(SceneContext &context, QWidget &view, LessonStep step) {
    const PreparedLesson &lesson = preparedLesson(context);
    // The reading step opens the lesson; its tour belongs to the reading scenes only.
    if (step != LessonStep::Reading)
        finish(context.registry.get<ICoachMarks>().markSeen(CoachTours::kReading.toString()));
    // The coach marks are settled before this, so that the tour is already marked as seen when the
    // page is made.
    go(context, lesson.scenarioId, lesson.roadmapId);
    LessonFlowPage *page = pageInLesson(view);
    if (!page) throw StateError(u"No lesson page"_s);
    // Two active states are awaited: the lesson as it opens and the lesson with its saved
    // progress. A page that is active already counts as one and needs one more signal; a page
    // still loading starts at 0 and needs two.
    int activeStates = page->lesson().state().isActive() ? 1 : 0;
    // No events are handled between reading the state above and connecting here, so no change
    // slips by uncounted.
    const auto counting = QObject::connect(&page->lesson(), &LessonFlowCubit::stateChanged,
                                           [&](const LessonFlowState &state) {
                                               if (state.isActive()) ++activeStates;
                                           });
    waitUntil([&] { return activeStates >= 2; }, 8000);
    // The handler writes to a local variable by reference, so the connection must be gone before
    // this function returns.
    QObject::disconnect(counting);
    // The wait may have timed out, or the lesson may have failed; either way the picture is given
    // up here instead of showing the wrong face.
    if (page->face() != LessonFlowPage::Face::active)
        throw StateError(u"The lesson did not open"_s);
    LessonFlowCubit &holder = page->lesson();
    // Moves forward only, reading the state afresh on each pass because nextStep changes it. From
    // Reading to FocusDrill it takes two calls, by way of DeepDive. It also stops when the state
    // is no longer active or nextStep refuses, so the page returned is not guaranteed to be at the
    // step.
    while (holder.state().asActive() && holder.state().asActive()->currentStep != step)
        if (!holder.nextStep(true)) break;
    // Handling one event can post another, so several rounds are run to let the new step settle.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return page;
}

void closeDialogs(SceneContext &context) {
    // Ends each dialog with no choice made, so none of its answers is passed on.
    for (AlertDialog *dialog : AlertDialog::openOn(&context.window)) dialog->finish(std::nullopt);
    QCoreApplication::processEvents();
}

// The dialogs go first, while their page is still there. The pending placement is kept in the
// profile and not in the page, so leaving the lesson alone would carry it into the scenes that
// follow.
void endPlacement(SceneContext &context) {
    closeDialogs(context);
    UserProfileCubit &profile = context.registry.get<UserProfileCubit>();
    if (profile.state().placementPending) finish(profile.clearPlacementPending());
    context.router.go(locationOf(RoutePaths::kDashboard));
    QCoreApplication::processEvents();
}

// Records the reminder prompt as already made. It has to run before the summary opens, or the
// prompt could cover the picture.
void noReminderPrompt(SceneContext &context) {
    finish(context.registry.get<LocalPreferencesService>().markReminderOptInPrompted());
}

}  // namespace

// The caller passes the job's own test for the part it needs, and polling stops as soon as that
// test holds. Throws when there is no Spanish path or no job.
PreparedStep prepareFirstStep(SceneContext &context, bool (ContentGenerationJob::*ready)() const) {
    IRoadmapRepository &roadmaps = context.registry.get<IRoadmapRepository>();
    const QString userId = finish(context.registry.get<IAuthRepository>().getCurrentUser()).userId;
    QString roadmapId;
    // The loop does not stop at a match, so with several Spanish paths the last one listed is
    // used.
    for (const Roadmap &roadmap : finish(roadmaps.listByUser(userId)))
        if (roadmap.targetLanguage == u"es"_s && roadmap.id) roadmapId = *roadmap.id;
    if (roadmapId.isEmpty()) throw StateError(u"The learner has no Spanish path"_s);
    std::optional<ContentGenerationJob> job =
        finish(roadmaps.ensureNodeContent(roadmapId, 0, u"en"_s));
    // At most 20 polls, ending early when the job is ready or no longer found. Running out of
    // polls is not an error here: the unfinished job is returned, and the caller must check for
    // the content it wants.
    for (int poll = 0; poll < 20 && job && !((*job).*ready)(); ++poll)
        job = finish(roadmaps.getContentJob(job->id));
    if (!job) throw StateError(u"The first step's content was not asked for"_s);
    return {roadmapId, *job};
}

// openLesson is local to this file; this gives it a name that other scenes can link to.
LessonFlowPage *openLessonAtStep(SceneContext &context, QWidget &view, LessonStep step) {
    return openLesson(context, view, step);
}

namespace {

const SceneRegistrar lessonScenes([](QList<Scene> &scenes) {
    scenes.append({.name = u"lesson-loading"_s,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           const PreparedLesson &lesson = preparedLesson(context);
                           // Injected after the lesson is prepared, so that the preparation is not
                           // slowed, and before going there, so that the page's own request is
                           // held back for 3000 ms and the loading face stays up.
                           context.cloudHook(u"inject"_s, {{u"operation"_s, u"GetScenario"_s},
                                                           {u"kind"_s, u"delay"_s},
                                                           {u"delayMs"_s, 3000}});
                           go(context, lesson.scenarioId, lesson.roadmapId);
                           waitUntil([&] {
                               LessonFlowPage *page = pageInLesson(view);
                               return page && page->face() == LessonFlowPage::Face::loading;
                           });
                       },
                   .reset =
                       [](SceneContext &context) {
                           context.router.go(locationOf(RoutePaths::kDashboard));
                           // The condition never holds, so this is a plain pause. At 3200 ms it
                           // outlasts the 3000 ms delay, and the late answer does not run into the
                           // next scene.
                           waitUntil([] { return false; }, 3200);
                       }});
    scenes.append({.name = u"lesson-error"_s, .act = [](SceneContext &context, QWidget &view) {
                       // Only the scenario is unknown; the roadmap is a real one, so the error
                       // comes from the lesson itself.
                       go(context, u"no-such-lesson"_s, preparedLesson(context).roadmapId);
                       waitUntil([&] {
                           LessonFlowPage *page = pageInLesson(view);
                           return page && page->face() == LessonFlowPage::Face::error;
                       });
                   }});
    // Kept in the lesson's order, because openLesson can only walk forward from the saved
    // progress. The summary has its own scene below, as it needs the reminder prompt out of the
    // way first.
    const std::pair<const char *, LessonStep> steps[] = {
        {"reading", LessonStep::Reading},        {"deep-dive", LessonStep::DeepDive},
        {"focus-drill", LessonStep::FocusDrill}, {"exercises", LessonStep::Exercises},
        {"flashcards", LessonStep::Flashcards},  {"practice", LessonStep::Practice},
    };
    for (const auto &[name, step] : steps) {
        scenes.append({.name = u"lesson-step-"_s + QString::fromLatin1(name),
                       .act = [step](SceneContext &context, QWidget &view) {
                           openLesson(context, view, step);
                       }});
    }
    scenes.append({.name = u"lesson-menu-sheet"_s,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           LessonFlowPage *page = openLesson(context, view, LessonStep::Practice);
                           // The bar may be missing, in which case the lesson is pictured without
                           // its sheet.
                           if (page->navigationBar()) page->navigationBar()->showMenuSheet();
                       },
                   .widths = {800}});
    scenes.append({.name = u"lesson-summary"_s, .act = [](SceneContext &context, QWidget &view) {
                       noReminderPrompt(context);
                       openLesson(context, view, LessonStep::Summary);
                   }});
    scenes.append({.name = u"lesson-summary-exit-dialog"_s,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           noReminderPrompt(context);
                           openLesson(context, view, LessonStep::Summary)->handleBack();
                           QCoreApplication::processEvents();
                       },
                   .reset = closeDialogs});
    scenes.append({.name = u"lesson-placement-skip-dialog"_s,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           // Marked before the lesson opens, so that the page finds the placement
                           // pending from its start.
                           finish(context.registry.get<UserProfileCubit>().markPlacementPending());
                           LessonFlowPage *page = openLesson(context, view, LessonStep::Reading);
                           // Jumps straight to the exercises instead of completing the steps
                           // before them. The events are handled before advancing, so that the
                           // page is already on that step when it is asked to leave it.
                           page->lesson().jumpToStep(LessonStep::Exercises);
                           QCoreApplication::processEvents();
                           page->advanceStep();
                           QCoreApplication::processEvents();
                       },
                   .reset = endPlacement});
    scenes.append({.name = u"lesson-placement-calibration"_s,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           finish(context.registry.get<UserProfileCubit>().markPlacementPending());
                           LessonFlowPage *page = openLesson(context, view, LessonStep::Reading);
                           page->lesson().jumpToStep(LessonStep::Summary);
                           for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
                       },
                   .reset = endPlacement});
});

}  // namespace
