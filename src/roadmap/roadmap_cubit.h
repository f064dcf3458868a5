#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/sleeper.h"
#include "core/state_cell.h"
#include "domain/content_generation_job.h"
#include "roadmap/roadmap_state.h"
#include "roadmap/roadmap_state_helpers.h"

class AppRouter;
class CurrentUser;
class IGenUiService;
class IRoadmapRepository;
class LocalStorageService;
class StepCelebrationService;
class UserContextService;

// The named arguments of RoadmapCubit::loadRoadmap.
struct RoadmapLoadOptions {
    // With a level, a load that finds nothing generates the first roadmap of that level.
    std::optional<QString> cefrLevel;
    // Runs even while another load or a generation is running.
    bool force = false;
};

// What the developer's unlock of the current step came to.
enum class DevUnlockOutcome {
    nothingToUnlock,  // no roadmap, or every step is complete
    saved,            // unlocked and written to the cloud
    keptLocallyOnly,  // unlocked on this device; the cloud refused (the state's error says why)
};

// The one app-wide holder of the learner's current roadmap. Loads show the roadmap cached for
// (owner, target language) first and compare it with the cloud copy in the background; a
// learner with no roadmap gets a generated first step, and the roadmap grows by one generated
// step whenever every step is complete. Completions made on this device survive cloud copies
// that lag behind. Starting an activity makes sure of its content through the node's
// content job and then publishes what to open: `generatedScenarioId` for a scenario main
// step, `navigationPath` for everything else. Every wait ends with a check that the holder is still
// there and open; a closed holder publishes nothing.
class RoadmapCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kGrowthTimeLimit{60};
    static constexpr std::chrono::seconds kContentPollInterval{3};
    static constexpr int kMaxContentJobFetches = 100;

    using LoadOptions = RoadmapLoadOptions;

    RoadmapCubit(IGenUiService &genUi, UserContextService &userContext,
                 IRoadmapRepository &roadmaps, StepCelebrationService &celebrations,
                 LocalStorageService &storage, CurrentUser &currentUser,
                 const Clock &clock = SystemClock::instance(),
                 Sleeper &sleeper = TimerSleeper::instance(), QObject *parent = nullptr);
    ~RoadmapCubit() override;

    [[nodiscard]] const RoadmapState &state() const { return _state.get(); }

    // None of these raise; each completes when its work (not the background work it starts)
    // is over.
    QCoro::Task<> loadRoadmap(QString targetLanguage, LoadOptions options = {});
    QCoro::Task<> loadAndRefresh(QString cefrLevel, QString targetLanguage);
    QCoro::Task<> generateRoadmap(QString cefrLevel, QString targetLanguage);
    // Grows the roadmap by the next generated step, one growth at a time; unless forced, only
    // when every step is fully complete.
    QCoro::Task<> fetchMoreSteps(bool force = false);
    void clearError();

    // Starting activities. Each publishes `isLoading` with `loadingStepIndex` (and, for a
    // satellite, `activeSatelliteIndex`), waits for the content, and ends with
    // `generatedScenarioId` or `navigationPath`, or with `error` (for listening content also
    // the recoverable fields). Nothing happens without a roadmap. The screen acknowledges with
    // resetGeneration() and resetNavigationPath().
    QCoro::Task<> startStep(RoadmapStep step, int index);
    QCoro::Task<> startSatelliteStep(int stepIndex, RoadmapSatelliteStep satellite,
                                     int satelliteIndex);
    // The waiting start ends without opening anything; `isLoading` goes false at once.
    void cancelStartStep();
    void resetGeneration();
    void resetNavigationPath();
    void clearRecoverableContentFailure();

    // Opening what a start published: acknowledges it, pushes the location on `router` and,
    // once that page is popped while the opening `page` is still there, brings the roadmap of
    // `targetLanguage` up to date: a lesson popped with `true` shows its main step completed
    // at once, anything else reloads the roadmap. Never raise.
    QCoro::Task<> openLesson(AppRouter *router, QUrl location, std::optional<int> stepIndex,
                             QString targetLanguage, Lifetime::Watch page);
    QCoro::Task<> openPath(AppRouter *router, QUrl location, QString targetLanguage,
                           Lifetime::Watch page);

    // Shows a completion at once, on this device only (state and cache; no cloud write). A
    // step that a satellite completes fully raises one "stepDone" celebration. Raise
    // InvalidRoadmapException, publishing nothing, when the roadmap has no target language.
    void markMainStepCompletedOptimistically(int stepIndex);
    void markSatelliteCompletedOptimistically(int stepIndex, int satelliteIndex);

    // Developer tools. The next activity completed (with its celebration and a background
    // cloud write): "anchor of step i" or "satellite j of step i", none when the roadmap is
    // done. Raises InvalidRoadmapException as the marks do.
    std::optional<QString> devCompleteCurrentActivity();
    // The current step and every satellite of it completed, written to the cloud. Raises
    // InvalidRoadmapException, publishing nothing, when the roadmap has no target language.
    QCoro::Task<DevUnlockOutcome> devUnlockCurrentStep();

    // Back to the initial state; this roadmap's language loses its cache entries.
    void clearRoadmap();
    // Removes every cached roadmap on the device, of every user and language. Never raises.
    QCoro::Task<> clearLocalRoadmapCache();

    void close();
    [[nodiscard]] bool isClosed() const { return _state.isClosed(); }

Q_SIGNALS:
    void stateChanged(const RoadmapState &state);

private:
    using Guard = QPointer<RoadmapCubit>;

    // Debug builds only.
    static void debugLine(const QString &message);
    // "[RoadmapCubit] " + message, in every build type.
    static void logLine(const QString &message);
    // Still there and open after a wait.
    [[nodiscard]] static bool alive(const Guard &self) { return self && !self->isClosed(); }
    void emitState(RoadmapState next);
    [[nodiscard]] bool backOnOpener(const Lifetime::Watch &page, const AppRouter *router,
                                    quint64 opener) const;
    void emitChanges(const RoadmapState::Changes &changes);

    // Loading.
    QCoro::Task<> loadRoadmapAsync(QString targetLanguage, LoadOptions options);
    QCoro::Task<> revalidateRoadmap(std::optional<QString> roadmapId, QString targetLanguage);
    [[nodiscard]] Roadmap preserveLocalCompletions(const Roadmap &fetched) const;
    QCoro::Task<QString> getCurrentUserId();

    // The cache: two entries per owner and target language in the key-value store.
    QCoro::Task<QString> scopedCacheKey(QString prefix, QString targetLanguage);
    QCoro::Task<std::optional<Roadmap>> getCachedRoadmap(QString targetLanguage);
    QCoro::Task<std::optional<QString>> getCachedRoadmapId(QString targetLanguage);
    QCoro::Task<> cacheRoadmap(QString targetLanguage, Roadmap roadmap);
    QCoro::Task<> cacheRoadmapId(QString targetLanguage, QString id);
    QCoro::Task<> clearCachedRoadmap(QString targetLanguage);
    QCoro::Task<> writeScoped(QString prefix, QString targetLanguage, QString value);
    // Writes value under the scoped key and drops the unscoped one of earlier versions.
    QCoro::Task<> writeAt(QString key, QString unscoped, QString value);

    // Generation and growth.
    QCoro::Task<> generateRoadmapAsync(QString cefrLevel, QString targetLanguage);
    QCoro::Task<> fetchMoreStepsAsync(bool force);
    [[nodiscard]] static bool shouldCreateNextStep(const Roadmap &roadmap);
    void triggerBackgroundRefresh(const Roadmap &roadmap);
    // Early growth when the learner starts the activity that completes the last step.
    void maybePrefetchNextStep(int stepIndex);

    // Look-ahead of step content, one request per roadmap and step for the holder's life.
    void warmNextActivity(const Roadmap &roadmap);
    void prefetchAhead(const Roadmap &roadmap);
    void ensureNodeAhead(QString roadmapId, int stepIndex, std::optional<QString> sourceLanguage);
    QCoro::Task<> requestNodeContent(QString key, QString roadmapId, int stepIndex,
                                     std::optional<QString> sourceLanguage);
    [[nodiscard]] std::optional<QString> nativeLanguage() const;

    // Starting activities; one start waits at a time, a newer one supersedes it silently.
    struct StartRun {
        bool cancelled = false;
    };
    using StartHandle = std::shared_ptr<StartRun>;
    StartHandle beginStart();
    void endStart(const StartHandle &run);
    [[nodiscard]] static bool stopped(const Guard &self, const StartHandle &run) {
        return run->cancelled || !alive(self);
    }
    // Writes that only mirror this device's state to the cloud: nothing waits for them, and a
    // failure leaves the local state as it is.
    static QCoro::Task<> mirrorToCloud(QCoro::Task<Roadmap> write, QString label);
    // The failure as the learner sees it.
    [[nodiscard]] static QString failureText(const std::exception &error);
    QCoro::Task<> startActivity(int stepIndex, std::optional<RoadmapStep> step,
                                std::optional<RoadmapSatelliteStep> satellite,
                                std::optional<int> satelliteIndex);
    QCoro::Task<> startStepViaOrchestrator(Roadmap roadmap, QString sourceLanguage,
                                           RoadmapStep step, int index, StartHandle run);
    QCoro::Task<> startSatelliteViaOrchestrator(int stepIndex, Roadmap roadmap,
                                                RoadmapSatelliteStep satellite, int satelliteIndex,
                                                QString sourceLanguage, StartHandle run);
    QCoro::Task<std::optional<ContentGenerationJob>> ensureAndPollActivity(RoadmapActivity activity,
                                                                           QString roadmapId,
                                                                           QString sourceLanguage,
                                                                           int nodeIndex,
                                                                           StartHandle run);
    QCoro::Task<std::optional<ContentGenerationJob>> pollJobForActivity(RoadmapActivity activity,
                                                                        ContentGenerationJob job,
                                                                        StartHandle run,
                                                                        QString jobId);
    void failActivity(int stepIndex, std::optional<int> satelliteIndex, RoadmapActivity activity,
                      const QString &message);
    void markRecoverableListeningFailure(const QString &message, int stepIndex,
                                         std::optional<int> satelliteIndex);
    void persistStepContentId(int index, const QString &contentId);
    void persistSatelliteContentId(int stepIndex, int satelliteIndex, const QString &contentId);
    [[nodiscard]] QString substitutePlaceholders(const QString &text) const;

    // Completion marks.
    void publishMarked(const Roadmap &marked);
    void detectStepCompletions(const Roadmap &roadmap);
    // The completion tracker, refilled from every roadmap a load or a changed revalidation
    // publishes, so completions that arrive from the cloud raise no celebration.
    void seedCompletionTracker(const Roadmap &roadmap);
    void resetCompletionTracker();

    IGenUiService &_genUi;
    UserContextService &_userContext;
    IRoadmapRepository &_roadmaps;
    StepCelebrationService &_celebrations;
    LocalStorageService &_storage;
    CurrentUser &_currentUser;
    const Clock &_clock;
    Sleeper &_sleeper;
    // The owner of local data: the signed-in identity, or "guest".
    std::function<QCoro::Task<QString>()> _dbOwnerProvider;
    StateCell<RoadmapState> _state;
    // The cached roadmap last read or written, with the text it was read from: every open of
    // a page asks for the cache again, and reading a long roadmap's text anew each time cost
    // more than the rest of the page.
    struct ParsedCache {
        QString key;
        QString text;
        Roadmap roadmap;
    };
    std::optional<ParsedCache> _parsedCache;

    QSet<int> _fullyCompleteSteps;
    QSet<int> _mainCompletedSteps;
    bool _trackerSeeded = false;
    QSet<QString> _ensuredNodeKeys;
    StartHandle _activeStart;
    Lifetime _lifetime;
};
