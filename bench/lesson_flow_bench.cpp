// The lesson holder's hot paths on this device: opening a lesson of 40 sentences from the local
// stores until its shown state is published (the scenario already at hand, the saved progress
// and the lesson words read from the database, the words saved back), and 1,000 step-progress
// reports each with its save. Against the bare database reads and writes of the same records
// on the calling thread. The holder's caller is a coroutine asleep in its event loop while
// each call runs, as the UI thread waits.
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <memory>

#include "core/documents_directory.h"
#include "data/database/app_database.h"
#include "data/database/local_lesson_progress_table.h"
#include "data/lesson_progress/lesson_progress_repository.h"
#include "data/lesson_progress/local_lesson_progress_repository.h"
#include "data/storage/local_preferences_service.h"
#include "data/storage/local_storage_service.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "lesson/lesson_flow_cubit.h"
#include "lesson/lesson_flow_fakes.h"
#include "lesson/lesson_vocabulary.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/learning/spaced_repetition_service.h"
#include "roadmap/roadmap_fakes.h"
#include "speech/tts_service.h"
#include "support/await_task.h"
#include "support/bare_hand_off.h"
#include "support/fixed_current_user.h"
#include "support/fixed_time.h"
#include "support/instruction_count.h"
#include "support/latency.h"
#include "support/ratio.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kSentences = 40;
constexpr int kUpdates = 1000;
const QString kScenarioId = u"scenario-bench"_s;

// A dialogue of 40 sentences, every other one with a highlighted word.
Scenario benchLesson() {
    Scenario scenario;
    scenario.id = kScenarioId;
    scenario.name = u"Renting a flat"_s;
    scenario.description = u"Ask about the rent, the deposit and the neighbours."_s;
    scenario.cefrLevel = u"B1"_s;
    scenario.sourceLanguage = u"en"_s;
    scenario.targetLanguage = u"de"_s;
    scenario.category = u"Housing"_s;
    for (int i = 0; i < kSentences; ++i) {
        Sentence sentence;
        sentence.id = u"s%1"_s.arg(i);
        sentence.speaker = i % 2 ? u"Vermieter"_s : u"Lena"_s;
        sentence.gender = i % 2 ? u"male"_s : u"female"_s;
        sentence.target.text = u"Wie hoch ist die Kaution für die Wohnung Nummer %1?"_s.arg(i);
        sentence.source.text = u"How high is the deposit for flat number %1?"_s.arg(i);
        sentence.target.chunks = {u"Wie hoch ist"_s, u"die Kaution"_s, u"für die Wohnung"_s};
        if (i % 2 == 0)
            sentence.target.highlightedWords = {
                {u"Kaution%1"_s.arg(i), u"deposit %1"_s.arg(i), {sentence.target.text}}};
        scenario.sentences.append(sentence);
    }
    return scenario;
}

// The speech service prepares nothing and answers at once, keeping no record.
class SilentTts final : public ITtsService {
public:
    QCoro::Task<> speak(QString, QString, std::optional<QString>, TtsMode) override { co_return; }
    QCoro::Task<> preload(QString, QString, std::optional<QString>, bool) override { co_return; }
    QCoro::Task<bool> isCached(QString, QString, std::optional<QString>, TtsMode) override {
        co_return true;
    }
    QCoro::Task<> stop() override { co_return; }
    QCoro::Task<> prefetchFromCacheOnly(QStringList, QString, std::optional<QString>,
                                        TtsMode) override {
        co_return;
    }
    QCoro::Task<> prewarmWordsBatch(QStringList, QString) override { co_return; }
};

// The saved progress as the device keeps it, the cloud left out.
class DeviceLessonProgress final : public ILessonProgressRepository {
public:
    explicit DeviceLessonProgress(LocalLessonProgressRepository &local) : _local(local) {}
    QCoro::Task<bool> saveProgress(QStringList completedSteps, QString scenarioId,
                                   StepProgress stepProgress) override {
        co_await _local.saveProgress(std::move(completedSteps), std::move(scenarioId),
                                     std::move(stepProgress));
        co_return true;
    }
    QCoro::Task<std::optional<LessonProgressSnapshot>> getProgress(QString scenarioId) override {
        const auto row = co_await _local.getProgress(std::move(scenarioId));
        if (!row) co_return std::nullopt;
        co_return LessonProgressSnapshot{row->isFullyCompleted,
                                         LocalLessonProgressRepository::parseCompletedSteps(*row),
                                         LocalLessonProgressRepository::parseStepProgress(*row)};
    }
    QCoro::Task<bool> markCompleted(QString scenarioId) override {
        co_await _local.markCompleted(std::move(scenarioId));
        co_return true;
    }
    QCoro::Task<bool> isCompleted(QString scenarioId) override {
        co_return co_await _local.isCompleted(std::move(scenarioId));
    }

private:
    LocalLessonProgressRepository &_local;
};

// The saved progress of a learner halfway through the lesson.
QStringList savedSteps() { return {u"reading"_s, u"deepDive"_s, u"focusDrill"_s}; }
StepProgress savedProgress() {
    QVariantList ids;
    for (int i = 0; i < kSentences; ++i) ids.append(u"s%1"_s.arg(i));
    return {{u"reading"_s, {{u"durationInSeconds"_s, 64}}},
            {u"deepDive"_s, {{u"totalPhrases"_s, 6}, {u"attemptedCount"_s, 6}}},
            {u"focusDrill"_s,
             {{u"completedSentenceIds"_s, ids},
              {u"completedSentences"_s, kSentences},
              {u"totalSentences"_s, kSentences},
              {u"lastMode"_s, u"speak"_s}}}};
}

// The report of update i: a few steps in turn, one counter each.
std::pair<LessonStep, QVariantMap> reportOf(int i) {
    static const LessonStep steps[] = {LessonStep::Exercises, LessonStep::Flashcards,
                                       LessonStep::Practice};
    return {steps[i % 3], QVariantMap{{u"interactions"_s, i}}};
}

// One device: its database with the lesson's saved progress and words, and the lesson holder's
// collaborators.
struct Device {
    QTemporaryDir folder;
    FixedDocumentsDirectory documents{folder.path()};
    FixedCurrentUser user{u"bench-user"_s};
    AppDatabase database{documents, user};
    LocalLessonProgressRepository localProgress{database};
    LocalVocabularyRepository localVocabulary{database};
    DeviceLessonProgress lessonProgress{localProgress};
    LocalStorageService storage{folder.filePath(u"prefs.json"_s)};
    LocalPreferencesService preferences{storage, user};
    FakeScenarioRepository scenarios;
    RecordingHistory history;
    FakeLearningProgressService progress;
    FakeExerciseService exercises;
    SilentTts tts;
    FakeVocabularyRepository vocabulary;
    SpacedRepetitionService spacedRepetition;
    MemoryRoadmapStore roadmaps;
    ScriptedGenUi genUi;
    StepCelebrationService celebrations;
    RecordingSleeper sleeper;

    Device() {
        scenarios.scenarios.insert(kScenarioId, benchLesson());
        awaitInEventLoop(storage.load());
        awaitInEventLoop(localProgress.saveProgress(savedSteps(), kScenarioId, savedProgress()));
        awaitInEventLoop(localVocabulary.saveWordsBatch(LessonVocabulary::extract(benchLesson()),
                                                        u"de"_s, u"en"_s));
    }

    std::unique_ptr<LessonFlowCubit> makeLesson() {
        LessonFlowServices services{
            .scenarios = scenarios,
            .history = history,
            .learningProgress = progress,
            .exercises = exercises,
            .tts = tts,
            .localVocabulary = localVocabulary,
            .vocabulary = vocabulary,
            .spacedRepetition = spacedRepetition,
            .lessonProgress = lessonProgress,
            .roadmaps = roadmaps,
            .genUi = genUi,
            .celebrations = celebrations,
            .preferences = preferences,
            .sleeper = sleeper,
        };
        return std::make_unique<LessonFlowCubit>(services, false);
    }
};

Device &device() {
    static Device instance;
    return instance;
}

// The same records on a bare connection of their own, read and written on the calling thread.
struct Bare {
    QTemporaryDir folder;
    SqliteDatabase db = open(folder.filePath(u"bare.sqlite"_s));
    SqliteStatement begin = db.prepare("BEGIN IMMEDIATE");
    SqliteStatement commit = db.prepare("COMMIT");
    SqliteStatement selectProgress = db.prepare(
        "SELECT \"id\", \"scenario_id\", \"completed_steps_json\", \"step_progress_json\", "
        "\"last_accessed_at\", \"is_fully_completed\" FROM \"local_lesson_progress_table\" "
        "WHERE \"scenario_id\" = ?");
    SqliteStatement progressExists =
        db.prepare("SELECT 1 FROM \"local_lesson_progress_table\" WHERE \"scenario_id\" = ?");
    SqliteStatement updateProgress = db.prepare(
        "UPDATE \"local_lesson_progress_table\" SET \"completed_steps_json\" = ?, "
        "\"step_progress_json\" = ?, \"last_accessed_at\" = ? WHERE \"scenario_id\" = ?");
    SqliteStatement selectWords = db.prepare(
        "SELECT \"word_id\", \"word\", \"translation\", \"definition\", \"ipa\", \"audio_hint\", "
        "\"part_of_speech\", \"examples_json\", \"difficulty\", \"scenario_id\", \"interval\", "
        "\"ease_factor\", \"repetitions\", \"next_review\", \"is_hard_word\" "
        "FROM \"local_vocabulary_word_table\" WHERE \"target_language\" = ?1 "
        "AND lower(\"word\") IN (SELECT value FROM json_each(?2))");
    SqliteStatement wordRow =
        db.prepare("SELECT \"id\" FROM \"local_vocabulary_word_table\" WHERE \"word_id\" = ?1");
    SqliteStatement updateWord = db.prepare(
        "UPDATE \"local_vocabulary_word_table\" SET \"word\" = ?2, \"translation\" = ?3, "
        "\"examples_json\" = ?4, \"difficulty\" = ?5, \"scenario_id\" = ?6, \"interval\" = ?7, "
        "\"ease_factor\" = ?8, \"repetitions\" = ?9, \"is_hard_word\" = ?10, "
        "\"target_language\" = ?11, \"source_language\" = ?12 WHERE \"id\" = ?1");
    QList<VocabularyWord> words = LessonVocabulary::extract(benchLesson());
    StepProgress progress = savedProgress();

    static SqliteDatabase open(const QString &path) {
        SqliteDatabase db(path);
        AppDatabase::configureConnection(db);
        AppDatabase::migrate(db);
        return db;
    }

    Bare() {
        SqliteStatement insert = db.prepare(
            "INSERT INTO \"local_lesson_progress_table\" (\"scenario_id\", "
            "\"completed_steps_json\", \"step_progress_json\", \"last_accessed_at\") "
            "VALUES (?, ?, ?, ?)");
        insert.bind(1, kScenarioId)
            .bind(2, completedStepsJsonText(savedSteps()))
            .bind(3, stepProgressJsonText(progress))
            .bind(4, std::int64_t{1700000000});
        insert.run();
        SqliteStatement insertWord = db.prepare(
            "INSERT INTO \"local_vocabulary_word_table\" (\"word_id\", \"word\", \"translation\", "
            "\"interval\", \"ease_factor\", \"repetitions\", \"is_hard_word\", "
            "\"target_language\", "
            "\"source_language\") VALUES (?1, ?2, ?3, 0, 2.5, 0, 0, 'de', 'en')");
        for (const VocabularyWord &word : words) {
            insertWord.bind(1, word.id).bind(2, word.word).bind(3, word.translation);
            insertWord.run();
            insertWord.reset();
        }
    }

    static void run(SqliteStatement &statement) {
        statement.run();
        statement.reset();
    }

    // What opening the lesson reads and writes: the saved progress, the stored lesson words,
    // and, in one transaction, the words that differ from what is stored.
    void open() {
        selectProgress.bind(1, kScenarioId);
        std::optional<LocalLessonProgressTableData> row;
        if (selectProgress.step()) row = LocalLessonProgressTable::map(selectProgress);
        selectProgress.reset();
        if (!row) throw StateError(u"no saved progress"_s);
        benchmark::DoNotOptimize(LocalLessonProgressRepository::parseStepProgress(*row));
        benchmark::DoNotOptimize(LocalLessonProgressRepository::parseCompletedSteps(*row));

        QStringList lemmas;
        for (const VocabularyWord &word : words) lemmas.append(word.word.toLower());
        selectWords.bind(1, u"de"_s)
            .bind(2, QString::fromUtf8(
                         QJsonDocument::fromVariant(lemmas).toJson(QJsonDocument::Compact)));
        // What each stored word holds of what opening the lesson writes.
        QHash<QString, QStringList> stored;
        while (selectWords.step()) {
            stored.insert(selectWords.text(0), {selectWords.text(1), selectWords.text(2),
                                                selectWords.optionalText(7).value_or(QString()),
                                                selectWords.optionalText(8).value_or(QString()),
                                                selectWords.optionalText(9).value_or(QString())});
        }
        selectWords.reset();
        if (stored.size() != words.size()) throw StateError(u"words missing"_s);

        // Only words that differ are written, as the lesson does.
        run(begin);
        for (const VocabularyWord &word : words) {
            const QStringList written{word.word, word.translation, word.examples.join(u"|||"),
                                      word.cefrLevel.value_or(QString()),
                                      word.scenarioId.value_or(QString())};
            if (stored.value(word.id) == written) continue;
            wordRow.bind(1, word.id);
            const bool known = wordRow.step();
            const std::int64_t id = known ? wordRow.integer(0) : 0;
            wordRow.reset();
            if (!known) continue;
            updateWord.bind(1, id)
                .bind(2, word.word)
                .bind(3, word.translation)
                .bind(4, word.examples.join(u"|||"))
                .bind(5, word.cefrLevel)
                .bind(6, word.scenarioId)
                .bind(7, static_cast<std::int64_t>(word.interval))
                .bind(8, word.easeFactor)
                .bind(9, static_cast<std::int64_t>(word.repetitions))
                .bind(10, word.isHardWord)
                .bind(11, u"de"_s)
                .bind(12, u"en"_s);
            run(updateWord);
        }
        run(commit);
    }

    // What one report saves: the whole lesson's progress as JSON texts, in one transaction.
    void save(int i) {
        const auto [step, report] = reportOf(i);
        QVariantMap &map = progress[lessonStepName(step)];
        for (auto it = report.cbegin(); it != report.cend(); ++it) map.insert(it.key(), it.value());
        const QString stepsJson = completedStepsJsonText(savedSteps());
        const QString progressJson = stepProgressJsonText(progress);
        run(begin);
        progressExists.bind(1, kScenarioId);
        const bool found = progressExists.step();
        progressExists.reset();
        if (found) {
            updateProgress.bind(1, stepsJson)
                .bind(2, progressJson)
                .bind(3, AppDatabase::toStoredSeconds(SystemClock::instance().now()))
                .bind(4, kScenarioId);
            run(updateProgress);
        }
        run(commit);
    }
};

Bare &bare() {
    static Bare instance;
    return instance;
}

LatencySamples openLatencies;
LatencySamples reportLatencies;

void BM_LessonOpen(benchmark::State &state) {
    Device &d = device();
    InstructionCount count(state, "BM_LessonOpen");
    for (auto _ : state) {
        const std::unique_ptr<LessonFlowCubit> lesson = d.makeLesson();
        awaitTimed(openLatencies, [&lesson] { return lesson->loadScenario(kScenarioId); });
        const LessonFlowState::Active *shown = lesson->state().asActive();
        if (!shown || shown->completedSteps.size() != 3 ||
            shown->vocabulary.size() != kSentences / 2)
            state.SkipWithError("the lesson did not open with its progress and words");
    }
}

void BM_BareOpen(benchmark::State &state) {
    Bare &b = bare();
    InstructionCount count(state, "BM_BareOpen");
    for (auto _ : state) b.open();
}

// The bare work handed to a sleeping thread, the caller asleep in its event loop: what any
// design that keeps the disk off the calling thread pays on this machine.
void BM_BareOpenHandedOff(benchmark::State &state) {
    Bare &b = bare();
    BareHandOff thread;
    auto open = [&b] { b.open(); };
    for (auto _ : state) thread.run(open);
}

void BM_LessonProgressUpdates(benchmark::State &state) {
    Device &d = device();
    const std::unique_ptr<LessonFlowCubit> lesson = d.makeLesson();
    awaitInEventLoop(lesson->loadScenario(kScenarioId));
    InstructionCount count(state, "BM_LessonProgressUpdates");
    for (auto _ : state) {
        for (int i = 0; i < kUpdates; ++i) {
            awaitTimed(reportLatencies, [&lesson, i] {
                auto [step, report] = reportOf(i);
                return lesson->updateStepProgress(step, std::move(report));
            });
        }
    }
    if (!lesson->state().isActive()) state.SkipWithError("the lesson is not shown");
}

void BM_BareProgressUpdates(benchmark::State &state) {
    Bare &b = bare();
    InstructionCount count(state, "BM_BareProgressUpdates");
    for (auto _ : state)
        for (int i = 0; i < kUpdates; ++i) b.save(i);
}

void BM_BareProgressUpdatesHandedOff(benchmark::State &state) {
    Bare &b = bare();
    BareHandOff thread;
    int i = 0;
    auto save = [&b, &i] { b.save(i); };
    for (auto _ : state)
        for (i = 0; i < kUpdates; ++i) thread.run(save);
}

}  // namespace

BENCHMARK(BM_LessonOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareOpenHandedOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LessonProgressUpdates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareProgressUpdates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareProgressUpdatesHandedOff)->Unit(benchmark::kMillisecond);

VAMU_RATIO("lesson of 40 sentences opened", "BM_LessonOpen", "BM_BareOpen", 3.0);
VAMU_RATIO("1,000 progress reports saved", "BM_LessonProgressUpdates", "BM_BareProgressUpdates",
           3.0);
// No goals: what handing the same bare work to a sleeping thread costs here, and the holder
// against that.
VAMU_RATIO("bare open handed to a sleeping thread", "BM_BareOpenHandedOff", "BM_BareOpen", 0);
VAMU_RATIO("lesson opened, against the bare open handed off", "BM_LessonOpen",
           "BM_BareOpenHandedOff", 0);
VAMU_RATIO("bare reports handed to a sleeping thread", "BM_BareProgressUpdatesHandedOff",
           "BM_BareProgressUpdates", 0);
VAMU_RATIO("reports saved, against the bare saves handed off", "BM_LessonProgressUpdates",
           "BM_BareProgressUpdatesHandedOff", 0);
VAMU_LATENCY("lesson opened", openLatencies, 0);
VAMU_LATENCY("progress report with its save", reportLatencies, 0);
