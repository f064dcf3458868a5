#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <optional>

#include "domain/learning_progress.h"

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

class LearningProgressService final : public ILearningProgressService {
    Q_OBJECT

public:
    explicit LearningProgressService(IProgressRepository &repository, QObject *parent = nullptr)
        : ILearningProgressService(parent), _repository(repository) {}

    QCoro::Task<> loadProgress(QString targetLanguage) override;
    QCoro::Task<LearningProgress> getProgress(QString targetLanguage) override;
    QCoro::Task<> recordActivity(QString activityType, QJsonObject metadata) override;
    [[nodiscard]] std::optional<LearningProgress> currentProgress() const override {
        return _current;
    }
    [[nodiscard]] std::optional<QString> currentTargetLanguage() const { return _language; }

private:
    void publish(LearningProgress progress);

    IProgressRepository &_repository;
    std::optional<LearningProgress> _current;
    std::optional<QString> _language;
};
