#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "core/clock.h"
#include "core/sleeper.h"
#include "core/state_cell.h"
#include "roadmap/roadmap_state.h"

class CurrentUser;
class IGenUiService;
class IRoadmapRepository;
class LocalStorageService;
class UserContextService;

// The named arguments of RoadmapCubit::loadRoadmap.
struct RoadmapLoadOptions {
    // With a level, a load that finds nothing generates the first roadmap of that level.
    std::optional<QString> cefrLevel;
    // Runs even while another load or a generation is running.
    bool force = false;
};

// The one app-wide holder of the learner's current roadmap. Loads show the roadmap cached for
// (owner, target language) first and compare it with the cloud copy in the background; a
// learner with no roadmap gets a generated first step, and the roadmap grows by one generated
// step whenever every step is complete. Completions made on this device survive cloud copies
// that lag behind. Every wait ends with a check that the holder is still there and open; a
// closed holder publishes nothing.
class RoadmapCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kGrowthTimeLimit{60};

    using LoadOptions = RoadmapLoadOptions;

    RoadmapCubit(IGenUiService &genUi, UserContextService &userContext,
                 IRoadmapRepository &roadmaps, LocalStorageService &storage,
                 CurrentUser &currentUser, const Clock &clock = SystemClock::instance(),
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

    void close();
    [[nodiscard]] bool isClosed() const { return _state.isClosed(); }

Q_SIGNALS:
    void stateChanged(const RoadmapState &state);

private:
    using Guard = QPointer<RoadmapCubit>;

    // Still there and open after a wait.
    [[nodiscard]] static bool alive(const Guard &self) { return self && !self->isClosed(); }
    void emitState(RoadmapState next);
    void emitChanges(const RoadmapState::Changes &changes) {
        emitState(_state.get().copyWith(changes));
    }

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

    // The completion tracker, refilled from every roadmap a load or a changed revalidation
    // publishes, so completions that arrive from the cloud raise no celebration.
    void seedCompletionTracker(const Roadmap &roadmap);

    IGenUiService &_genUi;
    UserContextService &_userContext;
    IRoadmapRepository &_roadmaps;
    LocalStorageService &_storage;
    CurrentUser &_currentUser;
    const Clock &_clock;
    Sleeper &_sleeper;
    // The owner of local data: the signed-in identity, or "guest".
    std::function<QCoro::Task<QString>()> _dbOwnerProvider;
    StateCell<RoadmapState> _state;

    QSet<int> _fullyCompleteSteps;
    QSet<int> _mainCompletedSteps;
    bool _trackerSeeded = false;
    QSet<QString> _ensuredNodeKeys;
};
