// 10,000 lesson-progress saves and reads by id through the local repository (each a job on
// the database worker, awaited by the calling thread), against bare prepared-statement
// inserts and selects on the same schema and connection settings, on the calling thread.
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <memory>

#include "core/current_user.h"
#include "core/documents_directory.h"
#include "core/exceptions.h"
#include "data/database/app_database.h"
#include "data/lesson_progress/local_lesson_progress_repository.h"
#include "support/await_task.h"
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

const QStringList &steps() {
    static const QStringList value{QStringLiteral("reading"), QStringLiteral("deepDive")};
    return value;
}

const StepProgress &progress() {
    static const StepProgress value{
        {QStringLiteral("reading"), QVariantMap{{QStringLiteral("score"), 7}}}};
    return value;
}

// A fresh owner folder with its database, opened before timing starts.
struct Fixture {
    QTemporaryDir folder;
    FixedDocumentsDirectory documents{folder.path()};
    GuestUser user;
    AppDatabase database{documents, user};
    LocalLessonProgressRepository repository{database};

    Fixture() {
        awaitPolling(database.run([](SqliteDatabase &db) { return db.userVersion(); }));
    }
    QString path() const { return folder.path() + QStringLiteral("/vamu_app_db_guest.sqlite"); }
};

SqliteDatabase openBare(const QString &path) {
    SqliteDatabase db(path);
    AppDatabase::configureConnection(db);
    AppDatabase::migrate(db);
    return db;
}

void bareInsertAll(SqliteDatabase &db) {
    const QString stepsJson = completedStepsJsonText(steps());
    const QString progressJson = stepProgressJsonText(progress());
    SqliteStatement insert = db.prepare(
        "INSERT INTO \"local_lesson_progress_table\" (\"scenario_id\", \"completed_steps_json\", "
        "\"step_progress_json\", \"last_accessed_at\") VALUES (?, ?, ?, ?)");
    for (int i = 0; i < kLessons; ++i) {
        insert.bind(1, scenarioOf(i))
            .bind(2, stepsJson)
            .bind(3, progressJson)
            .bind(4, std::int64_t{1700000000});
        insert.run();
        insert.reset();
    }
}

// One awaited save after the other, as a caller that waits for each answer.
QCoro::Task<> saveAll(LocalLessonProgressRepository *repository) {
    for (int i = 0; i < kLessons; ++i)
        co_await repository->saveProgress(steps(), scenarioOf(i), progress());
}

QCoro::Task<> readAll(LocalLessonProgressRepository *repository) {
    for (int i = 0; i < kLessons; ++i) {
        auto row = co_await repository->getProgress(scenarioOf(i));
        benchmark::DoNotOptimize(row);
    }
}

// Every call given at once, then all answers awaited: the worker's throughput.
QCoro::Task<> saveAllAtOnce(LocalLessonProgressRepository *repository) {
    std::vector<QCoro::Task<>> saves;
    saves.reserve(kLessons);
    for (int i = 0; i < kLessons; ++i)
        saves.push_back(repository->saveProgress(steps(), scenarioOf(i), progress()));
    for (auto &save : saves) co_await save;
}

QCoro::Task<> readAllAtOnce(LocalLessonProgressRepository *repository) {
    std::vector<QCoro::Task<std::optional<LocalLessonProgressTableData>>> reads;
    reads.reserve(kLessons);
    for (int i = 0; i < kLessons; ++i) reads.push_back(repository->getProgress(scenarioOf(i)));
    for (auto &read : reads) {
        auto row = co_await read;
        benchmark::DoNotOptimize(row);
    }
}

template <QCoro::Task<> (*Saves)(LocalLessonProgressRepository *)>
void BM_RepositorySave(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<Fixture>();
        state.ResumeTiming();
        awaitPolling(Saves(&fixture->repository));
        state.PauseTiming();
        fixture.reset();
        state.ResumeTiming();
    }
}

void BM_BareInsert(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<QTemporaryDir>();
        SqliteDatabase db = openBare(folder->path() + QStringLiteral("/bare.sqlite"));
        state.ResumeTiming();
        bareInsertAll(db);
        state.PauseTiming();
        db.close();
        folder.reset();
        state.ResumeTiming();
    }
}

template <QCoro::Task<> (*Reads)(LocalLessonProgressRepository *)>
void BM_RepositoryRead(benchmark::State &state) {
    Fixture fixture;
    {
        SqliteDatabase db = openBare(fixture.path());
        bareInsertAll(db);
    }
    for (auto _ : state) awaitPolling(Reads(&fixture.repository));
}

void BM_BareSelect(benchmark::State &state) {
    QTemporaryDir folder;
    SqliteDatabase db = openBare(folder.path() + QStringLiteral("/bare.sqlite"));
    bareInsertAll(db);
    SqliteStatement select = db.prepare(
        "SELECT \"id\", \"scenario_id\", \"completed_steps_json\", \"step_progress_json\", "
        "\"last_accessed_at\", \"is_fully_completed\" FROM \"local_lesson_progress_table\" "
        "WHERE \"scenario_id\" = ?");
    for (auto _ : state) {
        for (int i = 0; i < kLessons; ++i) {
            select.bind(1, scenarioOf(i));
            if (select.step()) {
                auto row = LocalLessonProgressTable::map(select);
                benchmark::DoNotOptimize(row);
            }
            select.reset();
        }
    }
}

}  // namespace

BENCHMARK(BM_RepositorySave<saveAll>)
    ->Name("BM_RepositorySave")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_RepositorySave<saveAllAtOnce>)
    ->Name("BM_RepositorySaveAtOnce")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_BareInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RepositoryRead<readAll>)
    ->Name("BM_RepositoryRead")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_RepositoryRead<readAllAtOnce>)
    ->Name("BM_RepositoryReadAtOnce")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_BareSelect)->Unit(benchmark::kMillisecond)->Iterations(3);

VAMU_RATIO("10,000 saves by id, one after another", "BM_RepositorySave", "BM_BareInsert", 3.0);
VAMU_RATIO("10,000 saves by id, given at once", "BM_RepositorySaveAtOnce", "BM_BareInsert", 3.0);
VAMU_RATIO("10,000 reads by id, one after another", "BM_RepositoryRead", "BM_BareSelect", 3.0);
VAMU_RATIO("10,000 reads by id, given at once", "BM_RepositoryReadAtOnce", "BM_BareSelect", 3.0);
