// The lesson holder's hot paths as the application runs them: the holder made by the
// application's own factory over its services, every cloud call it waits for answered by
// localcloud in this process, for a learner signed in with a generated lesson of a roadmap step.
// Opening the lesson until the holder shows it with the saved progress and the lesson words, and
// 100 step-progress reports each awaited with its save; the holder lives on, untimed, until its
// deferred work has finished. Against the bare database reads and writes of the same records on
// the calling thread together with the same GraphQL requests (noted from the holder) sent to
// localcloud as plain HTTP posts, one after another: for the reports, every request 100 reports
// send, the progress writes each leaves to be sent after its save among them. The holder's
// caller is a coroutine asleep in its event loop while each call runs, as the UI thread waits.
// When the opened lesson is painted is learner_app_bench's to measure.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <utility>

#include "data/database/app_database.h"
#include "data/database/local_lesson_progress_table.h"
#include "data/graphql/graphql_client.h"
#include "data/lesson/scenario_repository.h"
#include "data/lesson_progress/lesson_progress_repository.h"
#include "data/lesson_progress/local_lesson_progress_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "journey/journey_fixture.h"
#include "lesson/lesson_flow_cubit.h"
#include "lesson/lesson_flow_cubit_factory.h"
#include "lesson/lesson_vocabulary.h"
#include "support/await_task.h"
#include "support/bare_hand_off.h"
#include "support/instruction_count.h"
#include "support/latency.h"
#include "support/local_cloud_fixture.h"
#include "support/ratio.h"
#include "support/roadmap_bench_learner.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kUpdates = 100;

// Notes every GraphQL request of the application answered while noting is on, and how many are
// on their way: the cloud calls the holder waited for, for the bare baseline to send the same,
// and the end of its deferred work.
class NotingGraphQLClient final : public GraphQLClient {
public:
    explicit NotingGraphQLClient(std::unique_ptr<GraphQLClient> inner) : _inner(std::move(inner)) {}

    QCoro::Task<GraphQLResponse> query(GraphQLRequest request) override {
        const QByteArray body = request.toBody();
        Flight flight(*this);
        GraphQLResponse response = co_await _inner->query(std::move(request));
        note(body);
        co_return response;
    }
    QCoro::Task<GraphQLResponse> mutate(GraphQLRequest request) override {
        const QByteArray body = request.toBody();
        Flight flight(*this);
        GraphQLResponse response = co_await _inner->mutate(std::move(request));
        note(body);
        co_return response;
    }

    bool noting = false;
    QList<QByteArray> noted;
    int inFlight = 0;
    QElapsedTimer sinceLast;

private:
    struct Flight {
        explicit Flight(NotingGraphQLClient &client) : client(client) { ++client.inFlight; }
        ~Flight() {
            --client.inFlight;
            client.sinceLast.restart();
        }
        NotingGraphQLClient &client;
    };
    // Only what was answered while noting: a call the holder leaves to run on after it answers
    // is not one it waited for.
    void note(const QByteArray &body) {
        if (noting) noted.append(body);
    }

    std::unique_ptr<GraphQLClient> _inner;
};

const QString kLearner = u"bench-learner"_s;
constexpr int kStep = 1;

// The saved progress of a learner halfway through the lesson.
QStringList savedSteps() { return {u"reading"_s, u"deepDive"_s, u"focusDrill"_s}; }
StepProgress savedProgress(const Scenario &scenario) {
    QVariantList ids;
    for (const Sentence &sentence : scenario.sentences) ids.append(sentence.id);
    return {{u"reading"_s, {{u"durationInSeconds"_s, 64}}},
            {u"deepDive"_s, {{u"totalPhrases"_s, 6}, {u"attemptedCount"_s, 6}}},
            {u"focusDrill"_s,
             {{u"completedSentenceIds"_s, ids},
              {u"completedSentences"_s, ids.size()},
              {u"totalSentences"_s, ids.size()},
              {u"lastMode"_s, u"speak"_s}}}};
}

// The report of update i: a few steps in turn, one counter each.
std::pair<LessonStep, QVariantMap> reportOf(int i) {
    static const LessonStep steps[] = {LessonStep::Exercises, LessonStep::Flashcards,
                                       LessonStep::Practice};
    return {steps[i % 3], QVariantMap{{u"interactions"_s, i}}};
}

// One device with the application's own services on localcloud in this process, signed in: a
// roadmap whose step has its lesson generated, the learner's saved progress in it, and the
// lesson words on the device from an earlier open.
struct Device {
    LocalCloudFixture cloud;
    NotingGraphQLClient *graphql = nullptr;
    JourneyApp app{cloud, kLearner, [this](std::unique_ptr<GraphQLClient> inner) {
                       auto noting = std::make_unique<NotingGraphQLClient>(std::move(inner));
                       graphql = noting.get();
                       return std::unique_ptr<GraphQLClient>(std::move(noting));
                   }};
    QString roadmapId;
    QString scenarioId;
    Scenario scenario;

    Device() {
        Roadmap draft = roadmapOf(3);
        draft.id.reset();
        draft.userId = kLearner;
        for (RoadmapStep &step : draft.steps) step.generatedContentId.reset();
        auto &roadmaps = app.get<IRoadmapRepository>();
        roadmapId = awaitInEventLoop(roadmaps.saveRoadmap(draft)).id.value_or(QString());
        auto job = awaitInEventLoop(roadmaps.ensureNodeContent(roadmapId, kStep, u"en"_s));
        for (int poll = 0; poll < 20 && job && !job->isScenarioReady(); ++poll)
            job = awaitInEventLoop(roadmaps.getContentJob(job->id));
        if (!job || !job->scenarioContentId) throw StateError(u"no lesson generated"_s);
        scenarioId = *job->scenarioContentId;
        scenario = awaitInEventLoop(app.get<IScenarioRepository>().getScenario(scenarioId)).value();
        awaitInEventLoop(app.get<LessonProgressRepository>().saveProgress(savedSteps(), scenarioId,
                                                                          savedProgress(scenario)));
        // The first open puts the lesson words on the device; later opens find them there.
        auto lesson = makeLesson();
        awaitInEventLoop(lesson->loadScenario(scenarioId, roadmapId, kStep));
        settle();
    }

    std::unique_ptr<LessonFlowCubit> makeLesson() {
        return app.get<LessonFlowCubitFactory>().make(false, true);
    }

    // Runs the event loop until no cloud call has been on its way for a while and the progress
    // writes the holder left have reached the cloud: its deferred work has finished.
    void settle() {
        awaitInEventLoop(app.get<LessonProgressRepository>().cloudWritesSettled());
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10'000 &&
               (graphql->inFlight > 0 || graphql->sinceLast.elapsed() < 100))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // The requests `call` sends while it is awaited, and with `untilSettled` those it leaves
    // to send afterwards as well.
    template <typename Call>
    QList<QByteArray> noteRequests(Call call, bool untilSettled = false) {
        graphql->noted.clear();
        graphql->noting = true;
        awaitInEventLoop(call());
        if (untilSettled) settle();
        graphql->noting = false;
        return std::exchange(graphql->noted, {});
    }
};

Device &device() {
    static Device *instance = [] {
        auto *made = new Device;
        qAddPostRoutine([] { delete instance; });
        return made;
    }();
    return *instance;
}

// The same GraphQL requests sent to localcloud one after another as plain HTTP posts, each
// with a token minted for it as the device's client does, answered before the next.
void sendBare(Device &d, const QList<QByteArray> &requests) {
    for (const QByteArray &body : requests) {
        HttpHeaders headers = d.cloud.tokenHeaders(kLearner);
        headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        const RawHttpAnswer answer = d.cloud.post(u"/graphql"_s, body, headers);
        if (answer.status != 200) throw StateError(u"a bare request was refused"_s);
        benchmark::DoNotOptimize(answer.json());
    }
}

// After save i of the reports, its share of the requests they sent, spread evenly over the
// saves as the holder's cloud writes fall among its reports.
void sendShare(Device &d, const QList<QByteArray> &requests, int i) {
    const qsizetype from = requests.size() * i / kUpdates;
    const qsizetype to = requests.size() * (i + 1) / kUpdates;
    sendBare(d, requests.mid(from, to - from));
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
    QString scenarioId;
    QString language;
    QList<VocabularyWord> words;
    StepProgress progress;

    static SqliteDatabase open(const QString &path) {
        SqliteDatabase db(path);
        AppDatabase::configureConnection(db);
        AppDatabase::migrate(db);
        return db;
    }

    explicit Bare(const Scenario &scenario)
        : scenarioId(scenario.id),
          language(scenario.targetLanguage),
          words(LessonVocabulary::extract(scenario)),
          progress(savedProgress(scenario)) {
        SqliteStatement insert = db.prepare(
            "INSERT INTO \"local_lesson_progress_table\" (\"scenario_id\", "
            "\"completed_steps_json\", \"step_progress_json\", \"last_accessed_at\") "
            "VALUES (?, ?, ?, ?)");
        insert.bind(1, scenarioId)
            .bind(2, completedStepsJsonText(savedSteps()))
            .bind(3, stepProgressJsonText(progress))
            .bind(4, std::int64_t{1700000000});
        insert.run();
        SqliteStatement insertWord = db.prepare(
            "INSERT INTO \"local_vocabulary_word_table\" (\"word_id\", \"word\", \"translation\", "
            "\"interval\", \"ease_factor\", \"repetitions\", \"is_hard_word\", "
            "\"target_language\", "
            "\"source_language\") VALUES (?1, ?2, ?3, 0, 2.5, 0, 0, ?4, 'en')");
        for (const VocabularyWord &word : words) {
            insertWord.bind(1, word.id)
                .bind(2, word.word)
                .bind(3, word.translation)
                .bind(4, language);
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
        selectProgress.bind(1, scenarioId);
        std::optional<LocalLessonProgressTableData> row;
        if (selectProgress.step()) row = LocalLessonProgressTable::map(selectProgress);
        selectProgress.reset();
        if (!row) throw StateError(u"no saved progress"_s);
        benchmark::DoNotOptimize(LocalLessonProgressRepository::parseStepProgress(*row));
        benchmark::DoNotOptimize(LocalLessonProgressRepository::parseCompletedSteps(*row));

        QStringList lemmas;
        for (const VocabularyWord &word : words) lemmas.append(word.word.toLower());
        selectWords.bind(1, language)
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
                .bind(11, language)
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
        progressExists.bind(1, scenarioId);
        const bool found = progressExists.step();
        progressExists.reset();
        if (found) {
            updateProgress.bind(1, stepsJson)
                .bind(2, progressJson)
                .bind(3, AppDatabase::toStoredSeconds(SystemClock::instance().now()))
                .bind(4, scenarioId);
            run(updateProgress);
        }
        run(commit);
    }
};

Bare &bare() {
    static Bare instance(device().scenario);
    return instance;
}

LatencySamples openLatencies;
LatencySamples reportLatencies;

// The requests one open and one report send while awaited, and those of 100 reports in a row
// until their deferred work has finished: after its save each report leaves its progress to be
// written to the cloud, a write the next reports join while it waits its turn. The reports'
// timing holds these writes, so the bare reports send them too. Noted once.
struct NotedRequests {
    QList<QByteArray> open;
    QList<QByteArray> report;
    QList<QByteArray> reports;
};

// Reports 0 to 99, each awaited with its save before the next.
QCoro::Task<> reportInTurn(LessonFlowCubit &lesson) {
    for (int i = 0; i < kUpdates; ++i) {
        auto [step, report] = reportOf(i);
        co_await lesson.updateStepProgress(step, std::move(report));
    }
}

NotedRequests &notedRequests() {
    static NotedRequests noted = [] {
        Device &d = device();
        NotedRequests made;
        auto lesson = d.makeLesson();
        made.open =
            d.noteRequests([&] { return lesson->loadScenario(d.scenarioId, d.roadmapId, kStep); });
        d.settle();
        auto [step, report] = reportOf(0);
        made.report = d.noteRequests(
            [&, step = step, report = report] { return lesson->updateStepProgress(step, report); });
        d.settle();
        made.reports = d.noteRequests([&] { return reportInTurn(*lesson); }, true);
        return made;
    }();
    return noted;
}

void noteRequestCounts() {
    const NotedRequests &noted = notedRequests();
    char note[200];
    std::snprintf(note, sizeof note,
                  "cloud calls awaited: %lld by an open, %lld by a report; %lld sent by %d reports "
                  "with what they leave to send (sent alike by the bare baselines)",
                  static_cast<long long>(noted.open.size()),
                  static_cast<long long>(noted.report.size()),
                  static_cast<long long>(noted.reports.size()), kUpdates);
    benchNote("cloud calls", note);
}

// From the call until the holder shows the lesson with its saved progress and words; the holder
// then lives on, untimed, until its deferred work has finished.
void BM_LessonOpen(benchmark::State &state) {
    Device &d = device();
    InstructionCount count(state, "BM_LessonOpen");
    for (auto _ : state) {
        std::unique_ptr<LessonFlowCubit> lesson = d.makeLesson();
        awaitTimed(openLatencies,
                   [&] { return lesson->loadScenario(d.scenarioId, d.roadmapId, kStep); });
        state.PauseTiming();
        const LessonFlowState::Active *shown = lesson->state().asActive();
        if (!shown || shown->completedSteps.size() != 3 || shown->vocabulary.isEmpty())
            state.SkipWithError("the lesson did not open with its progress and words");
        d.settle();
        lesson.reset();
        state.ResumeTiming();
    }
}

// The same reads and writes of the same records on the calling thread, and the same cloud calls
// sent bare.
void BM_BareOpen(benchmark::State &state) {
    Bare &b = bare();
    Device &d = device();
    const QList<QByteArray> requests = notedRequests().open;
    noteRequestCounts();
    InstructionCount count(state, "BM_BareOpen");
    for (auto _ : state) {
        b.open();
        sendBare(d, requests);
    }
}

// The bare database work handed to a sleeping thread, the caller asleep in its event loop: what
// any design that keeps the disk off the calling thread pays on this machine.
void BM_BareOpenHandedOff(benchmark::State &state) {
    Bare &b = bare();
    Device &d = device();
    const QList<QByteArray> requests = notedRequests().open;
    BareHandOff thread;
    auto open = [&b] { b.open(); };
    for (auto _ : state) {
        thread.run(open);
        sendBare(d, requests);
    }
}

// Reports, each awaited with its save; the holder's deferred work finishes, untimed, after each
// batch.
void BM_LessonProgressUpdates(benchmark::State &state) {
    Device &d = device();
    const std::unique_ptr<LessonFlowCubit> lesson = d.makeLesson();
    awaitInEventLoop(lesson->loadScenario(d.scenarioId, d.roadmapId, kStep));
    d.settle();
    InstructionCount count(state, "BM_LessonProgressUpdates");
    for (auto _ : state) {
        for (int i = 0; i < kUpdates; ++i) {
            awaitTimed(reportLatencies, [&lesson, i] {
                auto [step, report] = reportOf(i);
                return lesson->updateStepProgress(step, std::move(report));
            });
        }
        state.PauseTiming();
        d.settle();
        state.ResumeTiming();
    }
    if (!lesson->state().isActive()) state.SkipWithError("the lesson is not shown");
}

void BM_BareProgressUpdates(benchmark::State &state) {
    Bare &b = bare();
    Device &d = device();
    const QList<QByteArray> requests = notedRequests().reports;
    InstructionCount count(state, "BM_BareProgressUpdates");
    for (auto _ : state) {
        for (int i = 0; i < kUpdates; ++i) {
            b.save(i);
            sendShare(d, requests, i);
        }
    }
}

void BM_BareProgressUpdatesHandedOff(benchmark::State &state) {
    Bare &b = bare();
    Device &d = device();
    const QList<QByteArray> requests = notedRequests().reports;
    BareHandOff thread;
    int i = 0;
    auto save = [&b, &i] { b.save(i); };
    for (auto _ : state) {
        for (i = 0; i < kUpdates; ++i) {
            thread.run(save);
            sendShare(d, requests, i);
        }
    }
}

}  // namespace

BENCHMARK(BM_LessonOpen)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_BareOpen)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_BareOpenHandedOff)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_LessonProgressUpdates)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareProgressUpdates)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareProgressUpdatesHandedOff)->Unit(benchmark::kMillisecond)->Iterations(5);

VAMU_RATIO("lesson opened", "BM_LessonOpen", "BM_BareOpen", 3.0);
VAMU_RATIO("100 progress reports saved", "BM_LessonProgressUpdates", "BM_BareProgressUpdates", 3.0);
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
