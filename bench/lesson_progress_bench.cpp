// Lesson progress through the local repository (each call a job on the database worker,
// awaited by a caller asleep in its event loop, as the UI thread waits), against bare
// prepared statements doing the same work on the calling thread: the same statements
// prepared once, the same transaction per save, the same JSON texts and typed row reads.
// Calls one after another, and the batched forms for many lessons at once. Also the hand-off
// alone (an empty job) and the CPU time the idle worker takes.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "core/clock.h"
#include "core/current_user.h"
#include "core/documents_directory.h"
#include "core/exceptions.h"
#include "data/database/app_database.h"
#include "data/lesson_progress/local_lesson_progress_repository.h"
#include "support/await_task.h"
#include "support/bare_hand_off.h"
#include "support/instruction_count.h"
#include "support/ratio.h"

namespace {

constexpr int kLessons = 10'000;

class GuestUser final : public CurrentUser {
public:
    QCoro::Task<QString> sub() override {
        throw StateError(QStringLiteral("No user pool tokens"));
        co_return QString();
    }
};

QString scenarioOf(int i) { return QStringLiteral("scenario-%1").arg(i); }

const QStringList &scenarios() {
    static const QStringList value = [] {
        QStringList ids;
        for (int i = 0; i < kLessons; ++i) ids.append(scenarioOf(i));
        return ids;
    }();
    return value;
}

const QStringList &steps() {
    static const QStringList value{QStringLiteral("reading"), QStringLiteral("deepDive")};
    return value;
}

const StepProgress &progress() {
    static const StepProgress value{
        {QStringLiteral("reading"), QVariantMap{{QStringLiteral("score"), 7}}}};
    return value;
}

SqliteDatabase openBare(const QString &path) {
    SqliteDatabase db(path);
    AppDatabase::configureConnection(db);
    AppDatabase::migrate(db);
    return db;
}

void insertLessons(SqliteDatabase &db) {
    const QString stepsJson = completedStepsJsonText(steps());
    const QString progressJson = stepProgressJsonText(progress());
    SqliteTransaction transaction(db);
    SqliteStatement insert = db.prepare(
        "INSERT INTO \"local_lesson_progress_table\" (\"scenario_id\", \"completed_steps_json\", "
        "\"step_progress_json\", \"last_accessed_at\") VALUES (?, ?, ?, ?)");
    for (const QString &id : scenarios()) {
        insert.bind(1, id)
            .bind(2, stepsJson)
            .bind(3, progressJson)
            .bind(4, std::int64_t{1700000000});
        insert.run();
        insert.reset();
    }
    transaction.commit();
}

// An owner's database holding every lesson, opened before timing starts.
struct Fixture {
    QTemporaryDir folder;
    FixedDocumentsDirectory documents{folder.path()};
    GuestUser user;
    AppDatabase database{documents, user};
    LocalLessonProgressRepository repository{database};

    Fixture() {
        {
            SqliteDatabase db = openBare(path());
            insertLessons(db);
        }
        awaitInEventLoop(database.run([](SqliteDatabase &db) { return db.userVersion(); }));
    }
    QString path() const { return folder.path() + QStringLiteral("/vamu_app_db_guest.sqlite"); }
};

Fixture &fixture() {
    static Fixture instance;
    return instance;
}

// The bare side, on its own file with the same rows and connection settings.
struct Bare {
    QTemporaryDir folder;
    SqliteDatabase db = openBare(folder.path() + QStringLiteral("/bare.sqlite"));
    SqliteStatement begin = db.prepare("BEGIN IMMEDIATE");
    SqliteStatement commit = db.prepare("COMMIT");
    SqliteStatement exists =
        db.prepare("SELECT 1 FROM \"local_lesson_progress_table\" WHERE \"scenario_id\" = ?");
    SqliteStatement update = db.prepare(
        "UPDATE \"local_lesson_progress_table\" SET \"completed_steps_json\" = ?, "
        "\"step_progress_json\" = ?, \"last_accessed_at\" = ? WHERE \"scenario_id\" = ?");
    SqliteStatement select = db.prepare(
        "SELECT \"id\", \"scenario_id\", \"completed_steps_json\", \"step_progress_json\", "
        "\"last_accessed_at\", \"is_fully_completed\" FROM \"local_lesson_progress_table\" "
        "WHERE \"scenario_id\" = ?");

    Bare() { insertLessons(db); }

    static void run(SqliteStatement &statement) {
        statement.run();
        statement.reset();
    }

    // What the repository does for one save inside its transaction: the JSON texts, the time,
    // the look-up and the update.
    void save(const QString &id) {
        const QString stepsJson = completedStepsJsonText(steps());
        const QString progressJson = stepProgressJsonText(progress());
        const std::int64_t now = AppDatabase::toStoredSeconds(SystemClock::instance().now());
        exists.bind(1, id);
        const bool found = exists.step();
        exists.reset();
        if (found) {
            update.bind(1, stepsJson).bind(2, progressJson).bind(3, now).bind(4, id);
            run(update);
        }
    }
};

Bare &bare() {
    static Bare instance;
    return instance;
}

LatencySamples saveLatencies;
LatencySamples readLatencies;
LatencySamples emptyJobLatencies;

// The caller, a coroutine on the calling thread as a state holder is: each call awaited before
// the next is made, the thread asleep in its event loop meanwhile. Each wait is timed from the
// call until the caller runs again.
QCoro::Task<> emptyJobs(AppDatabase *database) {
    for (int i = 0; i < kLessons; ++i) {
        auto nothing = [](SqliteDatabase &) { return 1; };
        const auto start = std::chrono::steady_clock::now();
        co_await database->run(std::move(nothing));
        emptyJobLatencies.add(std::chrono::steady_clock::now() - start);
    }
}

QCoro::Task<> saves(LocalLessonProgressRepository *repository) {
    for (const QString &id : scenarios()) {
        const auto start = std::chrono::steady_clock::now();
        co_await repository->saveProgress(steps(), id, progress());
        saveLatencies.add(std::chrono::steady_clock::now() - start);
    }
}

QCoro::Task<> reads(LocalLessonProgressRepository *repository, benchmark::State *state) {
    for (const QString &id : scenarios()) {
        const auto start = std::chrono::steady_clock::now();
        const std::optional<LocalLessonProgressTableData> row =
            co_await repository->getProgress(id);
        readLatencies.add(std::chrono::steady_clock::now() - start);
        if (!row) state->SkipWithError("missing row");
    }
}

// The hand-off alone: a job that does nothing, to the worker and back.
void BM_EmptyJob(benchmark::State &state) {
    Fixture &f = fixture();
    InstructionCount count(state, "BM_EmptyJob");
    for (auto _ : state) awaitInEventLoop(emptyJobs(&f.database));
}

void BM_RepositorySave(benchmark::State &state) {
    Fixture &f = fixture();
    InstructionCount count(state, "BM_RepositorySave");
    for (auto _ : state) awaitInEventLoop(saves(&f.repository));
}

void BM_BareSave(benchmark::State &state) {
    Bare &b = bare();
    InstructionCount count(state, "BM_BareSave");
    for (auto _ : state) {
        for (const QString &id : scenarios()) {
            Bare::run(b.begin);
            b.save(id);
            Bare::run(b.commit);
        }
    }
}

// The batched form: every save in one call, one job and one transaction.
void BM_RepositorySaveBatch(benchmark::State &state) {
    Fixture &f = fixture();
    QList<LessonProgressSave> saves;
    for (const QString &id : scenarios()) saves.append({steps(), id, progress()});
    InstructionCount count(state, "BM_RepositorySaveBatch");
    for (auto _ : state) awaitInEventLoop(f.repository.saveProgressBatch(saves));
}

void BM_BareSaveBatch(benchmark::State &state) {
    Bare &b = bare();
    InstructionCount count(state, "BM_BareSaveBatch");
    for (auto _ : state) {
        Bare::run(b.begin);
        for (const QString &id : scenarios()) b.save(id);
        Bare::run(b.commit);
    }
}

// The same bare saves, each handed to a sleeping thread with the caller asleep in its event
// loop: what any design that keeps the disk off the calling thread pays on this machine.
void BM_BareSaveHandedOff(benchmark::State &state) {
    Bare &b = bare();
    BareHandOff thread;
    const QString *id = nullptr;
    auto save = [&b, &id] {
        Bare::run(b.begin);
        b.save(*id);
        Bare::run(b.commit);
    };
    for (auto _ : state) {
        for (const QString &each : scenarios()) {
            id = &each;
            thread.run(save);
        }
    }
}

void BM_RepositoryRead(benchmark::State &state) {
    Fixture &f = fixture();
    InstructionCount count(state, "BM_RepositoryRead");
    for (auto _ : state) awaitInEventLoop(reads(&f.repository, &state));
}

void BM_BareRead(benchmark::State &state) {
    Bare &b = bare();
    InstructionCount count(state, "BM_BareRead");
    for (auto _ : state) {
        for (const QString &id : scenarios()) {
            b.select.bind(1, id);
            std::optional<LocalLessonProgressTableData> row;
            if (b.select.step()) row = LocalLessonProgressTable::map(b.select);
            b.select.reset();
            if (!row) state.SkipWithError("missing row");
            benchmark::DoNotOptimize(row);
        }
    }
}

void BM_BareReadHandedOff(benchmark::State &state) {
    Bare &b = bare();
    BareHandOff thread;
    const QString *id = nullptr;
    bool found = true;
    auto read = [&b, &id, &found] {
        b.select.bind(1, *id);
        std::optional<LocalLessonProgressTableData> row;
        if (b.select.step()) row = LocalLessonProgressTable::map(b.select);
        b.select.reset();
        found = found && row.has_value();
        benchmark::DoNotOptimize(row);
    };
    for (auto _ : state) {
        for (const QString &each : scenarios()) {
            id = &each;
            thread.run(read);
        }
    }
    if (!found) state.SkipWithError("missing row");
}

// The batched form: every lesson in one call and one job.
void BM_RepositoryReadBatch(benchmark::State &state) {
    Fixture &f = fixture();
    InstructionCount count(state, "BM_RepositoryReadBatch");
    for (auto _ : state) {
        auto rows = awaitInEventLoop(f.repository.getProgressBatch(scenarios()));
        if (rows.size() != kLessons) state.SkipWithError("missing rows");
        benchmark::DoNotOptimize(rows);
    }
}

double processCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The process with an open database and nothing to do, for one second of wall time.
void BM_IdleWorker(benchmark::State &state) {
    Fixture &f = fixture();
    (void)awaitInEventLoop(f.repository.getProgress(scenarioOf(0)));
    double cpu = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        const double before = processCpuMilliseconds();
        loop.exec();
        cpu = processCpuMilliseconds() - before;
    }
    state.counters["cpu_ms_per_s"] = cpu;
    char note[160];
    std::snprintf(note, sizeof note,
                  "idle process with an open database: %.2f ms of CPU time per second", cpu);
    benchNote("idle", note);
}

}  // namespace

BENCHMARK(BM_EmptyJob)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RepositorySave)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BareSave)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BareSaveHandedOff)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RepositorySaveBatch)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BareSaveBatch)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RepositoryRead)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BareReadHandedOff)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RepositoryReadBatch)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_IdleWorker)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

VAMU_RATIO("10,000 saves, one after another", "BM_RepositorySave", "BM_BareSave", 3.0);
VAMU_RATIO("10,000 reads by id, one after another", "BM_RepositoryRead", "BM_BareRead", 3.0);
VAMU_RATIO("10,000 saves in one batch", "BM_RepositorySaveBatch", "BM_BareSaveBatch", 3.0);
VAMU_RATIO("10,000 reads in one batch", "BM_RepositoryReadBatch", "BM_BareRead", 3.0);
// No goals: what handing the bare saves to a sleeping thread costs here, and the repository
// against that.
VAMU_RATIO("bare saves handed to a sleeping thread", "BM_BareSaveHandedOff", "BM_BareSave", 0);
VAMU_RATIO("saves, against the bare saves handed off", "BM_RepositorySave", "BM_BareSaveHandedOff",
           0);
VAMU_RATIO("bare reads handed to a sleeping thread", "BM_BareReadHandedOff", "BM_BareRead", 0);
VAMU_RATIO("reads, against the bare reads handed off", "BM_RepositoryRead", "BM_BareReadHandedOff",
           0);
VAMU_LATENCY("save", saveLatencies, 200.0);
VAMU_LATENCY("read by id", readLatencies, 200.0);
VAMU_LATENCY("empty job", emptyJobLatencies, 0);
