#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/one_shot_notice.h"
#include "domain/learning_progress.h"

class IPendingXpAwards;
struct PendingXpAward;
class IProgressRepository;

// The learner's current progress in the language being learned, broadcast on every change.
// The server decides how much XP each activity is worth.
class ILearningProgressService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Re-targets the service and publishes the fetched progress; never raises.
    virtual QCoro::Task<> loadProgress(QString targetLanguage) = 0;
    // Never raises; the default progress when nothing is known.
    virtual QCoro::Task<LearningProgress> getProgress(QString targetLanguage) = 0;
    // Sends "score", "topicId" and "wordsLearnedCount" of the metadata; never raises.
    virtual QCoro::Task<> recordActivity(QString activityType, QJsonObject metadata) = 0;
    [[nodiscard]] virtual std::optional<LearningProgress> currentProgress() const = 0;

Q_SIGNALS:
    // Delivered after the call that cached the value has returned; no replay.
    void progressChanged(const LearningProgress &progress);
};

// An award that cannot have reached the backend (refused, no route, no network) is kept in
// the pending store with the learner's local day and sent, oldest first, once the backend
// answers: after the next award it takes, and at every load. An award whose fate is unknown
// (the request may have arrived) is never sent twice.
class LearningProgressService final : public ILearningProgressService {
    Q_OBJECT

public:
    explicit LearningProgressService(IProgressRepository &repository,
                                     IPendingXpAwards *pending = nullptr,
                                     const Clock &clock = SystemClock::instance(),
                                     QObject *parent = nullptr)
        : ILearningProgressService(parent),
          _repository(repository),
          _pending(pending),
          _clock(clock) {}

    QCoro::Task<> loadProgress(QString targetLanguage) override;
    QCoro::Task<LearningProgress> getProgress(QString targetLanguage) override;
    QCoro::Task<> recordActivity(QString activityType, QJsonObject metadata) override;
    [[nodiscard]] std::optional<LearningProgress> currentProgress() const override {
        return _current;
    }
    [[nodiscard]] std::optional<QString> currentTargetLanguage() const { return _language; }

    // Sends the kept awards until the backend refuses again; a call while a sending runs
    // waits for that one. Never raises.
    QCoro::Task<> sendPendingAwards();

private:
    void publish(LearningProgress progress);
    QCoro::Task<> keep(PendingXpAward award);
    QCoro::Task<> sendEachPendingAward();

    IProgressRepository &_repository;
    IPendingXpAwards *_pending;
    const Clock &_clock;
    std::optional<LearningProgress> _current;
    std::optional<QString> _language;
    std::shared_ptr<OneShotNotice> _sending;  // the running sendPendingAwards, if any
    Lifetime _lifetime;
};
