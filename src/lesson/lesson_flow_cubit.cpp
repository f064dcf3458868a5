/*
 * Drives a lesson from loading through its steps, sentences and exercise games to the summary.
 * loadScenario() has to run first, because the other actions do nothing until shown() returns an
 * active state. An action copies that state, edits the copy and publishes it whole, so listeners
 * do not see half a change. Coroutines watch the lifetime across their waits and read the state
 * again where it may have moved on. Step results go through updateStepProgress(), while slow side
 * work is queued or left to run unawaited.
 */
#include "lesson/lesson_flow_cubit.h"

#include <QJsonObject>
#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/history/history_repository.h"
#include "data/lesson/scenario_repository.h"
#include "data/lesson_progress/lesson_progress_repository.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "domain/history_item.h"
#include "domain/language_constants.h"
#include "lesson/lesson_gates.h"
#include "lesson/lesson_vocabulary.h"
#include "roadmap/exercise_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_cubit.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kLessonFlowCubitComponent = u"LessonFlow";

// Clamped at both ends, so one step before the first gives the first and one past the last gives
// the last.
LessonStep stepAt(qsizetype index) {
    return kAllLessonSteps[static_cast<size_t>(
        std::clamp<qsizetype>(index, 0, qsizetype(kAllLessonSteps.size()) - 1))];
}

// The enum values have to follow the order of kAllLessonSteps, because stepAt() turns this number
// back into a step.
qsizetype indexOf(LessonStep step) { return static_cast<qsizetype>(step); }

HistoryItem historyItemOf(const Scenario &scenario, const DateTime &now) {
    // A missing and an empty category are treated alike: both file the lesson under General, and
    // the result fills category and topic.
    const QString topic =
        scenario.category && !scenario.category->isEmpty() ? *scenario.category : u"General"_s;
    HistoryItem item;
    item.scenarioId = scenario.id;
    item.name = scenario.name;
    item.description = scenario.description;
    item.cefrLevel = scenario.cefrLevel;
    item.createdAt = now;
    item.category = topic;
    item.topic = topic;
    item.sourceLang = LanguageConstants::normalize(scenario.sourceLanguage);
    item.targetLang = LanguageConstants::normalize(scenario.targetLanguage);
    return item;
}

// The texts of a list entry of a progress map, each element as text.
QStringList textsOf(const QVariant &value) {
    QStringList texts;
    for (const QVariant &element : value.toList()) texts.append(element.toString());
    return texts;
}

// The reverse of textsOf(), for putting string lists back into a progress map.
QVariantList listOf(const QStringList &texts) {
    QVariantList list;
    list.reserve(texts.size());
    for (const QString &text : texts) list.append(text);
    return list;
}

// Whole scores are stored as integers: 80.0 becomes 80, while 72.5 stays a double. The 9e15 limit
// lies just under 2^53, up to which a double holds each integer exactly; infinity and NaN also
// stay doubles.
QVariant numberOf(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9e15)
        return QVariant::fromValue(static_cast<qint64>(value));
    return value;
}

}  // namespace

LessonFlowCubit::LessonFlowCubit(LessonFlowServices services, bool placementMode, QObject *parent)
    : QObject(parent),
      _services(services),
      _roadmapCubit(services.roadmapCubit),
      _isPlacementMode(placementMode),
      _state(LessonFlowState::initial()) {}

LessonFlowCubit::~LessonFlowCubit() = default;

// Null once closed and in the loading and error states. The pointer leads into the state cell, so
// callers copy what they need before they publish or wait, and ask again afterwards.
const LessonFlowState::Active *LessonFlowCubit::shown() const {
    return isClosed() ? nullptr : _state.get().asActive();
}

void LessonFlowCubit::emitState(LessonFlowState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

// Queues the work on the event loop, so the state just published can be handled first. With `this`
// as the context, Qt drops the call if the cubit is destroyed before it runs.
void LessonFlowCubit::afterThisTurn(std::function<void()> work) {
    QMetaObject::invokeMethod(
        this,
        [this, work = std::move(work)] {
            // The cubit may have been closed between queueing and running.
            if (isClosed()) return;
            try {
                work();
            } catch (...) {
                diag::print(
                    kLessonFlowCubitComponent,
                    u"Background start failed: "_s + describeException(std::current_exception()));
            }
        },
        Qt::QueuedConnection);
}

// --- loading -------------------------------------------------------------------------------

QCoro::Task<> LessonFlowCubit::loadScenario(QString scenarioId, std::optional<QString> roadmapId,
                                            std::optional<int> stepIndex,
                                            std::optional<int> satelliteIndex) {
    if (isClosed()) co_return;
    _roadmapId = std::move(roadmapId);
    _stepIndex = stepIndex;
    _satelliteIndex = satelliteIndex;
    // A new load starts with no sentence audio counted as fetched or warmed.
    _prefetchedSentenceKeys.clear();
    _warmedSentenceKeys.clear();
    // Placement time and counters start afresh with each load, before any waiting, so loading time
    // is included.
    if (_isPlacementMode) {
        _placementStartedAt = _services.clock.now().toUtc();
        _placement = {};
    }
    emitState(LessonFlowState::loading());
    co_await loadScenarioAsync(std::move(scenarioId));
}

// Opens the lesson in two stages. The first publishes the scenario with the words extracted from
// it; the second adds the merged words and the saved progress. Until the first stage is out, a
// failure gives the error state; after that it is only logged and the lesson stays open.
QCoro::Task<> LessonFlowCubit::loadScenarioAsync(QString scenarioId) {
    const Lifetime::Watch alive = _lifetime.watch();
    // Copied into the coroutine frame, so the services can be reached without going through `this`
    // after a wait.
    const LessonFlowServices services = _services;
    try {
        std::optional<Scenario> found = co_await services.scenarios.getScenario(scenarioId);
        alive.check();
        if (isClosed()) co_return;
        if (!found) {
            emitState(LessonFlowState::error(kScenarioNotFound));
            co_return;
        }
        const Scenario scenario = std::move(*found);
        const QString targetLanguage = scenario.targetLanguage;
        // Awaited before the lesson opens, so a failure here ends in the error state.
        co_await services.learningProgress.loadProgress(targetLanguage);
        alive.check();
        if (isClosed()) co_return;

        // Not awaited: history does not hold up the lesson, and saveToHistory() catches its own
        // errors.
        saveToHistory(&services.history, historyItemOf(scenario, services.clock.now().toLocal()));

        Active first;
        first.scenario = scenario;
        first.vocabulary = LessonVocabulary::extract(scenario);
        emitActive(first);

        // The saved progress is read while the words are merged and saved: neither depends
        // on the other, and the lesson opens one wait sooner.
        auto savedProgress = readSavedProgress(&services.lessonProgress, scenario.id);
        // A copy, because `first` is still needed as the base of the later states.
        QList<VocabularyWord> lessonWords = first.vocabulary;
        const QList<VocabularyWord> words =
            co_await mergeSaveAndEnrol(services, scenario, std::move(lessonWords));
        alive.check();
        if (isClosed()) co_return;
        Active withWords = first;
        withWords.vocabulary = words;
        // The state is captured by value, as this runs after the current turn, when the published
        // one may have changed.
        afterThisTurn([this, withWords] { warmLessonWords(withWords); });

        // The task has been running since it was created, so this waits only for what is left of
        // the read.
        const std::optional<LessonProgressSnapshot> snapshot = co_await std::move(savedProgress);
        alive.check();
        if (isClosed()) co_return;
        // The lesson was open meanwhile: what the learner did since stays, the saved progress
        // only adds to it.
        const Active *now = shown();
        // Falls back to the opening state if no active one is published any more.
        Active restored = now ? *now : first;
        restored.vocabulary = words;
        if (snapshot) {
            if (snapshot->isFullyCompleted) _completedScenarioIds.insert(scenario.id);
            for (const QString &name : snapshot->completedSteps) {
                const std::optional<LessonStep> step = lessonStepFromName(name);
                // Saved names that match no step are skipped, and steps already done are not added
                // twice. If the learner finished Reading during the load and the save lists
                // Reading and Flashcards, only Flashcards is appended.
                if (step && !restored.completedSteps.contains(*step))
                    restored.completedSteps.append(*step);
            }
            for (auto it = snapshot->stepProgress.cbegin(); it != snapshot->stepProgress.cend();
                 ++it) {
                const std::optional<LessonStep> step = lessonStepFromName(it.key());
                // A step with progress from this session keeps its whole map; the saved map for it
                // is not mixed in.
                if (step && !restored.stepProgress.contains(*step))
                    restored.stepProgress.insert(*step, it.value());
            }
        }
        // With no words there is no card to review, so Flashcards is marked done with 0 of 0.
        // Other entries in its progress map are kept.
        if (restored.vocabulary.isEmpty()) {
            if (!restored.completedSteps.contains(LessonStep::Flashcards))
                restored.completedSteps.append(LessonStep::Flashcards);
            QVariantMap flashcards = restored.progressOf(LessonStep::Flashcards);
            flashcards.insert(u"reviewedCount"_s, 0);
            flashcards.insert(u"totalCards"_s, 0);
            restored.stepProgress.insert(LessonStep::Flashcards, flashcards);
        }
        seedHardCelebrationState(restored);
        emitActive(restored);

        // Started only after the restored state is published. The words and languages are captured
        // by value because the locals are gone by then.
        afterThisTurn([this, words = restored.vocabulary,
                       target = LanguageConstants::normalize(scenario.targetLanguage),
                       source = LanguageConstants::normalize(scenario.sourceLanguage)] {
            syncEnrichedVocabulary(words, target, source);
            prefetchPracticeSentenceTts();
            warmPracticeTtsAhead(0);
        });
    } catch (...) {
        const QString text = describeException(std::current_exception());
        // Leaves the coroutine if the cubit is gone, before any member is touched.
        alive.check();
        if (isClosed()) co_return;
        diag::print(kLessonFlowCubitComponent, u"Loading failed: "_s + text);
        // An open lesson is not replaced by an error page when a later stage fails.
        if (!_state.get().isActive()) emitState(LessonFlowState::error(text));
    }
}

// Returns the merged words, which replace the extracted ones in the lesson. The arguments are
// taken by value so that the coroutine frame owns them across its waits.
QCoro::Task<QList<VocabularyWord>> LessonFlowCubit::mergeSaveAndEnrol(LessonFlowServices services,
                                                                      Scenario scenario,
                                                                      QList<VocabularyWord> words) {
    if (words.isEmpty()) co_return words;
    const QString target = LanguageConstants::normalize(scenario.targetLanguage);
    const QString source = LanguageConstants::normalize(scenario.sourceLanguage);
    const std::optional<QString> sourceLanguage(source);
    LocalVocabularyRepository::WordMerge merge = &LessonVocabulary::merge;
    QList<VocabularyWord> merged = co_await services.localVocabulary.mergeAndSaveWords(
        std::move(words), target, source, std::move(merge));
    // Nothing to enrol when the merge leaves no words.
    if (merged.isEmpty()) co_return merged;
    const std::optional<QString> scenarioId(scenario.id);
    // Enrolment takes the merged list, so it has to follow the merge. A failure passes to
    // loadScenarioAsync(), where the lesson stays open with its extracted words.
    co_await services.vocabulary.enrollLessonVocabulary(scenarioId, sourceLanguage, target, merged);
    co_return merged;
}

// A failed read counts as no saved progress. It is caught here so that it cannot stop the load
// that waits for this task later on.
QCoro::Task<std::optional<LessonProgressSnapshot>> LessonFlowCubit::readSavedProgress(
    ILessonProgressRepository *repository, QString scenarioId) {
    try {
        co_return co_await repository->getProgress(std::move(scenarioId));
    } catch (...) {
        diag::print(kLessonFlowCubitComponent,
                    u"Saved progress unreadable: "_s + describeException(std::current_exception()));
    }
    co_return std::nullopt;
}

// Uses its arguments alone and no member, so it may finish after the caller has moved on.
QCoro::Task<> LessonFlowCubit::saveToHistory(IHistoryRepository *history, HistoryItem item) {
    try {
        co_await history->saveToHistory(std::move(item));
    } catch (...) {
        diag::print(u"Error saving to history: "_s + describeException(std::current_exception()));
    }
}

// --- steps ---------------------------------------------------------------------------------

bool LessonFlowCubit::isStepGateMet(LessonStep step) const {
    const Active *active = shown();
    return active && LessonGates::isGateMet(step, *active);
}

bool LessonFlowCubit::isCurrentStepGateUnmet() const {
    const Active *active = shown();
    // Reading and Summary are exempt: they can be left without meeting a gate.
    if (!active || active->currentStep == LessonStep::Reading ||
        active->currentStep == LessonStep::Summary)
        return false;
    return !LessonGates::isGateMet(active->currentStep, *active);
}

// Returns whether the step changed. An unmet gate holds the learner back unless the move is forced
// or this is a placement run.
bool LessonFlowCubit::nextStep(bool force) {
    const Active *active = shown();
    if (!active || active->currentStep == LessonStep::Summary) return false;
    const LessonStep left = active->currentStep;
    const bool gateMet = left == LessonStep::Reading || LessonGates::isGateMet(left, *active);
    // Counted before the refusal below, so in a placement run each pass through an unmet gate is
    // recorded, forced or not.
    if (_isPlacementMode && !gateMet) ++_placement.gateBypasses;
    if (!gateMet && !force && !_isPlacementMode) return false;

    Active next = *active;
    const bool newlyCompleted = !next.completedSteps.contains(left);
    // The step left behind counts as completed even when its gate was bypassed.
    if (newlyCompleted) next.completedSteps.append(left);
    next.currentStep = stepAt(indexOf(left) + 1);
    // Sentence positions are not carried from one step to another.
    next.currentSentenceIndex = 0;
    emitActive(next);

    if (_isPlacementMode && next.currentStep == LessonStep::Summary)
        persistPlacementSignals(next.completedSteps, next.scenario.id, next.stepProgress);
    // Going back and then forward over a completed step adds nothing new, so it saves nothing.
    if (newlyCompleted) saveInBackground(next);
    return true;
}

// Completed steps stay completed on the way back; only the position changes.
void LessonFlowCubit::previousStep() {
    const Active *active = shown();
    if (!active || active->currentStep == LessonStep::Reading) return;
    Active next = *active;
    next.currentStep = stepAt(indexOf(active->currentStep) - 1);
    next.currentSentenceIndex = 0;
    emitActive(next);
}

// A direct jump: no gate is tested and the step left is not marked done. An open exercise is
// dropped, since it belongs to the step being left.
void LessonFlowCubit::setStep(LessonStep step) {
    const Active *active = shown();
    if (!active) return;
    Active next = *active;
    next.currentStep = step;
    next.activeExercise.reset();
    next.activeExerciseData.reset();
    emitActive(next);
    // A jump to the summary may finish the lesson, so eligibility is tested with the state just
    // published.
    if (step == LessonStep::Summary) completeLessonIfEligibleInBackground(next);
}

// Shows the summary without marking the current step done and without the completion test that
// setStep() makes.
void LessonFlowCubit::endIncompleteSession() {
    const Active *active = shown();
    if (!active) return;
    Active next = *active;
    next.currentStep = LessonStep::Summary;
    emitActive(next);
}

// --- sentences -----------------------------------------------------------------------------

void LessonFlowCubit::goToSentence(int index) {
    const Active *active = shown();
    // An index with no sentence is ignored, so callers may pass a position they have not checked.
    if (!active || !active->sentenceAt(index)) return;
    Active next = *active;
    next.currentSentenceIndex = index;
    emitActive(next);
}

void LessonFlowCubit::goToPreviousSentence() {
    const Active *active = shown();
    if (!active || active->currentSentenceIndex <= 0) return;
    // The stored index may lie past the end: with 5 sentences, 7 is first brought down to 5 and
    // then goes to 4, while 2 goes to 1.
    goToSentence(std::min(active->currentSentenceIndex, active->sentenceCount()) - 1);
}

void LessonFlowCubit::updateSentenceIndex(int index) { goToSentence(index); }

void LessonFlowCubit::goToFirstSkipped() {
    const Active *active = shown();
    if (!active) return;
    for (int i = 0; i < active->sentenceCount(); ++i) {
        // Skipped means that no assessment is held for the sentence. If each one has its
        // assessment, the position stays as it is.
        if (!active->assessmentHistory.contains(active->scenario.sentences[i].id)) {
            goToSentence(i);
            return;
        }
    }
}

// Takes the result of the current practice sentence and moves on; without an assessment the
// sentence is skipped. Progress is reported first, then completion is tested, and only then is the
// new position published.
QCoro::Task<> LessonFlowCubit::goToNextSentence(std::optional<SpeechAssessment> assessment) {
    const Lifetime::Watch alive = _lifetime.watch();
    const Active *active = shown();
    if (!active || active->currentStep != LessonStep::Practice) co_return;
    try {
        const int count = active->sentenceCount();
        const int index = std::clamp(active->currentSentenceIndex, 0, std::max(count - 1, 0));
        const Sentence *sentence = active->sentenceAt(index);
        // A second result for an assessed sentence is ignored whole: no report and no move, so a
        // repeated call cannot jump ahead.
        if (assessment && sentence && active->assessmentHistory.contains(sentence->id)) co_return;

        // Collected in a copy, as the published history changes only after the reports have gone
        // through.
        QMap<QString, SpeechAssessment> assessments = active->assessmentHistory;
        if (assessment && sentence) assessments.insert(sentence->id, *assessment);
        const qint64 assessed = assessments.size();

        QVariantMap report{
            {u"currentSentenceIndex"_s, std::max(std::min(index + 1, count - 1), 0)},
            {u"completedSentences"_s, assessed},
            {u"totalSentences"_s, count},
        };
        co_await updateStepProgress(LessonStep::Practice, std::move(report));
        alive.check();
        if (isClosed()) co_return;
        const Active *current = shown();
        if (!current) co_return;
        // Built on the state as it is after the wait, so a change made meanwhile is not lost.
        Active next = *current;

        // Practice passes once 70 percent of the sentences are assessed, compared in integers to
        // avoid rounding. With 5 sentences, 4 pass (40 >= 35) and 3 do not (30 < 35); an empty
        // lesson passes.
        const bool passed = count == 0 || assessed * 10 >= qint64(count) * 7;
        QList<LessonStep> completed = next.completedSteps;
        if (passed) {
            if (!completed.contains(LessonStep::Practice)) completed.append(LessonStep::Practice);
            QVariantMap done{{u"completed"_s, true}, {u"completedSentences"_s, assessed}};
            co_await updateStepProgress(LessonStep::Practice, std::move(done));
            alive.check();
            if (isClosed()) co_return;
        }
        next.assessmentHistory = std::move(assessments);
        next.completedSteps = std::move(completed);
        if (passed) {
            // The completion test gets the new history and steps directly, because they are not
            // published yet.
            const Active checked = next;
            co_await completeLessonIfEligible(checked);
            alive.check();
            if (isClosed()) co_return;
        }
        if (index + 1 < count) {
            next.currentSentenceIndex = index + 1;
            emitActive(next);
            // The audio ahead is warmed from the new position once that sentence is showing.
            warmPracticeTtsAhead(index + 1);
        } else {
            next.currentSentenceIndex = index;
            emitActive(next);
            // Has to follow emitActive(), because nextStep() tests the gate on the published
            // state. Without a pass the learner stays on the last sentence.
            if (passed) nextStep();
        }
    } catch (const ReleasedError &) {
        // Release of the cubit is passed on, not logged as a failure.
        throw;
    } catch (...) {
        diag::print(kLessonFlowCubitComponent,
                    u"Next sentence failed: "_s + describeException(std::current_exception()));
    }
}

// --- exercise games ------------------------------------------------------------------------

QCoro::Task<> LessonFlowCubit::startExercise(ExerciseType type) {
    const Lifetime::Watch alive = _lifetime.watch();
    const Active *active = shown();
    if (!active) co_return;
    const Active before = *active;
    IExerciseService *exercises = &_services.exercises;
    std::optional<ExerciseContent> content;
    try {
        content = co_await exercises->getExercise(before.scenario.id, type);
    } catch (...) {
        diag::print(kLessonFlowCubitComponent,
                    u"Exercise fetch failed: "_s + describeException(std::current_exception()));
    }
    // Also reached after a caught error, so a release during the fetch ends here before the state
    // is read.
    alive.check();
    const Active *current = shown();
    // The learner may have closed the lesson or opened another one during the fetch; content for
    // the old one is then dropped.
    if (!content || !current || current->scenario.id != before.scenario.id) co_return;
    Active next = before;
    next.activeExercise = type;
    next.activeExerciseData = std::move(content);
    emitActive(next);
}

QCoro::Task<> LessonFlowCubit::completeExercise() {
    const Lifetime::Watch alive = _lifetime.watch();
    const Active *active = shown();
    if (!active) co_return;
    // With no game open there is nothing to count.
    if (!active->activeExercise) {
        cancelExercise();
        co_return;
    }
    // The type, id and progress are copied before the wait, since the state they come from may be
    // replaced during it.
    const ExerciseType type = *active->activeExercise;
    const QString scenarioId = active->scenario.id;
    const QVariantMap progress = active->progressOf(LessonStep::Exercises);
    // Counts finished rounds, while doneTypes holds each game once: playing one game twice gives a
    // count of 2 and a single type.
    const qint64 finished = LessonGates::integer(progress, u"completedCount"_s) + 1;
    // Which games are done in this lesson: the hub's marks and shortcut read them, so a game
    // finished in another lesson never counts here.
    QStringList doneTypes = textsOf(progress.value(kCompletedTypesKey.toString()));
    if (!doneTypes.contains(exerciseTypeWireName(type)))
        doneTypes.append(exerciseTypeWireName(type));
    try {
        _services.exercises.markExerciseCompleted(scenarioId, type);
        const QJsonObject metadata{{u"scenarioId"_s, scenarioId},
                                   {u"exerciseType"_s, exerciseTypeWireName(type)}};
        _services.learningProgress.recordActivity(u"practice_step"_s, metadata);
        QVariantMap report{{u"completedCount"_s, finished},
                           {u"totalCount"_s, LessonFlowCubit::kExerciseCount},
                           {kCompletedTypesKey.toString(), listOf(doneTypes)}};
        co_await updateStepProgress(LessonStep::Exercises, std::move(report));
    } catch (...) {
        diag::print(kLessonFlowCubitComponent, u"Completing the exercise failed: "_s +
                                                   describeException(std::current_exception()));
    }
    alive.check();
    cancelExercise();
}

void LessonFlowCubit::cancelExercise() {
    const Active *active = shown();
    if (!active) return;
    Active next = *active;
    next.activeExercise.reset();
    next.activeExerciseData.reset();
    emitActive(next);
}

// --- focus drill ---------------------------------------------------------------------------

QCoro::Task<> LessonFlowCubit::recordFocusDrillSentence(QString sentenceId, QString mode,
                                                        std::optional<double> score) {
    // Rebuilds the drill's whole report from the stored progress plus this sentence. Repeating a
    // sentence does not raise the completed count.
    const Active *active = shown();
    if (!active) co_return;
    const QVariantMap progress = active->progressOf(LessonStep::FocusDrill);
    QStringList done = textsOf(progress.value(u"completedSentenceIds"_s));
    done.removeDuplicates();
    if (!done.contains(sentenceId)) done.append(sentenceId);
    QVariantMap scores = progress.value(u"scores"_s).toMap();
    // A later score replaces the earlier one for the same sentence; without a score the old one
    // stays.
    if (score) scores.insert(sentenceId, numberOf(*score));
    QStringList scrambled = textsOf(progress.value(u"scrambleSentenceIds"_s));
    // Sentences solved by scramble are also listed apart, and stay listed when they are later
    // spoken.
    if (mode == u"scramble" && !scrambled.contains(sentenceId)) scrambled.append(sentenceId);

    QVariantMap report{
        {u"completedSentenceIds"_s, listOf(done)},
        {u"completedSentences"_s, qint64(done.size())},
        {u"totalSentences"_s, active->sentenceCount()},
        {u"lastMode"_s, mode},
        {u"scrambleSentenceIds"_s, listOf(scrambled)},
        {u"scores"_s, scores},
    };
    // Errors are not caught here: they reach FocusDrillCubit::markComplete(), which then stays on
    // the sentence.
    co_await updateStepProgress(LessonStep::FocusDrill, std::move(report));
}

// --- placement -----------------------------------------------------------------------------

void LessonFlowCubit::resolvePlacementSkipIntent(bool isHard) {
    // The two kinds of skip are counted apart, so a declared struggle is not mixed with a neutral
    // skip.
    if (isHard)
        ++_placement.declaredStruggles;
    else
        ++_placement.neutralSkips;
}

#include "moc_lesson_flow_cubit.cpp"
