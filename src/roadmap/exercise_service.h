#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "core/lifetime.h"
#include "core/timer_source.h"
#include "domain/exercise.h"
#include "domain/phrase_card.h"

class IExerciseRepository;

// Whether a scenario's generated games are there yet.
enum class ExerciseAvailability { checking, ready, timedOut };

// "ExerciseAvailability.ready".
[[nodiscard]] QString exerciseAvailabilityText(ExerciseAvailability availability);

// The content of one game, by its type.
using ExerciseContent = std::variant<SentenceScrambleExercises, FillInBlankExercises,
                                     MatchingPairsExercise, SwipeExercise>;

// The generated games of lessons: their content, whether a scenario's games exist yet (one
// polling run at a time), and which games the learner finished. Answers and completions are
// kept per scenario, so one lesson never shows another lesson's state.
class IExerciseService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `checking` for a scenario no run has answered for yet.
    [[nodiscard]] virtual ExerciseAvailability exerciseAvailability(
        const QString &scenarioId) const = 0;
    [[nodiscard]] virtual QSet<ExerciseType> completedExercises(
        const QString &scenarioId) const = 0;
    [[nodiscard]] virtual bool isPolling() const = 0;
    [[nodiscard]] virtual std::optional<QString> polledScenarioId() const = 0;

    // Keeps a run for the same scenario; otherwise ends the running one and starts anew.
    virtual void startPollingForExercises(QString scenarioId) = 0;
    // The availability keeps its last value.
    virtual void stopExercisePolling() = 0;
    // Never raise; none when the content is missing or unreadable.
    virtual QCoro::Task<std::optional<ExerciseContent>> getExercise(QString scenarioId,
                                                                    ExerciseType type) = 0;
    virtual QCoro::Task<std::optional<PhraseDrill>> getPhraseDrill(QString scenarioId) = 0;
    virtual void markExerciseCompleted(QString scenarioId, ExerciseType type) = 0;

    // The replaying streams: `listener` gets the scenario's current value at once, then every
    // change of it, for as long as `context` lives.
    QMetaObject::Connection listenToExerciseAvailability(
        const QString &scenarioId, QObject *context,
        std::function<void(ExerciseAvailability)> listener);
    QMetaObject::Connection listenToCompletedExercises(
        const QString &scenarioId, QObject *context,
        std::function<void(const QSet<ExerciseType> &)> listener);

Q_SIGNALS:
    void exerciseAvailabilityChanged(const QString &scenarioId, ExerciseAvailability availability);
    void completedExercisesChanged(const QString &scenarioId, const QSet<ExerciseType> &completed);
    void pollingChanged(bool polling);
};

class ExerciseService final : public IExerciseService {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kPollInterval{3};
    // The tick at which a run gives up: a minute after the start, 21 checks in all.
    static constexpr int kTimeoutTick = 20;

    explicit ExerciseService(IExerciseRepository &repository,
                             TimerSource &timers = QtTimerSource::instance(),
                             QObject *parent = nullptr);
    ~ExerciseService() override;

    [[nodiscard]] ExerciseAvailability exerciseAvailability(
        const QString &scenarioId) const override;
    [[nodiscard]] QSet<ExerciseType> completedExercises(const QString &scenarioId) const override;
    [[nodiscard]] bool isPolling() const override { return _polledScenarioId.has_value(); }
    [[nodiscard]] std::optional<QString> polledScenarioId() const override {
        return _polledScenarioId;
    }

    void startPollingForExercises(QString scenarioId) override;
    void stopExercisePolling() override;
    QCoro::Task<std::optional<ExerciseContent>> getExercise(QString scenarioId,
                                                            ExerciseType type) override;
    QCoro::Task<std::optional<PhraseDrill>> getPhraseDrill(QString scenarioId) override;
    void markExerciseCompleted(QString scenarioId, ExerciseType type) override;

private:
    void armTick();
    void onTick();
    QCoro::Task<> checkAvailability(QString scenarioId);
    void setAvailability(const QString &scenarioId, ExerciseAvailability availability);

    IExerciseRepository &_repository;
    TimerSource &_timers;
    QHash<QString, ExerciseAvailability> _availability;
    QHash<QString, QSet<ExerciseType>> _completed;
    std::optional<QString> _polledScenarioId;
    std::unique_ptr<ScheduledCall> _tick;
    int _ticks = 0;
    Lifetime _lifetime;
};
