#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/ordered_json.h"
#include "core/sleeper.h"
#include "domain/learning_profile.h"
#include "domain/roadmap.h"

class IHistoryRepository;
class ILearningProgressService;
class IRoadmapGenerationRepository;
class IRoadmapRepository;
class QuotaSignal;
class UserContextService;

// The learner's languages and level as the roadmap generator is told them.
struct UserProfile {
    QString nativeLanguage;
    QString targetLanguage;
    QString cefrLevel;

    [[nodiscard]] static UserProfile fromLearningProfile(const LearningProfile &profile);
    bool operator==(const UserProfile &) const = default;
};

// The backend's roadmap generator as the roadmap state holder uses it.
class IGenUiService {
public:
    virtual ~IGenUiService() = default;

    // The generated steps of the level from `stepOffset` on (one per request), with the
    // roadmap around them; nothing when generation failed. Never raises.
    virtual QCoro::Task<std::optional<Roadmap>> generateStartRoadmap(
        std::optional<QString> cefrLevel, QString targetLanguage, int stepOffset = 0) = 0;
    // Generates and stores the roadmap of the next level unless it exists. Never raises and
    // never signals the quota.
    virtual QCoro::Task<> prefetchNextLevel(QString nextLevel, QString targetLanguage) = 0;
};

// The client of the backend's roadmap generation jobs: describes the learner, starts a job
// and polls it until it ends, fails, keeps failing or runs out of time.
class GenUiService final : public IGenUiService {
public:
    static constexpr std::chrono::seconds kPollInterval{3};
    static constexpr std::chrono::seconds kJobTimeLimit{90};
    static constexpr int kConsecutivePollFailureLimit = 3;

    GenUiService(ILearningProgressService &progress, IHistoryRepository &history,
                 UserContextService &userContext, IRoadmapRepository &roadmaps,
                 IRoadmapGenerationRepository &generation, QuotaSignal &quota,
                 const Clock &clock = SystemClock::instance(),
                 Sleeper &sleeper = TimerSleeper::instance());
    ~GenUiService() override;
    GenUiService(const GenUiService &) = delete;
    GenUiService &operator=(const GenUiService &) = delete;

    QCoro::Task<std::optional<Roadmap>> generateStartRoadmap(std::optional<QString> cefrLevel,
                                                             QString targetLanguage,
                                                             int stepOffset = 0) override;
    QCoro::Task<> prefetchNextLevel(QString nextLevel, QString targetLanguage) override;

    // The value when it is a label "A1" to "C2" (any case); otherwise the band of the XP level.
    [[nodiscard]] static QString normalizeToCefr(const QString &value, qint64 userLevel);

    // Generation jobs that are still being started or polled.
    [[nodiscard]] int jobsInFlight() const { return _jobsInFlight; }

private:
    struct HistorySummary {
        qint64 completedLessonsCount = 0;
        QStringList topicsCompleted;
    };

    QCoro::Task<HistorySummary> readHistory(QString targetLanguage);
    // The generated roadmap object, or nothing; raises only when the start request fails
    // before an answer or its answer cannot be decoded.
    QCoro::Task<std::optional<QJsonObject>> generateRoadmapAsync(OrderedJson context);
    QCoro::Task<std::optional<QJsonObject>> pollJob(QString jobId);
    QCoro::Task<> prefetchOnce(QString nextLevel, QString targetLanguage);

    ILearningProgressService &_progress;
    IHistoryRepository &_history;
    UserContextService &_userContext;
    IRoadmapRepository &_roadmaps;
    IRoadmapGenerationRepository &_generation;
    QuotaSignal &_quota;
    const Clock &_clock;
    Sleeper &_sleeper;
    // Prefetches running now, by level and language: a second request for the same level
    // waits for nothing and stores nothing.
    QSet<QString> _prefetching;
    int _jobsInFlight = 0;
    // Gone with the service: polls that outlive it stop at their next step.
    Lifetime _lifetime;
};
