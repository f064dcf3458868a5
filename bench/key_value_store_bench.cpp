// What a preference write costs the UI thread: the store changes memory and hands the save
// to its own thread. Measured against a bare hash insert, against the insert plus one queued
// call (the floor of any write that saves elsewhere) and against waiting for the save.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "data/storage/key_value_store.h"
#include "support/ratio.h"

namespace {

constexpr int kEntries = 200;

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

std::unique_ptr<KeyValueStore> openStore(const QString &path) {
    auto store = QCoro::waitFor(KeyValueStore::open(path));
    for (auto [key, value] : typicalEntries().asKeyValueRange()) store->set(key, value);
    QCoro::waitFor(store->flush());
    return store;
}

void BM_BareHashInsert(benchmark::State &state) {
    KeyValueStore::Entries entries = typicalEntries();
    const QString key = QStringLiteral("dailyGoalMinutes");
    std::int64_t counter = 0;
    for (auto _ : state) {
        entries[key].emplace<std::int64_t>(++counter);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_BareHashInsert);

// The floor of any write that hands its save elsewhere: the insert plus one queued call.
void BM_BareInsertAndQueuedCall(benchmark::State &state) {
    KeyValueStore::Entries entries = typicalEntries();
    const QString key = QStringLiteral("dailyGoalMinutes");
    QObject context;
    std::int64_t counter = 0;
    std::int64_t calls = 0;
    for (auto _ : state) {
        entries[key].emplace<std::int64_t>(++counter);
        QMetaObject::invokeMethod(
            &context, [&calls] { ++calls; }, Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents();
    }
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_BareInsertAndQueuedCall);

// The set plus the dispatch of the save it schedules; the save itself runs elsewhere.
void BM_StoreSetOnCallingThread(benchmark::State &state) {
    QTemporaryDir dir;
    auto store = openStore(dir.filePath(QStringLiteral("prefs.json")));
    std::int64_t counter = 0;
    for (auto _ : state) {
        store->set(QStringLiteral("dailyGoalMinutes"), ++counter);
        QCoreApplication::sendPostedEvents();
    }
    QCoro::waitFor(store->flush());
}
BENCHMARK(BM_StoreSetOnCallingThread);

// For reference, what each write would cost the UI thread if it waited for its save: encode,
// write, sync, rename.
void BM_BlockingSave(benchmark::State &state) {
    QTemporaryDir dir;
    auto store = openStore(dir.filePath(QStringLiteral("prefs.json")));
    std::int64_t counter = 0;
    for (auto _ : state) {
        store->set(QStringLiteral("dailyGoalMinutes"), ++counter);
        QCoro::waitFor(store->flush());
    }
}
BENCHMARK(BM_BlockingSave)->UseRealTime();

}  // namespace

VAMU_RATIO("set vs insert plus queued call", "BM_StoreSetOnCallingThread",
           "BM_BareInsertAndQueuedCall", 3.0);
