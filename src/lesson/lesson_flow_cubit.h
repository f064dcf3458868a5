#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "lesson/lesson_flow_services.h"
#include "lesson/lesson_flow_state.h"

struct HistoryItem;
struct LessonProgressSnapshot;

// How a placement lesson was moved through, for the calibration at its summary.
struct LessonPlacementCounters {
    qint64 gateBypasses = 0;
    qint64 declaredStruggles = 0;
    qint64 neutralSkips = 0;
    qint64 hardRatings = 0;
    qint64 totalRatings = 0;

    bool operator==(const LessonPlacementCounters &) const = default;
};

// The state holder of one lesson: a scenario run as seven steps in a fixed order. Loads the
// scenario with the learner's saved progress and the lesson words, keeps the current step and
// sentence, takes the steps' progress reports, decides the gates, saves (local store, then the
// cloud), and completes the lesson once per scenario: the saved flag, one "lesson_complete"
// award, and the roadmap step or satellite it was opened from. Every operation acts only on a
// shown lesson (the `active` state) of an open holder; after close() nothing is published,
// while saves and a completion already started run to their end.
class LessonFlowCubit final : public QObject {
    Q_OBJECT
public:
    static inline const QString kScenarioNotFound = QStringLiteral("Scenario not found");
    static constexpr int kExerciseCount = 4;
    // The exercises step's list of the games finished in this lesson (wire names, each once).
    static constexpr QStringView kCompletedTypesKey = u"completedTypes";

    // `placementMode`: the learner's placement was pending when the lesson was opened; gates
    // are then passable, placement signals are counted and celebrations stay silent.
    LessonFlowCubit(LessonFlowServices services, bool placementMode, QObject *parent = nullptr);
    ~LessonFlowCubit() override;

    [[nodiscard]] const LessonFlowState &state() const { return _state.get(); }
    [[nodiscard]] bool isPlacementMode() const { return _isPlacementMode; }
    [[nodiscard]] LessonPlacementCounters placementCounters() const { return _placement; }
    void close() { _state.close(); }
    [[nodiscard]] bool isClosed() const { return _state.isClosed(); }

    // --- loading ---
    // A lesson opened from a roadmap names the roadmap and the step; from a conversation
    // satellite also the satellite, which is then what the lesson completes.
    QCoro::Task<> loadScenario(QString scenarioId, std::optional<QString> roadmapId = std::nullopt,
                               std::optional<int> stepIndex = std::nullopt,
                               std::optional<int> satelliteIndex = std::nullopt);

    // --- steps ---
    // Whether the step changed. Refused at the summary, and at an unmet gate unless forced or
    // in placement mode (which counts a bypass).
    bool nextStep(bool force = false);
    // To the step before, at the first sentence; nothing at reading.
    void previousStep();
    // To any step, keeping the sentence; closes an open game; the summary runs the completion.
    void setStep(LessonStep step);
    void jumpToStep(LessonStep step) { setStep(step); }
    // To the summary without gate, save or completion.
    void endIncompleteSession();
    [[nodiscard]] bool isCurrentStepGateUnmet() const;
    // The gate of the step in the current state; false unless a lesson is shown.
    [[nodiscard]] bool isStepGateMet(LessonStep step) const;

    // --- sentences (indexes outside the lesson's sentences are ignored) ---
    void goToSentence(int index);
    void goToPreviousSentence();
    void updateSentenceIndex(int index);
    void goToFirstSkipped();
    // Practice only: records the assessment of the current sentence (none to skip it), reports
    // the practice progress and moves on; past the last sentence with the gate met, to the
    // summary.
    QCoro::Task<> goToNextSentence(std::optional<SpeechAssessment> assessment = std::nullopt);

    // --- exercise games ---
    QCoro::Task<> startExercise(ExerciseType type);
    QCoro::Task<> completeExercise();
    void cancelExercise();

    // --- focus drill --- `mode` is "speak" or "scramble".
    QCoro::Task<> recordFocusDrillSentence(QString sentenceId, QString mode,
                                           std::optional<double> score = std::nullopt);

    // --- progress and completion ---
    // Merges the report into the step's progress, completes the step when its gate is met,
    // publishes, celebrates, saves and then checks the lesson's completion (not waited for).
    QCoro::Task<> updateStepProgress(LessonStep step, QVariantMap report);
    // Completes the lesson when its six core steps are done; whether it is complete.
    QCoro::Task<bool> finishLessonIfCoreComplete();

    // --- vocabulary ---
    // A looked-up word joins the lesson words first, unless the lesson has it already.
    void addDefinedWord(VocabularyWord word);
    // rating 0 to 5.
    QCoro::Task<> recordFlashcardReview(QString wordId, int rating);
    void recordFlashcardInteraction();

    // --- speech warm-up (never waited for, never failing) ---
    void prefetchPracticeSentenceTts(bool fallbackOnly = false,
                                     QString fallbackVoice = QStringLiteral("Kore"));
    void warmPracticeTtsAhead(std::optional<int> fromIndex = std::nullopt);

    // --- placement --- the learner's answer to the skip question: too hard, or moving on.
    void resolvePlacementSkipIntent(bool isHard);

Q_SIGNALS:
    void stateChanged(const LessonFlowState &state);

private:
    using Active = LessonFlowState::Active;
    struct PendingCompletion;
    struct RoadmapTarget {
        QString roadmapId;
        int stepIndex = 0;
        std::optional<int> satelliteIndex;
    };

    // The shown lesson of an open holder, else null.
    [[nodiscard]] const Active *shown() const;
    void emitState(LessonFlowState next);
    void emitActive(Active next) { emitState(LessonFlowState::active(std::move(next))); }

    // Loading.
    QCoro::Task<> loadScenarioAsync(QString scenarioId);
    // The lesson words joined with the stored ones, saved locally and enrolled in the cloud.
    static QCoro::Task<QList<VocabularyWord>> mergeSaveAndEnrol(LessonFlowServices services,
                                                                Scenario scenario,
                                                                QList<VocabularyWord> words);
    // Nothing when there is none or it cannot be read.
    static QCoro::Task<std::optional<LessonProgressSnapshot>> readSavedProgress(
        ILessonProgressRepository *repository, QString scenarioId);
    static QCoro::Task<> saveToHistory(IHistoryRepository *history, HistoryItem item);

    // Progress and completion.
    static QCoro::Task<> saveProgress(ILessonProgressRepository *repository, QString scenarioId,
                                      QList<LessonStep> completedSteps,
                                      LessonStepProgress progress);
    void saveInBackground(const Active &state);
    QCoro::Task<bool> completeLessonIfEligible(Active state);
    void completeLessonIfEligibleInBackground(const Active &state);
    QCoro::Task<> runCompletion(Scenario scenario, std::shared_ptr<PendingCompletion> pending,
                                std::optional<RoadmapTarget> target);
    [[nodiscard]] std::optional<RoadmapTarget> roadmapTarget() const;
    static QCoro::Task<> handleRoadmapCompletion(LessonFlowServices services,
                                                 QPointer<RoadmapCubit> roadmapCubit,
                                                 RoadmapTarget target, Scenario scenario);
    void maybeCelebrateHardStep(LessonStep step, const Active &state);
    void maybeCelebrateHardLesson(const Active &state);
    void seedHardCelebrationState(const Active &restored);
    [[nodiscard]] QString hardStepKey(const QString &scenarioId, LessonStep step) const;

    // Vocabulary.
    QCoro::Task<> syncEnrichedVocabulary(QList<VocabularyWord> words, QString targetLanguage,
                                         QString sourceLanguage);

    // Work the lesson does not wait for starts once the event loop has had its turn, so the
    // loaded lesson reaches the screen first; it is dropped when the holder closes or goes.
    void afterThisTurn(std::function<void()> work);

    // Speech warm-up.
    void warmLessonWords(const Active &state);
    QCoro::Task<> prefetchSentences(bool fallbackOnly, QString fallbackVoice);
    QCoro::Task<> warmAhead(int fromIndex);

    // Placement.
    QCoro::Task<> persistPlacementSignals(QList<LessonStep> completedSteps, QString scenarioId,
                                          LessonStepProgress progress);

    const LessonFlowServices _services;
    const QPointer<RoadmapCubit> _roadmapCubit;
    const bool _isPlacementMode;
    StateCell<LessonFlowState> _state;

    std::optional<QString> _roadmapId;
    std::optional<int> _stepIndex;
    std::optional<int> _satelliteIndex;

    std::optional<DateTime> _placementStartedAt;
    LessonPlacementCounters _placement;

    QSet<QString> _prefetchedSentenceKeys;
    QSet<QString> _warmedSentenceKeys;

    QHash<QString, std::shared_ptr<PendingCompletion>> _completionsInFlight;
    QSet<QString> _completedScenarioIds;
    QSet<QString> _celebratedSteps;
    QSet<QString> _celebratedLessons;
    Lifetime _lifetime;
};
