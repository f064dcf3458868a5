/*
 * Starts the activity of a step or satellite, waits for its generated content and publishes where
 * to go, then brings the roadmap up to date once the opened page is left. Both kinds of start run
 * through startActivity, which passes one run handle down to the polling loop; a newer start or a
 * cancel flags that handle, and the waiting code checks it after suspending. A ready content id is
 * stored in the roadmap before the state receives a navigation path or, for a main scenario, a
 * scenario id. Failures end loading and set an error, and listening failures also fill the
 * recoverable fields. The opening methods push the page and, on return to the opener, mark the
 * step or reload.
 */
#include "account/user_context_service.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/roadmap/roadmap_repository.h"
#include "domain/roadmap_rules.h"
#include "frame/router/app_router.h"
#include "frame/router/routes.h"
#include "roadmap/roadmap_cubit.h"

using namespace Qt::StringLiterals;

namespace {

const QString kRoadmapNotReady = u"Roadmap is not ready yet. Please try again."_s;
const QString kStepContentFailed = u"Content generation failed. Please try again."_s;
const QString kSatelliteContentFailed = u"Activity failed to generate. Please try again."_s;
const QString kDefaultTutorTopic = u"Conversation Practice"_s;

// Identifies a job built locally to report a cancelled start, which callers must tell apart from
// an empty result: the former ends quietly, the latter is shown as a failure.
const QString kCancelledJobId = u"__cancelled__"_s;
const QString kCancelledStatus = u"CANCELLED"_s;

// What a wait answers when its start was cancelled.
ContentGenerationJob cancelledJob() {
    ContentGenerationJob job;
    job.id = kCancelledJobId;
    job.status = kCancelledStatus;
    return job;
}

bool isCancelledJob(const std::optional<ContentGenerationJob> &job) {
    // Compares whole jobs, so a cancelled job with any further field filled in would no longer be
    // recognised.
    return job && *job == cancelledJob();
}

// The wait ends on success or failure of this one activity, or when the job as a whole failed. The
// job status is compared in upper case, so "failed" and "Failed" both count.
bool endsWait(const ContentGenerationJob &job, RoadmapActivity activity) {
    return jobActivityReady(job, activity) || jobActivityFailed(job, activity) ||
           job.status.toUpper() == u"FAILED";
}

// The content id of a job that has the activity's content ready.
std::optional<QString> readyContentId(const std::optional<ContentGenerationJob> &job,
                                      RoadmapActivity activity) {
    if (!job || !jobActivityReady(*job, activity)) return std::nullopt;
    std::optional<QString> id = jobContentId(*job, activity);
    // A ready activity without a usable id is treated like missing content, so callers need a
    // single check before navigating.
    if (!id || id->isEmpty()) return std::nullopt;
    return id;
}

// The job's own message wins when it has text. A wait that ran out of fetches has no job and gets
// the fallback.
QString failureMessageOf(const std::optional<ContentGenerationJob> &job, const QString &fallback) {
    if (job && job->failureMessage && !job->failureMessage->isEmpty()) return *job->failureMessage;
    return fallback;
}

QString locationText(const QUrl &location) { return AppLocation::text(location); }

}  // namespace

// Callers do not await this, so the task and label are taken by value and live in the coroutine
// frame. A failed write is only logged; the local change it mirrors is not rolled back.
QCoro::Task<> RoadmapCubit::mirrorToCloud(QCoro::Task<Roadmap> write, QString label) {
    try {
        (void)co_await std::move(write);
    } catch (const std::exception &error) {
        logLine(label + u" failed: "_s + describeException(error));
    }
}

QString RoadmapCubit::failureText(const std::exception &error) {
    // The corrupt-roadmap text is shown as written, without the exception's kind.
    if (const auto *invalid = dynamic_cast<const InvalidRoadmapException *>(&error))
        return invalid->message();
    return describeException(error);
}

// --- bookkeeping of starts --------------------------------------------------------------

RoadmapCubit::StartHandle RoadmapCubit::beginStart() {
    // At most one start is current. The older coroutine shares this object through its own handle,
    // so the flag reaches it even while it is suspended.
    if (_activeStart) _activeStart->cancelled = true;
    _activeStart = std::make_shared<StartRun>();
    return _activeStart;
}

void RoadmapCubit::endStart(const StartHandle &run) {
    // A replaced start may finish late: if B has taken over from A, A's call finds B here and must
    // leave it in place.
    if (_activeStart == run) _activeStart.reset();
}

void RoadmapCubit::cancelStartStep() {
    // The handle is detached before the emission, so the cancelled coroutine later finds itself no
    // longer current. Loading ends at once, without waiting for the suspended request or sleep to
    // return.
    const StartHandle run = std::exchange(_activeStart, nullptr);
    if (run) run->cancelled = true;
    if (!state().isLoading) return;
    emitChanges({.isLoading = set(false)});
}

void RoadmapCubit::resetGeneration() {
    // Fields not named in such a patch keep their values, so optional ones need an explicit clear;
    // error and navigationPath are left as they are.
    emitChanges({.isLoading = set(false),
                 .isGenerating = set(false),
                 .generatedScenarioId = clear,
                 .loadingStepIndex = clear});
}

void RoadmapCubit::resetNavigationPath() { emitChanges({.navigationPath = clear}); }

void RoadmapCubit::clearRecoverableContentFailure() {
    emitChanges({.recoverableStepIndex = clear,
                 .recoverableSatelliteIndex = clear,
                 .recoverableError = clear});
}

// --- starts ----------------------------------------------------------------------------

QCoro::Task<> RoadmapCubit::startStep(RoadmapStep step, int index) {
    // Exactly one of step and satellite is filled in by the two entry points, and satelliteIndex
    // comes only with a satellite. startActivity dereferences them on that basis.
    return startActivity(index, std::move(step), std::nullopt, std::nullopt);
}

QCoro::Task<> RoadmapCubit::startSatelliteStep(int stepIndex, RoadmapSatelliteStep satellite,
                                               int satelliteIndex) {
    return startActivity(stepIndex, std::nullopt, std::move(satellite), satelliteIndex);
}

// The start of a main step (`step`) or of a satellite (`satellite` at `satelliteIndex`).
QCoro::Task<> RoadmapCubit::startActivity(int stepIndex, std::optional<RoadmapStep> step,
                                          std::optional<RoadmapSatelliteStep> satellite,
                                          std::optional<int> satelliteIndex) {
    const Guard self(this);
    // Returns before beginStart, so a call without a roadmap does not cancel a start already
    // running.
    if (!state().roadmap) co_return;
    const StartHandle run = beginStart();
    // Stays unset for a main step, in which case the emission does not touch activeSatelliteIndex.
    Patch<int> activeSatellite;
    if (satelliteIndex) activeSatellite = set(*satelliteIndex);
    emitChanges({.isLoading = set(true),
                 .error = clear,
                 .loadingStepIndex = set(stepIndex),
                 .recoverableStepIndex = clear,
                 .recoverableSatelliteIndex = clear,
                 .recoverableError = clear,
                 .activeSatelliteIndex = activeSatellite});
    // A snapshot for the whole start, since the state may be replaced while the coroutine is
    // suspended.
    const Roadmap roadmap = *state().roadmap;
    // Loading is already on at this point, so this exit has to turn it off and release the run
    // itself.
    if (!roadmap.id) {
        emitChanges({.isLoading = set(false), .error = set(kRoadmapNotReady)});
        endStart(run);
        co_return;
    }

    std::optional<QString> failure;
    try {
        // Growth starts early when this activity will complete the last step.
        const bool finishesStep =
            satellite ? stepIndex >= 0 && stepIndex < roadmap.steps.size() &&
                            isFinishingSatellite(roadmap.steps[stepIndex], *satelliteIndex)
                      : mainFinishesStep(*step);
        if (finishesStep) maybePrefetchNextStep(stepIndex);
        const QString source = _userContext.learningProfile().nativeLanguage();
        // Requests the node after this one alongside the current start: starting step 2 passes 3.
        // The call is not awaited, so it does not hold up the activity being opened.
        ensureNodeAhead(*roadmap.id, stepIndex + 1, source);
        if (satellite) {
            co_await startSatelliteViaOrchestrator(stepIndex, roadmap, *satellite, *satelliteIndex,
                                                   source, run);
        } else {
            co_await startStepViaOrchestrator(roadmap, source, *step, stepIndex, run);
        }
    } catch (const std::exception &error) {
        // Only the text is kept here; the state is not touched until the checks below show that
        // the holder still exists and the run is still wanted.
        failure = failureText(error);
    }
    if (!self) co_return;
    // An error from a cancelled run is dropped, because publishing it would end the loading and
    // set the error of a newer start.
    if (failure && !stopped(self, run)) {
        debugLine(u"Start at step "_s + QString::number(stepIndex) + u" failed: " + *failure);
        const std::optional<QString> kind = satellite ? satellite->type : step->contentType;
        // Exceptions bypass failActivity, so a listening activity gets its recoverable fields here
        // as well. Those name the step and satellite to which the failure belongs.
        if (kind == u"listening")
            markRecoverableListeningFailure(*failure, stepIndex, satelliteIndex);
        emitChanges({.isLoading = set(false), .error = set(*failure)});
    }
    endStart(run);
}

// Arguments are taken by value because the coroutine outlives the calls that build them.
// Exceptions are left to startActivity, which turns them into the error state.
QCoro::Task<> RoadmapCubit::startStepViaOrchestrator(Roadmap roadmap, QString sourceLanguage,
                                                     RoadmapStep step, int index, StartHandle run) {
    const Guard self(this);
    const RoadmapActivity activity = roadmapActivityFor(step.contentType);
    const QString roadmapId = *roadmap.id;
    const std::optional<ContentGenerationJob> job =
        co_await ensureAndPollActivity(activity, roadmapId, sourceLanguage, index, run);
    // Nothing is published for a cancelled wait: ensureAndPollActivity has already settled the
    // loading flag.
    if (!alive(self) || isCancelledJob(job)) co_return;

    const std::optional<QString> contentId = readyContentId(job, activity);
    // Reached when no job came back, the fetches ran out, generation failed or the id was empty.
    if (!contentId) {
        failActivity(index, std::nullopt, activity, failureMessageOf(job, kStepContentFailed));
        co_return;
    }
    // Stored before the result is published, so listeners that react to it already find the id in
    // the roadmap. If storing throws, no navigation is published.
    persistStepContentId(index, *contentId);
    // A main scenario publishes only its content id; no path is built here, unlike for the other
    // activities.
    if (activity == RoadmapActivity::scenario) {
        emitChanges({.isLoading = set(false), .generatedScenarioId = set(*contentId)});
        co_return;
    }
    // Apart from scenarios, which returned above, every activity other than listening opens the
    // reading route.
    const QStringView path =
        activity == RoadmapActivity::listening ? RoutePaths::kListening : RoutePaths::kReading;
    const QUrl location = SessionArgs{contentId, roadmapId, index, std::nullopt}.toLocation(path);
    emitChanges({.isLoading = set(false), .navigationPath = set(locationText(location))});
}

// Follows the same course as a main step, but scenarios too end in a navigation path, and each
// path carries the satellite index.
QCoro::Task<> RoadmapCubit::startSatelliteViaOrchestrator(int stepIndex, Roadmap roadmap,
                                                          RoadmapSatelliteStep satellite,
                                                          int satelliteIndex,
                                                          QString sourceLanguage, StartHandle run) {
    const Guard self(this);
    const RoadmapActivity activity = roadmapActivityFor(satellite.type);
    const QString roadmapId = *roadmap.id;
    // The satellite index is not part of the request: content is picked from the step's job by
    // activity alone.
    const std::optional<ContentGenerationJob> job =
        co_await ensureAndPollActivity(activity, roadmapId, sourceLanguage, stepIndex, run);
    if (!alive(self) || isCancelledJob(job)) co_return;

    const std::optional<QString> contentId = readyContentId(job, activity);
    if (!contentId) {
        failActivity(stepIndex, satelliteIndex, activity,
                     failureMessageOf(job, kSatelliteContentFailed));
        co_return;
    }
    persistSatelliteContentId(stepIndex, satelliteIndex, *contentId);

    // The route depends on the satellite's type text rather than on the mapped activity, and types
    // not named here open a conversation.
    QUrl location;
    if (satellite.type == u"listening") {
        location = SessionArgs{contentId, roadmapId, stepIndex, satelliteIndex}.toLocation(
            RoutePaths::kListening);
    } else if (satellite.type == u"reading") {
        location = SessionArgs{contentId, roadmapId, stepIndex, satelliteIndex}.toLocation(
            RoutePaths::kReading);
    } else if (satellite.type == u"tutor_bot") {
        TutorArgs tutor;
        // An empty context gets the default topic; placeholders are then filled in either way. The
        // tutor location takes no content id, though reaching this point still required ready
        // content.
        tutor.topic = substitutePlaceholders(satellite.context.isEmpty() ? kDefaultTutorTopic
                                                                         : satellite.context);
        tutor.roadmapId = roadmapId;
        tutor.stepIndex = stepIndex;
        tutor.satelliteIndex = satelliteIndex;
        location = tutor.toLocation();
    } else {
        location = ConversationArgs{*contentId, roadmapId, stepIndex, satelliteIndex}.toLocation();
    }
    emitChanges({.isLoading = set(false), .navigationPath = set(locationText(location))});
}

// --- the content job -------------------------------------------------------------------

QCoro::Task<std::optional<ContentGenerationJob>> RoadmapCubit::ensureAndPollActivity(
    RoadmapActivity activity, QString roadmapId, QString sourceLanguage, int nodeIndex,
    StartHandle run) {
    // Gives three kinds of answer: the job that ended the wait, an empty optional when there was
    // no job or the fetches ran out, and the cancelled job when the run was stopped. Exceptions
    // from the first request pass through to the caller.
    const Guard self(this);
    const std::optional<QString> source = sourceLanguage;
    const std::optional<ContentGenerationJob> job =
        co_await _roadmaps.ensureNodeContent(roadmapId, nodeIndex, source);
    std::optional<ContentGenerationJob> result;
    // A run stopped during the request skips polling entirely and falls through to the cancelled
    // answer.
    if (job && !stopped(self, run)) {
        const QString jobId = job->id;
        result = co_await pollJobForActivity(activity, *job, run, jobId);
    }
    if (!stopped(self, run)) co_return result;
    // Cancelled: the cancel published the end of loading already, unless a newer start runs.
    if (alive(self) && (!_activeStart || _activeStart == run))
        emitChanges({.isLoading = set(false)});
    co_return cancelledJob();
}

QCoro::Task<std::optional<ContentGenerationJob>> RoadmapCubit::pollJobForActivity(
    RoadmapActivity activity, ContentGenerationJob job, StartHandle run, QString jobId) {
    const Guard self(this);
    // These members are bound before the first suspension, so the loop does not have to reach them
    // through the holder later.
    Sleeper &sleeper = _sleeper;
    IRoadmapRepository &roadmaps = _roadmaps;
    const std::chrono::milliseconds interval = kContentPollInterval;
    ContentGenerationJob current = std::move(job);
    // The job is examined before the first sleep, so one that arrives ready returns without delay
    // or fetch. The limit is tested after the examination, so the last fetch still counts: with a
    // limit of 2 the order is examine, sleep, fetch, examine, sleep, fetch, examine, give up.
    for (int fetches = 0;;) {
        if (stopped(self, run)) co_return std::nullopt;
        if (endsWait(current, activity)) co_return current;
        if (fetches >= kMaxContentJobFetches) {
            debugLine(u"Content job "_s + jobId + u" not ready after " + QString::number(fetches) +
                      u" fetches");
            co_return std::nullopt;
        }
        co_await sleeper.sleep(interval);
        // Checked again after the pause, so a start cancelled meanwhile sends no further request.
        if (stopped(self, run)) co_return std::nullopt;
        // Counted before the request, so failing fetches use up the limit too and a service that
        // keeps failing cannot hold the loop forever.
        ++fetches;
        std::optional<ContentGenerationJob> fetched;
        try {
            // jobId stays the one first requested, while current is replaced by what each fetch
            // brings. An exception costs one attempt and does not end the wait.
            fetched = co_await roadmaps.getContentJob(jobId);
        } catch (const std::exception &error) {
            debugLine(u"Content job fetch failed: "_s + describeException(error));
        }
        // A fetch that brings nothing keeps the job known last.
        if (fetched) current = std::move(*fetched);
    }
}

// --- outcomes --------------------------------------------------------------------------

void RoadmapCubit::failActivity(int stepIndex, std::optional<int> satelliteIndex,
                                RoadmapActivity activity, const QString &message) {
    if (activity == RoadmapActivity::listening)
        markRecoverableListeningFailure(message, stepIndex, satelliteIndex);
    if (isClosed()) return;
    // A single emission ends loading and sets the message, so listeners get both together.
    emitChanges({.isLoading = set(false), .error = set(message)});
}

void RoadmapCubit::markRecoverableListeningFailure(const QString &message, int stepIndex,
                                                   std::optional<int> satelliteIndex) {
    // The optional index is handed over as it is: a main step passes an empty one, so the index of
    // an earlier satellite failure does not linger.
    emitChanges({.recoverableStepIndex = set(stepIndex),
                 .recoverableSatelliteIndex = set(satelliteIndex),
                 .recoverableError = set(message)});
}

// Changes the state first, then the cache and the cloud, neither of which is awaited. A missing
// roadmap, a missing id or an index out of range is skipped silently, and the start still goes on
// to navigate.
void RoadmapCubit::persistStepContentId(int index, const QString &contentId) {
    const std::optional<Roadmap> &roadmap = state().roadmap;
    if (!roadmap || !roadmap->id || index < 0 || index >= roadmap->steps.size()) return;
    const RoadmapStep &step = roadmap->steps[index];
    // Starting a step again with the same content ends here, sparing an emission and two writes.
    if (step.generatedContentId == contentId) return;
    // Copied because step refers into the state that the emission below replaces. The cloud call
    // takes a status, so the present one is sent back unchanged.
    const QString status = step.status;
    QList<RoadmapStep> steps = roadmap->steps;
    steps[index] = step.copyWith({.generatedContentId = set(contentId)});
    const Roadmap changed = roadmap->copyWith({.steps = set(std::move(steps))});
    // Throws before the emission, so a roadmap that cannot be cached is not published either.
    const QString targetLanguage = RoadmapValidation::requireTargetLanguage(changed);
    const QString roadmapId = *changed.id;

    emitChanges({.roadmap = set(changed)});
    cacheRoadmap(targetLanguage, changed);
    // The whole changed roadmap goes along with the write, next to the single id.
    NodeProgressOptions options{.generatedContentId = contentId, .roadmapSnapshot = changed};
    mirrorToCloud(_roadmaps.updateNodeProgress(roadmapId, index, status, std::move(options)),
                  u"Recording the content id of step "_s + QString::number(index));
}

void RoadmapCubit::persistSatelliteContentId(int stepIndex, int satelliteIndex,
                                             const QString &contentId) {
    const std::optional<Roadmap> &roadmap = state().roadmap;
    if (!roadmap || !roadmap->id || stepIndex < 0 || stepIndex >= roadmap->steps.size()) return;
    const RoadmapStep &step = roadmap->steps[stepIndex];
    if (!step.satelliteSteps || satelliteIndex < 0 || satelliteIndex >= step.satelliteSteps->size())
        return;
    // satellite and step both refer into the held roadmap, so what is needed after the emission,
    // such as the status, is copied out first.
    const RoadmapSatelliteStep &satellite = (*step.satelliteSteps)[satelliteIndex];
    if (satellite.generatedContentId == contentId) return;
    const QString status = satellite.status;
    // The change is rebuilt from the inside out: the satellite list, the step holding it, the step
    // list and then the roadmap. The held roadmap stays as it was until the emission.
    QList<RoadmapSatelliteStep> satellites = *step.satelliteSteps;
    satellites[satelliteIndex].generatedContentId = contentId;
    QList<RoadmapStep> steps = roadmap->steps;
    steps[stepIndex] = step.copyWith({.satelliteSteps = set(std::move(satellites))});
    const Roadmap changed = roadmap->copyWith({.steps = set(std::move(steps))});
    const QString targetLanguage = RoadmapValidation::requireTargetLanguage(changed);
    const QString roadmapId = *changed.id;

    emitChanges({.roadmap = set(changed)});
    cacheRoadmap(targetLanguage, changed);
    SatelliteProgressOptions options{.generatedContentId = contentId, .roadmapSnapshot = changed};
    mirrorToCloud(_roadmaps.updateSatelliteProgress(roadmapId, stepIndex, satelliteIndex, status,
                                                    std::move(options)),
                  u"Recording the content id of satellite "_s + QString::number(satelliteIndex) +
                      u" of step " + QString::number(stepIndex));
}

QString RoadmapCubit::substitutePlaceholders(const QString &text) const {
    // Text without an opening placeholder is returned untouched, without asking for interests or
    // profession.
    if (!text.contains(u"${")) return text;
    // The leading :: is required: the member of the same name would otherwise hide the free
    // function, and the call with three arguments would not compile.
    return ::substitutePlaceholders(text, _userContext.interests(), _userContext.profession());
}

// What was opened left back to the page that opened it. A page that went, or whose place was
// taken when the activity left with a replaced stack (a new roadmap page loads its own, other
// pages show no roadmap), and a closed holder have nothing to bring up to date. A page leaving
// is still there while it slides out, hence the look at the stack.
bool RoadmapCubit::backOnOpener(const Lifetime::Watch &page, const AppRouter *router,
                                quint64 opener) const {
    // The order matters: the router is only dereferenced once the page is known to exist.
    return page.alive() && !isClosed() && router->top().key == opener;
}

// Suspends for as long as the lesson is open. Afterwards a finished lesson with a known step is
// marked locally, and any other return reloads the roadmap.
QCoro::Task<> RoadmapCubit::openLesson(AppRouter *router, QUrl location,
                                       std::optional<int> stepIndex, QString targetLanguage,
                                       Lifetime::Watch page) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        resetGeneration();
        // Must be read before the push, because afterwards the top of the stack is the lesson
        // itself.
        const quint64 opener = router->top().key;
        const QVariant result = co_await router->push(location);
        // Throws ReleasedError when the holder is gone, which skips every member access below.
        alive.check();
        if (!backOnOpener(page, router, opener)) co_return;
        resetGeneration();
        resetNavigationPath();
        // Only a real bool counts. toBool alone would also accept other values, such as a non-zero
        // number or the text "done".
        const bool finished = result.typeId() == QMetaType::Bool && result.toBool();
        if (finished && stepIndex) {
            // No reload is needed here, since publishing the mark already triggers a background
            // refresh. If the step was completed before, the mark does nothing.
            markMainStepCompletedOptimistically(*stepIndex);
            co_return;
        }
        loadRoadmap(targetLanguage, {.cefrLevel = {}, .force = true});
    } catch (const ReleasedError &) {
        // The holder went while the lesson was open.
    } catch (const std::exception &error) {
        diag::print(u"RoadmapCubit", u"Back from the lesson: "_s + describeException(error));
    }
}

// Unlike openLesson, ignores what the page returns and reloads on each return to the opener, so
// progress made there shows up through the loaded roadmap.
QCoro::Task<> RoadmapCubit::openPath(AppRouter *router, QUrl location, QString targetLanguage,
                                     Lifetime::Watch page) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        // Cleared before the push, so the path is no longer in the state while its page is open.
        resetNavigationPath();
        const quint64 opener = router->top().key;
        co_await router->push(location);
        alive.check();
        if (!backOnOpener(page, router, opener)) co_return;
        resetGeneration();
        loadRoadmap(targetLanguage, {.cefrLevel = {}, .force = true});
    } catch (const ReleasedError &) {
        // The holder went while the activity was open.
    } catch (const std::exception &error) {
        diag::print(u"RoadmapCubit", u"Back from the activity: "_s + describeException(error));
    }
}
