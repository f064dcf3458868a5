// What a preference write costs, the store holding a typical 200 entries: a lone write (a setting
// toggled), counting the process's CPU time until well after its save (the save thread's
// included) against a bare durable save's (the entry inserted in memory and the same file text
// written to a temporary file, synced and renamed over the file on the calling thread: the same
// work without the store's layers), and, for reference, an insert in memory alone; the UI
// thread's share, beside what waking a sleeping thread costs its waker here; the first write to a
// store quiet for long; and one
// write per turn of the event loop (a slider moved), against a bare hash insert per turn, the
// difference being the write's own cost, whatever it schedules into the turn included. Then how
// many saves a burst of writes takes to reach the disk, and, for reference, what each write
// would cost if the caller waited for its save.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "data/storage/key_value_store.h"
#include "data/storage/local_storage_service.h"
#include "support/await_task.h"
#include "support/instruction_count.h"
#include "support/ratio.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kEntries = 200;
constexpr int kBurst = 100;
// Longer than the save window and a save.
constexpr int kQuietMilliseconds = 80;

KeyValueStore::Entries typicalEntries() {
    KeyValueStore::Entries entries;
    for (int i = 0; i < kEntries; ++i) {
        const QString key = u"userProfile.key" + QString::number(i);
        switch (i % 3) {
            case 0:
                entries.insert(key, u"value number " + QString::number(i));
                break;
            case 1:
                entries.insert(key, std::int64_t{i});
                break;
            default:
                entries.insert(key, i % 2 == 0);
                break;
        }
    }
    return entries;
}

struct Fixture {
    QTemporaryDir dir;
    LocalStorageService storage{dir.filePath(QStringLiteral("prefs.json"))};
    KeyValueStore *store = nullptr;

    Fixture() {
        awaitInEventLoop(storage.load());
        store = storage.store();
        for (auto [key, value] : typicalEntries().asKeyValueRange()) store->set(key, value);
        awaitInEventLoop(store->flush());
    }
};

// One turn of the UI thread's event loop: whatever is due runs, nothing is waited for.
void turn() { QCoreApplication::processEvents(); }

const QString &key() {
    static const QString value = QStringLiteral("dailyGoalMinutes");
    return value;
}

LatencySamples storeSetLatencies;
LatencySamples serviceSetLatencies;
LatencySamples loneSetLatencies;
LatencySamples loneBareLatencies;
LatencySamples bareWakeLatencies;
LatencySamples quietSetLatencies;

void BM_BareInsertPerTurn(benchmark::State &state) {
    KeyValueStore::Entries entries = typicalEntries();
    std::int64_t counter = 0;
    InstructionCount count(state, "BM_BareInsertPerTurn");
    for (auto _ : state) {
        entries[key()].emplace<std::int64_t>(++counter);
        benchmark::DoNotOptimize(entries);
        turn();
    }
}

void BM_StoreWritePerTurn(benchmark::State &state) {
    Fixture fixture;
    const int savesBefore = fixture.store->savesForTesting();
    std::int64_t counter = 0;
    {
        InstructionCount count(state, "BM_StoreWritePerTurn");
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            fixture.store->set(key(), ++counter);
            storeSetLatencies.add(std::chrono::steady_clock::now() - start);
            turn();
        }
    }
    // After the loop: not timed.
    awaitInEventLoop(fixture.store->flush());
    char note[200];
    std::snprintf(note, sizeof note, "%lld writes, one per turn: %d saves",
                  static_cast<long long>(state.iterations()),
                  fixture.store->savesForTesting() - savesBefore);
    benchNote("writes per turn", note);
}

// The same through the service the state holders use; the caller does not wait.
void BM_ServiceWritePerTurn(benchmark::State &state) {
    Fixture fixture;
    std::int64_t counter = 0;
    InstructionCount count(state, "BM_ServiceWritePerTurn");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QCoro::Task<> write = fixture.storage.setInt(key(), ++counter);
        serviceSetLatencies.add(std::chrono::steady_clock::now() - start);
        turn();
    }
    awaitInEventLoop(fixture.store->flush());
}

// Bursts of writes, one per turn, each burst then left alone until it is on disk.
void BM_BurstUntilSaved(benchmark::State &state) {
    Fixture fixture;
    std::int64_t counter = 0;
    int bursts = 0;
    const int savesBefore = fixture.store->savesForTesting();
    for (auto _ : state) {
        std::uint64_t change = 0;
        for (int i = 0; i < kBurst; ++i) {
            change = fixture.store->set(key(), ++counter);
            turn();
        }
        awaitInEventLoop(fixture.store->waitPersisted(change));
        ++bursts;
    }
    char note[200];
    std::snprintf(note, sizeof note,
                  "bursts of %d writes, one per turn: %.2f saves per burst (goal 1)", kBurst,
                  static_cast<double>(fixture.store->savesForTesting() - savesBefore) / bursts);
    benchNote("bursts", note);
}

double cpuMicroseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

double threadCpuMicroseconds() { return cpuMicroseconds(CLOCK_THREAD_CPUTIME_ID); }

// A lone write, then the thread left in its event loop until well after the save: the time of
// an iteration is the CPU time the whole process spent, its save thread included, so it holds
// whatever the write cost, at once or later; the calling thread's share is kept apart.
template <typename Write>
void loneWrites(benchmark::State &state, std::vector<double> &totals, Write write) {
    for (auto _ : state) {
        const double process = cpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID);
        const double before = threadCpuMicroseconds();
        write();
        QEventLoop loop;
        QTimer::singleShot(kQuietMilliseconds, &loop, &QEventLoop::quit);
        loop.exec();
        totals.push_back(threadCpuMicroseconds() - before);
        state.SetIterationTime((cpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID) - process) / 1e6);
    }
}

double medianKeyValueStore(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The thread's CPU time over each quiet period, in microseconds.
std::vector<double> loneBareTotals;
std::vector<double> loneDurableTotals;
std::vector<double> loneWriteTotals;

void BM_LoneBareInsert(benchmark::State &state) {
    KeyValueStore::Entries entries = typicalEntries();
    std::int64_t counter = 0;
    loneWrites(state, loneBareTotals, [&] {
        const double start = threadCpuMicroseconds();
        entries[key()].emplace<std::int64_t>(++counter);
        loneBareLatencies.add(std::chrono::nanoseconds(
            static_cast<std::int64_t>((threadCpuMicroseconds() - start) * 1000)));
    });
    benchmark::DoNotOptimize(entries);
}

// One entry as the file holds it: its key and its typed value, a member of the entries.
QByteArray bareMember(const QString &key, const KeyValueStore::Value &value) {
    QJsonObject typed;
    switch (value.index()) {
        case 0:
            typed = {{u"type"_s, u"text"_s}, {u"value"_s, std::get<QString>(value)}};
            break;
        case 1:
            typed = {{u"type"_s, u"integer"_s},
                     {u"value"_s, QString::number(std::get<std::int64_t>(value))}};
            break;
        default:
            typed = {{u"type"_s, u"boolean"_s}, {u"value"_s, std::get<bool>(value)}};
            break;
    }
    const QByteArray object =
        QJsonDocument(QJsonObject{{key, typed}}).toJson(QJsonDocument::Compact);
    return object.mid(1, object.size() - 2);
}

void BM_LoneDurableSave(benchmark::State &state) {
    KeyValueStore::Entries entries = typicalEntries();
    QHash<QString, QByteArray> members;
    for (auto [name, value] : entries.asKeyValueRange())
        members.insert(name, bareMember(name, value));
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(u"prefs.json"_s));
    const QByteArray temporary = path + ".saving";
    std::int64_t counter = 0;
    bool saved = true;
    loneWrites(state, loneDurableTotals, [&] {
        KeyValueStore::Value &entry = entries[key()];
        entry.emplace<std::int64_t>(++counter);
        members.insert(key(), bareMember(key(), entry));
        QByteArray bytes = "{\"format\":1,\"entries\":{";
        bool first = true;
        for (const QByteArray &member : std::as_const(members)) {
            if (!std::exchange(first, false)) bytes.append(',');
            bytes.append(member);
        }
        bytes.append("}}");
        const int file =
            ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        saved =
            saved && file >= 0 &&
            ::write(file, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size() &&
            ::fdatasync(file) == 0;
        if (file >= 0) ::close(file);
        saved = saved && ::rename(temporary.constData(), path.constData()) == 0;
    });
    if (!saved) state.SkipWithError("the bare file could not be saved");
}

void BM_LoneWrite(benchmark::State &state) {
    Fixture fixture;
    const int savesBefore = fixture.store->savesForTesting();
    std::int64_t counter = 0;
    loneWrites(state, loneWriteTotals, [&] {
        const double start = threadCpuMicroseconds();
        fixture.store->set(key(), ++counter);
        loneSetLatencies.add(std::chrono::nanoseconds(
            static_cast<std::int64_t>((threadCpuMicroseconds() - start) * 1000)));
    });
    char note[200];
    std::snprintf(note, sizeof note, "%lld lone writes: %d saves",
                  static_cast<long long>(state.iterations()),
                  fixture.store->savesForTesting() - savesBefore);
    benchNote("lone writes", note);
    // Medians: after a quiet period the thread starts cold, and its CPU time varies by
    // microseconds from one write to the next. The write hands nothing to the thread for later,
    // so its call is its whole cost; the quiet periods, which vary more, show that.
    const double call = medianKeyValueStore(loneSetLatencies.microseconds()) -
                        medianKeyValueStore(loneBareLatencies.microseconds());
    const double period =
        medianKeyValueStore(loneWriteTotals) - medianKeyValueStore(loneBareTotals);
    std::snprintf(note, sizeof note,
                  "a lone write: %.2f us more of the UI thread's CPU time than a bare insert "
                  "(goal under 5 us: %s); over its quiet period %.2f us more (medians)",
                  call, call < 5.0 ? "met" : "NOT met", period);
    benchNote("lone write cost", note);
}

// For reference, the least a write that hands its save to a sleeping thread costs its caller
// here: a bare thread asleep on a condition variable woken after each quiet period.
void BM_BareWake(benchmark::State &state) {
    std::mutex mutex;
    std::condition_variable wake;
    bool woken = false;
    bool stopping = false;
    std::thread sleeper([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return woken || stopping; });
            if (stopping) return;
            woken = false;
        }
    });
    std::vector<double> unused;
    loneWrites(state, unused, [&] {
        const double start = threadCpuMicroseconds();
        {
            const std::lock_guard lock(mutex);
            woken = true;
        }
        wake.notify_one();
        bareWakeLatencies.add(std::chrono::nanoseconds(
            static_cast<std::int64_t>((threadCpuMicroseconds() - start) * 1000)));
    });
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    sleeper.join();
}

// The first write after the store has been quiet for long: its save thread sleeps until a write
// wakes it, which this write pays for.
void BM_WriteToQuietStore(benchmark::State &state) {
    Fixture fixture;
    std::int64_t counter = 0;
    for (auto _ : state) {
        QEventLoop loop;
        const auto quiet = std::chrono::milliseconds(1000);
        QTimer::singleShot(quiet, &loop, &QEventLoop::quit);
        loop.exec();
        const double start = threadCpuMicroseconds();
        fixture.store->set(key(), ++counter);
        const double spent = threadCpuMicroseconds() - start;
        quietSetLatencies.add(std::chrono::nanoseconds(static_cast<std::int64_t>(spent * 1000)));
        state.SetIterationTime(spent / 1e6);
    }
}

// For reference: a caller that waits for each write's save (encode, write, sync, rename).
void BM_WaitedWrite(benchmark::State &state) {
    Fixture fixture;
    std::int64_t counter = 0;
    for (auto _ : state) awaitInEventLoop(fixture.storage.setInt(key(), ++counter));
}

}  // namespace

BENCHMARK(BM_BareInsertPerTurn)->Repetitions(3);
BENCHMARK(BM_StoreWritePerTurn)->Repetitions(3);
BENCHMARK(BM_ServiceWritePerTurn)->Repetitions(3);
BENCHMARK(BM_LoneBareInsert)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);
BENCHMARK(BM_LoneDurableSave)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);
BENCHMARK(BM_LoneWrite)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);
BENCHMARK(BM_BareWake)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);
BENCHMARK(BM_WriteToQuietStore)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(4);
BENCHMARK(BM_BurstUntilSaved)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_WaitedWrite)->Unit(benchmark::kMicrosecond)->Iterations(50)->UseRealTime();

VAMU_RATIO("lone write vs bare durable save, process CPU over its quiet period", "BM_LoneWrite",
           "BM_LoneDurableSave", 2.0);
VAMU_RATIO("lone write vs bare insert in memory alone, for reference", "BM_LoneWrite",
           "BM_LoneBareInsert", 0);
VAMU_RATIO("store write per turn vs bare insert per turn", "BM_StoreWritePerTurn",
           "BM_BareInsertPerTurn", 0);
VAMU_RATIO("service write per turn vs bare insert per turn", "BM_ServiceWritePerTurn",
           "BM_BareInsertPerTurn", 0);
VAMU_DIFFERENCE("store write on the UI thread", "BM_StoreWritePerTurn", "BM_BareInsertPerTurn",
                5.0);
VAMU_DIFFERENCE("service write on the UI thread", "BM_ServiceWritePerTurn", "BM_BareInsertPerTurn",
                5.0);
VAMU_LATENCY("store set() call", storeSetLatencies, 0);
VAMU_LATENCY("service setInt() call", serviceSetLatencies, 0);
VAMU_LATENCY("lone set() call, CPU time", loneSetLatencies, 0);
VAMU_LATENCY("lone bare insert, CPU time", loneBareLatencies, 0);
VAMU_LATENCY("bare wake of a sleeping thread, CPU time", bareWakeLatencies, 0);
VAMU_LATENCY("set() on a store quiet for long, CPU time", quietSetLatencies, 0);
