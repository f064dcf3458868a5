#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <memory>
#include <ostream>

#include "core/documents_directory.h"
#include "data/database/app_database.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "lesson/lesson_flow_cubit.h"
#include "lesson/lesson_flow_fakes.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/learning/spaced_repetition_service.h"
#include "roadmap/roadmap_cubit.h"
#include "roadmap/roadmap_fakes.h"
#include "roadmap/roadmap_learner_fixture.h"
#include "support/state_recorder.h"
#include "support/test_time.h"

inline void PrintTo(const LessonFlowState &state, std::ostream *out) {
    *out << state.toString().toStdString();
}

// A German lesson for English speakers: sentence i has the id "s<i>", the text "Satz <i>" and,
// for the first `words` sentences, the highlighted word "Wort<i>". Anna and Ben take turns.
inline Scenario germanLesson(int sentences = 10, int words = 3,
                             const QString &id = QStringLiteral("scenario-1")) {
    Scenario scenario;
    scenario.id = id;
    scenario.name = QStringLiteral("At the bakery");
    scenario.description = QStringLiteral("Buy bread");
    scenario.cefrLevel = QStringLiteral("A1");
    scenario.sourceLanguage = QStringLiteral("en");
    scenario.targetLanguage = QStringLiteral("de");
    scenario.category = QStringLiteral("Food");
    for (int i = 0; i < sentences; ++i) {
        Sentence sentence;
        sentence.id = QStringLiteral("s%1").arg(i);
        sentence.target.text = QStringLiteral("Satz %1").arg(i);
        sentence.source.text = QStringLiteral("Sentence %1").arg(i);
        sentence.speaker = i % 2 == 0 ? QStringLiteral("Anna") : QStringLiteral("Ben");
        sentence.gender = i % 2 == 0 ? QStringLiteral("female") : QStringLiteral("male");
        if (i < words)
            sentence.target.highlightedWords = {{QStringLiteral("Wort%1").arg(i),
                                                 QStringLiteral("word %1").arg(i),
                                                 {QStringLiteral("Satz %1").arg(i)}}};
        scenario.sentences.append(sentence);
    }
    return scenario;
}

// A roadmap of `steps` steps, the first with a conversation satellite, as the roadmap holder
// and the cloud both know it.
inline Roadmap lessonRoadmap(int steps = 10) {
    Roadmap roadmap;
    roadmap.id = QStringLiteral("rm-1");
    roadmap.title = QStringLiteral("Spanish A2");
    roadmap.userId = QStringLiteral("learner-1");
    roadmap.targetLanguage = QStringLiteral("es");
    roadmap.cefrLevel = QStringLiteral("A2");
    roadmap.nextLevel = QStringLiteral("B1");
    roadmap.totalStepsInLevel = steps;
    for (int i = 0; i < steps; ++i) {
        RoadmapStep step;
        step.title = QStringLiteral("Step %1").arg(i);
        step.status = QStringLiteral("pending");
        RoadmapSatelliteStep conversation;
        conversation.type = QStringLiteral("conversation");
        conversation.isMandatory = true;
        conversation.status = QStringLiteral("pending");
        step.satelliteSteps = QList<RoadmapSatelliteStep>{conversation};
        roadmap.steps.append(step);
    }
    return roadmap;
}

// One lesson's holder over fakes of the cloud and speech, a real local vocabulary store and
// the real roadmap holder, for a learner of Spanish whose time moves by hand. Records what the
// holder publishes and what is celebrated.
class LessonFlowFixture : public RoadmapLearnerFixture {
protected:
    LessonFlowFixture() {
        scenarios.scenarios.insert(QStringLiteral("scenario-1"), germanLesson());
        QObject::connect(&celebrations, &StepCelebrationService::events,
                         [this](const CelebrationEvent &event) { celebrated.append(event); });
    }
    ~LessonFlowFixture() override {
        recorder.reset();
        cubit.reset();
        // Warm-up waits still asleep end now and find their holder gone.
        time.advance(std::chrono::minutes(1));
        settle();
        // Preference writes started by the lesson land before the store goes.
        EXPECT_TRUE(runTask(storage.flush()).ok());
    }

    LessonFlowServices services(RoadmapCubit *withRoadmap) {
        return {
            .scenarios = scenarios,
            .history = history,
            .learningProgress = progress,
            .exercises = exercises,
            .tts = tts,
            .localVocabulary = localVocabulary,
            .vocabulary = vocabulary,
            .spacedRepetition = spacedRepetition,
            .lessonProgress = lessonProgress,
            .roadmaps = roadmapStore,
            .genUi = genUi,
            .celebrations = celebrations,
            .preferences = preferences,
            .roadmapCubit = withRoadmap,
            .clock = time,
            .sleeper = sleeper,
        };
    }

    // A fresh holder (the previous one goes), recorded from its first state on.
    LessonFlowCubit &open(bool placementMode = false, bool fromRoadmap = false) {
        recorder.reset();
        cubit = std::make_unique<LessonFlowCubit>(services(fromRoadmap ? &roadmapHolder : nullptr),
                                                  placementMode);
        recorder = std::make_unique<StateRecorder<LessonFlowState>>(*cubit,
                                                                    &LessonFlowCubit::stateChanged);
        return *cubit;
    }

    // Opens and loads a lesson; the load must succeed.
    LessonFlowCubit &load(const QString &scenarioId = QStringLiteral("scenario-1"),
                          bool placementMode = false, std::optional<QString> roadmapId = {},
                          std::optional<int> stepIndex = {},
                          std::optional<int> satelliteIndex = {}) {
        LessonFlowCubit &holder = open(placementMode, roadmapId.has_value());
        run(holder.loadScenario(scenarioId, roadmapId, stepIndex, satelliteIndex));
        EXPECT_TRUE(holder.state().isActive()) << holder.state().toString().toStdString();
        return holder;
    }

    // The roadmap holder shows `roadmap`, as after a load from the cloud.
    void showRoadmap(const Roadmap &roadmap) {
        settle();
        roadmapHolder.clearRoadmap();
        settle();
        ASSERT_TRUE(runTask(storage.flush()).ok());
        roadmapStore.roadmaps = {roadmap};
        run(roadmapHolder.loadRoadmap(QStringLiteral("es")));
        ASSERT_TRUE(roadmapHolder.state().roadmap);
        settle();
        celebrated.clear();
    }

    void run(QCoro::Task<> task) {
        const auto outcome = runTask(std::move(task));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    }
    template <typename T>
    T run(QCoro::Task<T> task) {
        auto outcome = runTask(std::move(task));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        return outcome.ok() ? std::move(*outcome.value) : T{};
    }

    // Lets work started without waiting (saves, the completion, the warm-up) run its course.
    static void settle() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
    template <typename Predicate>
    static bool waitUntil(Predicate done) {
        return QTest::qWaitFor(done, 5000);
    }

    [[nodiscard]] const LessonFlowState::Active &active() const {
        static const LessonFlowState::Active none;
        const LessonFlowState::Active *shown = cubit ? cubit->state().asActive() : nullptr;
        return shown ? *shown : none;
    }

    // Reports every core step as done, in order, each waited for.
    void completeCoreSteps() {
        const int sentences = active().sentenceCount();
        const int words = int(active().vocabulary.size());
        const QList<std::pair<LessonStep, QVariantMap>> reports{
            {LessonStep::Reading, {{QStringLiteral("durationInSeconds"), 45}}},
            {LessonStep::DeepDive,
             {{QStringLiteral("totalPhrases"), 2}, {QStringLiteral("attemptedCount"), 2}}},
            {LessonStep::FocusDrill, {{QStringLiteral("completedSentences"), sentences}}},
            {LessonStep::Exercises,
             {{QStringLiteral("completedCount"), 4}, {QStringLiteral("totalCount"), 4}}},
            {LessonStep::Flashcards, {{QStringLiteral("reviewedCount"), words}}},
            {LessonStep::Practice, {{QStringLiteral("completedSentences"), sentences}}},
        };
        for (const auto &[step, report] : reports) run(cubit->updateStepProgress(step, report));
    }

    [[nodiscard]] const QList<LessonFlowState> &states() const { return recorder->states(); }

    FakeScenarioRepository scenarios;
    RecordingHistory history;
    FakeLearningProgressService progress;
    FakeExerciseService exercises;
    RecordingTts tts;
    FixedDocumentsDirectory documents{dir.path()};
    AppDatabase database{documents, currentUser};
    LocalVocabularyRepository localVocabulary{database, time};
    FakeVocabularyRepository vocabulary;
    SpacedRepetitionService spacedRepetition{time};
    MemoryLessonProgress lessonProgress;
    MemoryRoadmapStore roadmapStore;
    ScriptedGenUi genUi;
    StepCelebrationService celebrations;
    ManualSleeper sleeper{time};
    RoadmapCubit roadmapHolder{genUi,   *userContext, roadmapStore, celebrations,
                               storage, currentUser,  time,         sleeper};
    QList<CelebrationEvent> celebrated;
    std::unique_ptr<LessonFlowCubit> cubit;
    std::unique_ptr<StateRecorder<LessonFlowState>> recorder;
};
